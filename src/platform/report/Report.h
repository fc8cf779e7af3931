#pragma once

#include "ReportBand.h"
#include "ReportPageSetup.h"
#include "ReportSection.h"

#include <functional>
#include <memory>
#include <optional>

namespace karve {

class ReportDocument;
class ReportGroup;
class ReportPipeline;

// A banded report: page setup, page header and footer, and the main section
// (title, groups, detail, summary) over the main pipeline. Build it, set its
// events, then generate() it into pages for a device (ReportTextDevice,
// ReportPdfDevice, ReportPrinterDevice, PageViewer).
//
// Pages are filled band by band. A band is never split, except where it holds
// a sub-report: then the page may break between the sub-report's bands. A
// band taller than a whole page is printed on a page of its own and runs over
// its bottom.
class Report {
public:
    struct GenerateOptions {
        // Called each time a page is complete (0-based index), while the rest
        // is still being generated; the document grows behind it.
        std::function<void(const std::shared_ptr<ReportDocument>& document, int pageIndex)>
            pageReady;
        // Pages kept in memory before the rest go to a spool file; -1 for
        // the document's default.
        int residentPages = -1;
    };

    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    ReportPageSetup& page() { return m_page; }
    const ReportPageSetup& page() const { return m_page; }

    ReportBand* pageHeader() { return &m_pageHeader; }
    ReportBand* pageFooter() { return &m_pageFooter; }
    ReportSection& body() { return m_body; }
    ReportBand* title() { return m_body.title(); }
    ReportBand* detail() { return m_body.detail(); }
    ReportBand* summary() { return m_body.summary(); }
    ReportGroup* addGroup(const QString& name, const QString& breakField = {}) {
        return m_body.addGroup(name, breakField);
    }
    ReportPipeline* pipeline() const { return m_body.pipeline(); }
    void setPipeline(ReportPipeline* pipeline) { m_body.setPipeline(pipeline); }

    QString documentTitle() const { return m_documentTitle; }
    void setDocumentTitle(const QString& title) { m_documentTitle = title; }

    // Where printing sends the pages: kPrinterDevice (through the print
    // dialog when showPrintDialog), kScreenDevice (shown in a preview, which
    // prints as the printer does) or kPdfFileDevice (to outputFileName).
    static constexpr const char* kPrinterDevice = "Printer";
    static constexpr const char* kScreenDevice = "Screen";
    static constexpr const char* kPdfFileDevice = "PDFFile";
    QString deviceType() const { return m_deviceType; }
    void setDeviceType(const QString& type) { m_deviceType = type; }
    QString outputFileName() const { return m_outputFileName; }
    void setOutputFileName(const QString& name) { m_outputFileName = name; }
    bool showPrintDialog() const { return m_showPrintDialog; }
    void setShowPrintDialog(bool show) { m_showPrintDialog = show; }
    // The print dialog offers printing to a PDF file, under printFileName.
    bool allowPrintToFile() const { return m_allowPrintToFile; }
    void setAllowPrintToFile(bool allow) { m_allowPrintToFile = allow; }
    QString printFileName() const { return m_printFileName; }
    void setPrintFileName(const QString& name) { m_printFileName = name; }

    // Fixes the date and time that system variables print; otherwise the
    // moment generation starts. A host date-time double.
    void setPrintDateTime(double dateTime) { m_printDateTime = dateTime; }
    void clearPrintDateTime() { m_printDateTime.reset(); }

    // Fired once before generation starts.
    std::function<void()> beforePrint;

    // Searches every band, region and sub-report; null when absent.
    ReportComponent* findComponent(const QString& name);
    template <class T> T* find(const QString& name) {
        return dynamic_cast<T*>(findComponent(name));
    }
    ReportBand* findBand(const QString& name);
    ReportGroup* findGroup(const QString& name);

    // Lays the report out into pages. Exceptions thrown by events leave as they are.
    std::shared_ptr<ReportDocument> generate();
    std::shared_ptr<ReportDocument> generate(const GenerateOptions& options);

private:
    ReportPageSetup m_page;
    ReportBand m_pageHeader;
    ReportBand m_pageFooter;
    ReportSection m_body;
    QString m_documentTitle;
    QString m_deviceType = QString::fromLatin1(kPrinterDevice);
    QString m_outputFileName;
    bool m_showPrintDialog = true;
    bool m_allowPrintToFile = false;
    QString m_printFileName;
    std::optional<double> m_printDateTime;
};

} // namespace karve

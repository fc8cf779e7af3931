#pragma once

#include <QAbstractScrollArea>
#include <functional>
#include <memory>

namespace karve {

class Report;
class ReportDocument;
class ReportPagePainter;

// Shows a generated report one page at a time, zoomed to the page width, the
// whole page or a percentage, with 30 pixels of room around the page.
class PageViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percentage };

    explicit PageViewer(QWidget* parent = nullptr);
    ~PageViewer() override;

    void setReport(Report* report) { m_report = report; }
    Report* report() const { return m_report; }
    // Generates the report set with setReport. Page 1 is shown as soon as it
    // is complete, before the rest is laid out. Exceptions of the report's
    // events leave as they are; the viewer then drops the pages it had.
    void generate();
    // Shows pages generated elsewhere.
    void setDocument(std::shared_ptr<ReportDocument> document);
    std::shared_ptr<ReportDocument> document() const { return m_doc; }

    ZoomMode zoomMode() const { return m_mode; }
    void setZoomMode(ZoomMode mode);
    int zoomPercentage() const { return m_percent; }
    // Switches to ZoomMode::Percentage.
    void setZoomPercentage(int percent);

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // 1-based; numbers outside the report go to its first or last page.
    void gotoPage(int absolutePageNo);
    int absolutePageNo() const { return m_doc ? m_page + 1 : 0; }
    int pageCount() const;

    QString statusText() const { return m_status; }
    // Height of the visible part of the page area, in pixels.
    int clientHeight() const;

    // Prints what is shown: through the handler set with setPrintHandler, else
    // through a print dialog (page range, copies) with a cancel dialog. A
    // document still incomplete is refused (Exception).
    void print();
    void setPrintHandler(std::function<void()> handler) { m_printHandler = std::move(handler); }

Q_SIGNALS:
    void pageChanged();
    void statusChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double pixelsPerMm() const;
    void updateScrollBars();
    void setStatus(const QString& status);
    void showPage(int index);
    void printWithDialog();

    Report* m_report = nullptr;
    std::shared_ptr<ReportDocument> m_doc;
    std::unique_ptr<ReportPagePainter> m_painter;
    int m_page = 0;
    ZoomMode m_mode = ZoomMode::PageWidth;
    int m_percent = 100;
    QString m_status;
    std::function<void()> m_printHandler;
};

} // namespace karve

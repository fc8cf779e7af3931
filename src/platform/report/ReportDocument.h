#pragma once

#include "ReportFontStyle.h"
#include "ReportPage.h"

#include <QHash>
#include <QImage>
#include <memory>
#include <vector>

class QFile;

namespace karve {

// The generated report: pages of draw items plus the fonts and pictures they
// refer to by index. Devices (text, PDF, printer, viewer) only read it.
//
// The first pages stay in memory; every later page is written to a spool
// file as soon as the next one starts and read back when asked for, so a
// report of many thousands of pages holds about one page in memory.
class ReportDocument {
public:
    // Pages kept in memory before the spool file takes over.
    static constexpr int kDefaultResidentPages = 16;

    ReportDocument();
    ~ReportDocument();
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // A resident page stays where it is; a spooled page is read back into a
    // small cache, so its reference holds until a few other spooled pages have
    // been read. Throws karve::Exception when a page cannot be read back.
    const ReportPage& page(int index) const;
    // The page being generated: the last one appended.
    ReportPage& lastPage();
    // Starts a page; the previous one goes to the spool file past the
    // resident pages. Throws karve::Exception when the spool cannot be written.
    ReportPage& appendPage(double widthMm, double heightMm);

    int residentPages() const { return m_residentPages; }
    void setResidentPages(int pages) { m_residentPages = pages; }
    // Spooled pages, for tests and benchmarks.
    int spooledPages() const { return m_spooled; }

    // Texts still waiting for the page count (a template with %2) show this
    // count from now on.
    void setFinalPageCount(int count);

    int fontIndex(const ReportFontStyle& font);
    const ReportFontStyle& font(int index) const { return m_fonts.at(static_cast<size_t>(index)); }
    int fontCount() const { return static_cast<int>(m_fonts.size()); }

    // Keys of the figures texts print (ReportComponent::figure), stored once.
    int figureIndex(const QString& key);
    const QString& figureKey(int index) const {
        return m_figureKeys.at(static_cast<size_t>(index));
    }
    bool hasFigures() const { return !m_figureKeys.empty(); }

    int addImage(const QImage& image);
    const QImage& image(int index) const { return m_images.at(static_cast<size_t>(index)); }

    // True once every page is generated and page counts are filled in.
    bool isComplete() const { return m_complete; }
    void setComplete(bool complete) { m_complete = complete; }

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

private:
    struct Slot {
        std::unique_ptr<ReportPage> page; // null once spooled
        double widthMm = 0;
        double heightMm = 0;
        qint64 offset = 0;
        qint64 bytes = 0;
    };
    void spool(Slot& slot);
    void fillPageCount(ReportPage& page) const;
    // Spooled pages read last, the newest at the back.
    static constexpr size_t kCachedPages = 4;

    std::vector<Slot> m_pages;
    std::unique_ptr<QFile> m_spool;
    qint64 m_spoolEnd = 0;
    int m_spooled = 0;
    int m_residentPages = kDefaultResidentPages;
    QString m_pageCount;
    mutable QByteArray m_buffer; // reused for every page written or read
    mutable std::vector<std::pair<int, std::unique_ptr<ReportPage>>> m_cache;
    std::vector<ReportFontStyle> m_fonts;
    QHash<QString, int> m_fontKeys;
    std::vector<QImage> m_images;
    std::vector<QString> m_figureKeys;
    QHash<QString, int> m_figureIndexes;
    QString m_title;
    bool m_complete = false;
};

} // namespace karve

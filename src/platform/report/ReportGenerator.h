#pragma once

#include "ReportPaginator.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace karve {

class Report;
class ReportBand;
class ReportCalc;
class ReportComponent;
class ReportContainer;
class ReportDBText;
class ReportDocument;
class ReportGroup;
class ReportRegion;
class ReportSection;
class ReportSubReport;
class ReportText;

// Walks a report's rows and bands, fires its events and lays its components
// out into chunks for the paginator. One generator per run.
class ReportGenerator {
public:
    using PageReady = std::function<void(const std::shared_ptr<ReportDocument>&, int)>;

    ReportGenerator(Report& report, double printDateTime, PageReady pageReady);
    ~ReportGenerator();
    // -1 keeps the document's default.
    void setResidentPages(int pages) { m_residentPages = pages; }

    std::shared_ptr<ReportDocument> run();

private:
    // The band being printed, as y grows: items wait here until the segment
    // they belong to is closed into a chunk (at a sub-report or the band's end).
    struct Writer {
        double segmentStart = 0;
        std::vector<ReportDrawItem> items;
    };
    // The region whose fixed content is repeated when its sub-report overflows.
    struct RegionContext {
        double top = 0;
        size_t firstItem = 0;
    };
    struct SectionInfo {
        std::vector<ReportCalc*> calcs;
        std::vector<ReportDBText*> texts;
    };

    void runSection(ReportSection& section, double originX);
    void printBand(ReportBand* band, ReportSection& section, double originX);
    ReportPaginator::Chunk renderAlone(ReportBand* band, ReportSection& section, double originX);
    double layout(const ReportContainer& container, double designHeight, bool canGrow, double ox,
                  double oy, Writer& w, ReportSection& section, RegionContext* region);
    double print(ReportComponent* c, double x, double y, Writer& w, ReportSection& section,
                 RegionContext* region);
    // fitToBox: a text wider than its box is printed in a smaller face that
    // fits, on the same baseline (figures must never run into their neighbours).
    double printText(const ReportText& t, const QString& text, double x, double y, Writer& w,
                     ReportDrawItem::Pending pending = ReportDrawItem::Pending::None,
                     bool fitToBox = false);
    double printRegion(ReportRegion* r, double x, double y, Writer& w, ReportSection& section,
                       RegionContext* region);
    double printSubReport(ReportSubReport* sub, double x, double y, Writer& w,
                          RegionContext* region);
    void closeSegment(Writer& w, double y);
    void emitChunk(ReportPaginator::Chunk&& chunk);
    int fontIndex(const ReportText& t);
    SectionInfo& info(ReportSection& section);

    void pushReprint(ReportPaginator::Reprint reprint);
    void popReprint();
    void beginKeep();
    void endKeep();

    Report& m_report;
    double m_printDateTime;
    PageReady m_pageReady;
    int m_residentPages = -1;
    std::shared_ptr<ReportDocument> m_doc;
    std::unique_ptr<ReportPaginator> m_pager;
    // Non-null while a band is rendered on its own (page header, footer, reprints).
    ReportPaginator::Chunks* m_collect = nullptr;
    // Groups whose header has printed in this run (for their new-page option).
    QSet<const ReportGroup*> m_groupStarted;
    double m_emitted = 0;
    std::unordered_map<const ReportSection*, SectionInfo> m_sections;
    QHash<const ReportDBText*, QString> m_lastText;
    QHash<const ReportText*, QPair<int, int>> m_fonts; // component -> (font hash, index)
};

} // namespace karve

#pragma once

#include "ReportDrawItem.h"
#include "ReportPageSetup.h"

#include <functional>
#include <memory>
#include <vector>

namespace karve {

class ReportDocument;

// Places vertical chunks of printed content on pages: opens and closes pages
// with their header and footer, starts a new page when a chunk does not fit,
// and prints again what must be repeated at the top of a continued page.
class ReportPaginator {
public:
    // Content that is never split; items are relative to the chunk's top.
    struct Chunk {
        double height = 0;
        std::vector<ReportDrawItem> items;
    };
    using Chunks = std::vector<Chunk>;
    // Produces what a continued page repeats (a group header, a region's
    // fixed content), rendered at the moment the page breaks.
    using Reprint = std::function<Chunks()>;

    struct Hooks {
        std::function<Chunk(int pageNumber)> header;
        std::function<Chunk(int pageNumber)> footer;
        double footerHeight = 0;
        std::function<void(int pageIndex)> pageDone;
    };

    ReportPaginator(ReportDocument& document, const ReportPageSetup& setup, Hooks hooks);
    ~ReportPaginator();

    void start();
    void place(Chunk chunk);
    void pushReprint(Reprint reprint);
    void popReprint();
    // Chunks between begin and end go on one page when they fit on a page.
    void beginKeep();
    void endKeep();
    // What follows starts on a new page, unless the page holds nothing yet.
    void newPage();
    void finish();

    int pageNumber() const { return m_pageNumber; }

private:
    struct Node {
        std::shared_ptr<const Node> parent;
        Reprint reprint;
    };
    using Stack = std::shared_ptr<const Node>;
    struct Pending {
        Chunk chunk;
        Stack stack;
    };

    void placeNow(Chunk& chunk, const Stack& stack);
    void breakPage(const Stack& stack);
    void openPage();
    void closePage();
    void put(std::vector<ReportDrawItem>& items, double y);

    ReportDocument& m_doc;
    ReportPageSetup m_setup;
    Hooks m_hooks;
    Stack m_stack;
    std::vector<Pending> m_pending;
    int m_keepDepth = 0;
    bool m_open = false;
    int m_pageNumber = 0;
    double m_y = 0;
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
    bool m_bodyUsed = false;
};

} // namespace karve

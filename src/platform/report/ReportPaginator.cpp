/*
 * Lays out chunks of content from top to bottom on the document's pages, keeping a cursor m_y and
 * the current page's body area between its header and its footer. A caller calls start, places
 * chunks (optionally inside beginKeep/endKeep and pushReprint/popReprint) and ends with finish,
 * which closes the last page and records the page count. A page break closes the page, which draws
 * its footer and calls pageDone. It then opens the next page with its header and replays the
 * reprints on the stack, outermost first. The stack is a list of nodes that never change after
 * they are pushed, so a held chunk keeps the stack it was placed under.
 */
#include "ReportPaginator.h"

#include "ReportDocument.h"

namespace karve {

namespace {
constexpr double kEpsilon = 1e-6;
// %1 is replaced with the page number when an item lands on a page; %2 marks text that still waits
// for the final count.
const QString kPage = QStringLiteral("%1");
const QString kCount = QStringLiteral("%2");
} // namespace

ReportPaginator::ReportPaginator(ReportDocument& document, const ReportPageSetup& setup,
                                 Hooks hooks)
    : m_doc(document), m_setup(setup), m_hooks(std::move(hooks)) {}

ReportPaginator::~ReportPaginator() = default;

void ReportPaginator::start() {
    if (!m_open)
        openPage();
}

void ReportPaginator::place(Chunk chunk) {
    if (m_keepDepth > 0) {
        // While a keep is open, chunks are held back together with the reprint stack of that
        // moment, so endKeep replays the right reprints if it breaks.
        m_pending.push_back({std::move(chunk), m_stack});
        return;
    }
    placeNow(chunk, m_stack);
}

void ReportPaginator::pushReprint(Reprint reprint) {
    auto node = std::make_shared<Node>();
    // Nodes are shared and never changed. Popping only moves m_stack to the parent, and held
    // chunks that still point at a popped node keep it alive.
    node->parent = m_stack;
    node->reprint = std::move(reprint);
    m_stack = std::move(node);
}

void ReportPaginator::popReprint() {
    if (m_stack)
        m_stack = m_stack->parent;
}

void ReportPaginator::beginKeep() {
    ++m_keepDepth;
}

void ReportPaginator::endKeep() {
    // An unmatched endKeep is ignored. Nested keeps release their chunks only when the outermost
    // one closes.
    if (m_keepDepth == 0 || --m_keepDepth > 0)
        return;
    std::vector<Pending> pending;
    pending.swap(m_pending);
    if (pending.empty())
        return;
    double total = 0;
    for (const Pending& p : pending)
        total += p.chunk.height;
    if (!m_open)
        openPage();
    // Example: body from 20 to 280, cursor at 200, group total 100. It does not fit here but fits
    // on an empty body, so the page breaks first. A group taller than any body is placed as it
    // comes and breaks chunk by chunk.
    const bool fitsHere = m_y + total <= m_bodyBottom + kEpsilon;
    const bool fitsOnAPage = total <= m_bodyBottom - m_bodyTop + kEpsilon;
    if (!fitsHere && fitsOnAPage && m_bodyUsed)
        breakPage(pending.front().stack);
    for (Pending& p : pending)
        placeNow(p.chunk, p.stack);
}

void ReportPaginator::finish() {
    // Keeps left open are closed so their held chunks still print.
    while (m_keepDepth > 0)
        endKeep();
    if (!m_open)
        openPage();
    closePage();
    // Pages already spooled get the count as they are read back.
    m_doc.setFinalPageCount(m_pageNumber);
}

void ReportPaginator::placeNow(Chunk& chunk, const Stack& stack) {
    if (!m_open)
        openPage();
    // A chunk never breaks a page whose body is still empty, so a chunk taller than the body
    // overflows its own page instead of breaking forever.
    if (m_bodyUsed && m_y + chunk.height > m_bodyBottom + kEpsilon)
        breakPage(stack);
    put(chunk.items, m_y);
    m_y += chunk.height;
    if (chunk.height > 0 || !chunk.items.empty())
        m_bodyUsed = true;
}

void ReportPaginator::newPage() {
    if (m_open && m_bodyUsed && m_keepDepth == 0)
        breakPage(m_stack);
}

void ReportPaginator::breakPage(const Stack& stack) {
    closePage();
    openPage();
    std::vector<const Node*> chain;
    for (const Node* n = stack.get(); n; n = n->parent.get())
        chain.push_back(n);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!(*it)->reprint)
            continue;
        // Reprints are rendered now and put without a fit check. m_bodyUsed stays false, so the
        // next chunk does not break this page again.
        Chunks chunks = (*it)->reprint();
        for (Chunk& c : chunks) {
            put(c.items, m_y);
            m_y += c.height;
        }
    }
}

void ReportPaginator::openPage() {
    m_doc.appendPage(m_setup.pageWidth(), m_setup.pageHeight());
    ++m_pageNumber;
    m_open = true;
    m_y = m_setup.marginTop();
    if (m_hooks.header) {
        Chunk header = m_hooks.header(m_pageNumber);
        put(header.items, m_y);
        m_y += header.height;
    }
    m_bodyTop = m_y;
    // The body ends above the space kept for the footer.
    m_bodyBottom = m_setup.pageHeight() - m_setup.marginBottom() - m_hooks.footerHeight;
    m_bodyUsed = false;
}

void ReportPaginator::closePage() {
    if (!m_open)
        return;
    if (m_hooks.footer) {
        Chunk footer = m_hooks.footer(m_pageNumber);
        put(footer.items, m_setup.pageHeight() - m_setup.marginBottom() - m_hooks.footerHeight);
    }
    m_open = false;
    if (m_hooks.pageDone)
        m_hooks.pageDone(m_pageNumber - 1);
}

void ReportPaginator::put(std::vector<ReportDrawItem>& items, double y) {
    std::vector<ReportDrawItem>& target = m_doc.lastPage().items;
    target.reserve(target.size() + items.size());
    for (ReportDrawItem& item : items) {
        // Items are moved onto the page, so the caller's vector is consumed. Each item shifts from
        // chunk-relative to page coordinates.
        item.rect.translate(0, y);
        if (item.pending == ReportDrawItem::Pending::PageNumber) {
            item.text.replace(kPage, QString::number(m_pageNumber));
            item.pending = ReportDrawItem::Pending::None;
            // Text such as "%1 de %2" becomes "3 de %2" and stays flagged for the page count.
            if (item.text.contains(kCount))
                item.pending = ReportDrawItem::Pending::PageCount;
        }
        target.push_back(std::move(item));
    }
}

} // namespace karve

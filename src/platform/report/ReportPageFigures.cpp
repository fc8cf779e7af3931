/*
 * Collects the text items of a page that carry a figure index into navigable figures. Texts of the
 * same index whose boxes overlap vertically merge into one box. The constructor then sorts the
 * figures by vertical centre, numbers their rows and sorts them again by row and then by left
 * edge. hit and next work on that reading order, and next's up and down moves rely on the row
 * numbers running consecutively from zero.
 */
#include "ReportPageFigures.h"

#include "ReportDocument.h"
#include "ReportPage.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace karve {

namespace {

// Texts of one line may sit a little apart vertically (a smaller face keeps
// its baseline), never by as much as a line.
constexpr double kSameRowMm = 1.0;

// The comparisons are strict, so boxes that only touch at an edge do not overlap, and texts
// stacked flush one above the other stay separate figures.
bool overlapVertically(const QRectF& a, const QRectF& b) {
    return a.top() < b.bottom() && b.top() < a.bottom();
}

} // namespace

ReportPageFigures::ReportPageFigures(const ReportDocument& document, const ReportPage& page) {
    // Per key, the figures found so far: a text of that key on the same line joins one.
    QHash<qint32, std::vector<size_t>> byIndex;
    for (const ReportDrawItem& item : page.items) {
        if (item.figure < 0 || item.kind != ReportDrawItem::Kind::Text)
            continue;
        // The indices stored here point into m_figures as it is built; they stay valid because
        // nothing is sorted until this loop ends.
        std::vector<size_t>& same = byIndex[item.figure];
        bool joined = false;
        for (size_t i : same) {
            // The first overlapping figure of that index absorbs the text, and its box grows to
            // the union, so a later text may overlap it only through the added part.
            if (overlapVertically(m_figures[i].rect, item.rect)) {
                m_figures[i].rect = m_figures[i].rect.united(item.rect);
                joined = true;
                break;
            }
        }
        if (!joined) {
            same.push_back(m_figures.size());
            m_figures.push_back({document.figureKey(item.figure), item.rect, 0});
        }
    }
    std::stable_sort(m_figures.begin(), m_figures.end(), [](const Figure& a, const Figure& b) {
        return a.rect.center().y() < b.rect.center().y();
    });
    // Each centre lying more than kSameRowMm below the previous one starts a new row. The gap is
    // measured to the figure just before, not to the row's first figure, so centres at 10.0, 10.6
    // and 11.3 mm share row 0, while one at 12.5 mm starts row 1.
    int row = 0;
    for (size_t i = 0; i < m_figures.size(); ++i) {
        if (i > 0 &&
            m_figures[i].rect.center().y() - m_figures[i - 1].rect.center().y() > kSameRowMm)
            ++row;
        m_figures[i].row = row;
    }
    // This gives the final reading order; the sort is stable, so figures with the same row and
    // left edge keep their vertical order.
    std::stable_sort(m_figures.begin(), m_figures.end(), [](const Figure& a, const Figure& b) {
        return a.row != b.row ? a.row < b.row : a.rect.left() < b.rect.left();
    });
}

// Scans in reading order, so where boxes overlap, the earlier figure wins.
int ReportPageFigures::hit(const QPointF& mm) const {
    for (int i = 0; i < count(); ++i) {
        if (at(i).rect.contains(mm))
            return i;
    }
    return -1;
}

int ReportPageFigures::next(int from, Direction direction) const {
    if (isEmpty())
        return -1;
    const bool forward = direction == Direction::Right || direction == Direction::Down;
    if (from < 0 || from >= count())
        return forward ? 0 : count() - 1;
    if (direction == Direction::Left)
        return from - 1;
    if (direction == Direction::Right)
        return from + 1 < count() ? from + 1 : -1;
    // Going up from row 0 or down from the last row looks for a row number no figure has, so best
    // stays -1. A tie in horizontal distance keeps the earlier, leftmost candidate because the
    // comparison is strict.
    const int row = at(from).row + (forward ? 1 : -1);
    const double x = at(from).rect.center().x();
    int best = -1;
    for (int i = 0; i < count(); ++i) {
        if (at(i).row != row)
            continue;
        if (best < 0 ||
            std::fabs(at(i).rect.center().x() - x) < std::fabs(at(best).rect.center().x() - x))
            best = i;
    }
    return best;
}

} // namespace karve

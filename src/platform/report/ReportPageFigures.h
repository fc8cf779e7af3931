#pragma once

#include <QRectF>
#include <QString>
#include <vector>

namespace karve {

class ReportDocument;
struct ReportPage;

// The figures printed on one generated page, in reading order (rows from the
// top, left to right within a row), with their boxes in millimetres: what a
// viewer lets the user point at and walk through with the arrow keys. The
// texts of one key that stand on one line (a quantity, a weight and a value
// of one block) make one figure; the same key printed again further down is
// another.
class ReportPageFigures {
public:
    enum class Direction { Left, Right, Up, Down };

    struct Figure {
        QString key;
        QRectF rect;
        int row = 0;
    };

    ReportPageFigures() = default;
    ReportPageFigures(const ReportDocument& document, const ReportPage& page);

    const std::vector<Figure>& figures() const { return m_figures; }
    int count() const { return static_cast<int>(m_figures.size()); }
    bool isEmpty() const { return m_figures.empty(); }
    const Figure& at(int index) const { return m_figures.at(static_cast<size_t>(index)); }

    // The figure whose box holds the point (millimetres), or -1.
    int hit(const QPointF& mm) const;
    // The figure next to `from` in that direction: left and right in reading
    // order, up and down the nearest row with the closest figure across.
    // -1 at the page's ends (the caller turns the page). A `from` of -1
    // starts from the first figure (down, right) or the last (up, left).
    int next(int from, Direction direction) const;

private:
    std::vector<Figure> m_figures;
};

} // namespace karve

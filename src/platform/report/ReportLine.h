#pragma once

#include "ReportComponent.h"

#include <QColor>

namespace karve {

// A rule along the top (horizontal) or the left edge (vertical) of its box.
class ReportLine : public ReportComponent {
public:
    enum class Orientation { Horizontal, Vertical };

    explicit ReportLine(const QString& name);

    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation) { m_orientation = orientation; }
    double weight() const { return m_weight; } // points
    void setWeight(double points) { m_weight = points; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }

private:
    Orientation m_orientation = Orientation::Horizontal;
    double m_weight = 0.75;
    QColor m_color = Qt::black;
};

} // namespace karve

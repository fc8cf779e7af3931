#pragma once

#include "ReportComponent.h"

#include <QColor>

namespace karve {

// A rectangle with an optional fill and an optional outline.
class ReportShape : public ReportComponent {
public:
    explicit ReportShape(const QString& name);

    QColor fillColor() const { return m_fill; } // invalid: not filled
    void setFillColor(const QColor& color) { m_fill = color; }
    QColor penColor() const { return m_pen; }
    void setPenColor(const QColor& color) { m_pen = color; }
    double penWeight() const { return m_penWeight; } // points; 0: no outline
    void setPenWeight(double points) { m_penWeight = points; }

private:
    QColor m_fill;
    QColor m_pen = Qt::black;
    double m_penWeight = 0.75;
};

} // namespace karve

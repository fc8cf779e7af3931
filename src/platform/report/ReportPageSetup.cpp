/*
 * Keeps a page's size, orientation and margins in millimetres. A named paper maps to a short and a
 * long side, which the current orientation places as width and height. setOrientation reorders the
 * current sides, and setPageSize infers the orientation from the sides it is given.
 */
#include "ReportPageSetup.h"

#include "Exception.h"

#include <algorithm>

namespace karve {

void ReportPageSetup::setPaperName(const QString& name) {
    // Names are compared trimmed and lower-cased, so " A4 " matches a4.
    const QString key = name.trimmed().toLower();
    double shortSide = 0;
    double longSide = 0;
    if (key == QLatin1String("a4")) {
        shortSide = 210.0;
        longSide = 297.0;
    } else if (key == QLatin1String("letter") || key == QLatin1String("carta")) {
        shortSide = 215.9;
        longSide = 279.4;
    } else if (key == QLatin1String("legal") || key == QLatin1String("oficio")) {
        shortSide = 215.9;
        longSide = 355.6;
    } else if (key == QLatin1String("a3")) {
        shortSide = 297.0;
        longSide = 420.0;
    } else if (key == QLatin1String("a5")) {
        shortSide = 148.0;
        longSide = 210.0;
    } else {
        // An unknown name throws before any field changes, leaving the previous setup intact.
        throw Exception(QStringLiteral("Tamanho de papel desconhecido: %1").arg(name));
    }
    m_paperName = name;
    if (m_orientation == Orientation::Portrait) {
        m_width = shortSide;
        m_height = longSide;
    } else {
        m_width = longSide;
        m_height = shortSide;
    }
}

void ReportPageSetup::setOrientation(Orientation orientation) {
    m_orientation = orientation;
    // Taking the min and max makes repeated calls harmless: 210 × 297 asked for Landscape becomes
    // 297 × 210, and asking again keeps it.
    const double shortSide = std::min(m_width, m_height);
    const double longSide = std::max(m_width, m_height);
    m_width = orientation == Orientation::Portrait ? shortSide : longSide;
    m_height = orientation == Orientation::Portrait ? longSide : shortSide;
}

void ReportPageSetup::setPageSize(double widthMm, double heightMm) {
    m_width = widthMm;
    m_height = heightMm;
    m_paperName = QStringLiteral("Custom");
    // A square page counts as Portrait.
    m_orientation = widthMm > heightMm ? Orientation::Landscape : Orientation::Portrait;
}

void ReportPageSetup::setMargins(double left, double top, double right, double bottom) {
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
}

} // namespace karve

#pragma once

#include <QString>

namespace karve {

// Paper and margins, in millimetres.
class ReportPageSetup {
public:
    enum class Orientation { Portrait, Landscape };

    // "A4", "Letter" (also "Carta"), "Legal", "A3", "A5"; unknown names are
    // refused with karve::Exception. Keeps the orientation.
    void setPaperName(const QString& name);
    QString paperName() const { return m_paperName; }
    void setOrientation(Orientation orientation);
    Orientation orientation() const { return m_orientation; }
    // A custom size, as the page is printed (width across, height down).
    void setPageSize(double widthMm, double heightMm);

    double pageWidth() const { return m_width; }
    double pageHeight() const { return m_height; }

    void setMargins(double left, double top, double right, double bottom);
    double marginLeft() const { return m_left; }
    double marginTop() const { return m_top; }
    double marginRight() const { return m_right; }
    double marginBottom() const { return m_bottom; }

    double printableWidth() const { return m_width - m_left - m_right; }
    double printableHeight() const { return m_height - m_top - m_bottom; }

private:
    QString m_paperName = QStringLiteral("A4");
    Orientation m_orientation = Orientation::Portrait;
    double m_width = 210.0;
    double m_height = 297.0;
    double m_left = 6.35;
    double m_top = 6.35;
    double m_right = 6.35;
    double m_bottom = 6.35;
};

} // namespace karve

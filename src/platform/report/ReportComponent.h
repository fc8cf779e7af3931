#pragma once

#include <QString>

namespace karve {

class ReportContainer;

// Something placed on a band or in a region. Positions are millimetres from
// the top left corner of the band (or region, or sub-report) that holds it.
class ReportComponent {
public:
    enum class Kind {
        Label,
        DBText,
        Calc,
        SystemVariable,
        Image,
        Line,
        Shape,
        CheckBox,
        Region,
        SubReport
    };

    ReportComponent(Kind kind, const QString& name);
    virtual ~ReportComponent();
    ReportComponent(const ReportComponent&) = delete;
    ReportComponent& operator=(const ReportComponent&) = delete;

    Kind kind() const { return m_kind; }
    const QString& name() const { return m_name; }

    double left() const { return m_left; }
    double top() const { return m_top; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    double bottom() const { return m_top + m_height; }
    double right() const { return m_left + m_width; }
    void setLeft(double mm) { m_left = mm; }
    void setTop(double mm) { m_top = mm; }
    void setWidth(double mm) { m_width = mm; }
    void setHeight(double mm) { m_height = mm; }
    void setGeometry(double left, double top, double width, double height);

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // A key naming the figure a text prints, set by the report (often in a
    // band's before-print event, as it changes with the row). Its printed
    // boxes are kept on the page so a viewer can let the user pick the
    // figure; printed output does not change. Empty: not a figure.
    const QString& figure() const { return m_figure; }
    void setFigure(const QString& key) { m_figure = key; }

    // Printed below `other` (same container) at the design distance, moving
    // with it as it grows, shrinks or is hidden. Without it a component moves
    // with the nearest growing component above it.
    ReportComponent* shiftRelativeTo() const { return m_shiftRelativeTo; }
    void setShiftRelativeTo(ReportComponent* other) { m_shiftRelativeTo = other; }

    // True for components whose printed height is known only while printing.
    virtual bool stretches() const { return false; }
    // True when the component contains a sub-report, whose output may run
    // over several pages.
    virtual bool flows() const { return false; }

    ReportContainer* container() const { return m_container; }

private:
    friend class ReportContainer;
    Kind m_kind;
    QString m_name;
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
    bool m_visible = true;
    int m_tag = 0;
    QString m_figure;
    ReportComponent* m_shiftRelativeTo = nullptr;
    ReportContainer* m_container = nullptr;
};

} // namespace karve

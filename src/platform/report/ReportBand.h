#pragma once

#include "ReportContainer.h"

#include <QString>
#include <functional>

namespace karve {

// A horizontal strip of the report printed as a whole: page header and
// footer, title, group header and footer, detail, summary.
class ReportBand : public ReportContainer {
public:
    enum class Kind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

    ReportBand(Kind kind, const QString& name);

    Kind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    double height() const { return m_height; } // mm
    void setHeight(double mm) { m_height = mm; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // Grows with multi-line texts and regions that grow (and shrinks when
    // growing components above its bottom are hidden).
    bool canGrow() const { return m_canGrow; }
    void setCanGrow(bool canGrow) { m_canGrow = canGrow; }

    // Fired before every printing of the band; may change visibility, texts,
    // positions and the band's height.
    std::function<void()> beforePrint;
    // Fired after the band has printed.
    std::function<void()> afterPrint;

private:
    Kind m_kind;
    QString m_name;
    double m_height = 0;
    bool m_visible = true;
    bool m_canGrow = false;
};

} // namespace karve

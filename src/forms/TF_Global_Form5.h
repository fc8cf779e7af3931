#pragma once

#include "Form.h"
#include "ToolbarStrip.h"

class QFrame;
class QToolButton;
class QWidget;

namespace karve::forms {

// The common frame of the module's plain windows: a white toolbar strip at the
// top and the client area below it.
class TF_Global_Form5 : public karve::ui::Form {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QFrame* ToolBar1;
    QFrame* Panel_Separator_1;
    QFrame* Bevel_Panel;

    // The area below the toolbar strip where subclasses put their controls.
    QWidget* clientArea() const { return m_strip.clientArea(); }
    // A toolbar button in the common look (bold navy text, picture above).
    QToolButton* addToolButton(const QString& name, const QString& caption, const QString& hint);
    // A divider of the given width in the toolbar.
    QFrame* addToolDivider(const QString& name, int width);

private:
    karve::ui::ToolbarStrip m_strip;
};

} // namespace karve::forms

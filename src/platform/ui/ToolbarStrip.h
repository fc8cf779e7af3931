#pragma once

#include <QString>

class QFrame;
class QHBoxLayout;
class QToolButton;
class QWidget;

namespace karve::ui {

// The white strip of speed buttons at the top of the module's windows: a
// 5-px margin, the 29-px button row and a sunken bevel, 37 px in all, with
// the client area below it taking the rest of the window. Builds the window's
// layout; the widgets belong to the window.
class ToolbarStrip {
public:
    explicit ToolbarStrip(QWidget* window);

    QFrame* panel() const { return m_panel; }
    QFrame* topPanel() const { return m_top; }
    QFrame* toolBar() const { return m_toolBar; }
    QFrame* bevel() const { return m_bevel; }
    QWidget* clientArea() const { return m_client; }

    // A button in the common look (bold navy text, picture above), after the last one.
    QToolButton* addButton(const QString& name, const QString& caption, const QString& hint);
    // A sunken divider of the given width, after the last item.
    QFrame* addDivider(const QString& name, int width);
    // A white panel of the given width, after the last item.
    QFrame* addPanel(const QString& name, int width);

    // A white panel, as the strip's parts are.
    static QFrame* whitePanel(QWidget* parent, const QString& name);

private:
    QFrame* m_panel;
    QFrame* m_top;
    QFrame* m_toolBar;
    QFrame* m_bevel;
    QWidget* m_client;
    QHBoxLayout* m_tools;
};

} // namespace karve::ui

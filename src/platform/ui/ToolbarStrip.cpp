/*
 * Builds a window's top strip of tool buttons and the client area beneath it in one vertical
 * layout with no margins or spacing. The constructor creates the layouts and keeps the button
 * row's horizontal layout. The add methods then put each new item just before the trailing
 * stretch, so items stay left-aligned in the order added. Every widget is parented to the window
 * or a strip panel, so the window owns them.
 */
#include "ToolbarStrip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace karve::ui {

// The Window colour is what autoFillBackground paints, so both steps are needed for the white
// fill.
QFrame* ToolbarStrip::whitePanel(QWidget* parent, const QString& name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    return panel;
}

// The fixed heights add up: 5 for the top margin, 29 for the button row and 3 for the bevel make
// the strip's 37.
ToolbarStrip::ToolbarStrip(QWidget* window) {
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_panel = whitePanel(window, QStringLiteral("Panel_ToolBar"));
    m_panel->setFixedHeight(37);
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_top = whitePanel(m_panel, QStringLiteral("Panel_TopToolBar"));
    m_top->setFixedHeight(5);
    m_toolBar = whitePanel(m_panel, QStringLiteral("ToolBar1"));
    m_toolBar->setFixedHeight(29);
    m_tools = new QHBoxLayout(m_toolBar);
    m_tools->setContentsMargins(0, 0, 0, 0);
    m_tools->setSpacing(0);
    // The stretch stays the last item because every add method inserts at count() - 1, ahead of
    // it.
    m_tools->addStretch(1);
    m_bevel = new QFrame(m_panel);
    m_bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    m_bevel->setFrameShape(QFrame::HLine);
    m_bevel->setFrameShadow(QFrame::Sunken);
    m_bevel->setFixedHeight(3);
    column->addWidget(m_top);
    column->addWidget(m_toolBar);
    column->addWidget(m_bevel);
    outer->addWidget(m_panel);
    m_client = new QWidget(window);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    // Stretch factor 1 gives the client area all the height the fixed-height strip leaves.
    outer->addWidget(m_client, 1);
}

QToolButton* ToolbarStrip::addButton(const QString& name, const QString& caption,
                                     const QString& hint) {
    auto* button = new QToolButton(m_toolBar);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(65, 26);
    // With no focus policy, a click on a button leaves keyboard focus on the widget that had it.
    button->setFocusPolicy(Qt::NoFocus);
    QFont f = button->font();
    f.setBold(true);
    button->setFont(f);
    QPalette pal = button->palette();
    pal.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(pal);
    // With two buttons and the stretch, count() is 3, so the new button goes to index 2 and the
    // stretch moves to 3.
    m_tools->insertWidget(m_tools->count() - 1, button);
    return button;
}

QFrame* ToolbarStrip::addDivider(const QString& name, int width) {
    auto* divider = new QFrame(m_toolBar);
    divider->setObjectName(name);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedWidth(width);
    m_tools->insertWidget(m_tools->count() - 1, divider);
    return divider;
}

QFrame* ToolbarStrip::addPanel(const QString& name, int width) {
    QFrame* panel = whitePanel(m_toolBar, name);
    panel->setFixedWidth(width);
    m_tools->insertWidget(m_tools->count() - 1, panel);
    return panel;
}

} // namespace karve::ui

/*
 * Builds the window's toolbar strip and exposes its panels as public members. Adding buttons and
 * dividers is forwarded to the strip.
 */
#include "TF_Global_Form5.h"

#include <QFrame>

namespace karve::forms {

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : Form(parent), m_strip(this) {
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    resize(398, 210);
    Panel_ToolBar = m_strip.panel();
    Panel_TopToolBar = m_strip.topPanel();
    ToolBar1 = m_strip.toolBar();
    Bevel_Panel = m_strip.bevel();
    // This 1-wide panel is added in the constructor, so it comes before any button a subclass
    // adds.
    Panel_Separator_1 = m_strip.addPanel(QStringLiteral("Panel_Separator_1"), 1);
}

QToolButton* TF_Global_Form5::addToolButton(const QString& name, const QString& caption,
                                            const QString& hint) {
    return m_strip.addButton(name, caption, hint);
}

QFrame* TF_Global_Form5::addToolDivider(const QString& name, int width) {
    return m_strip.addDivider(name, width);
}

} // namespace karve::forms

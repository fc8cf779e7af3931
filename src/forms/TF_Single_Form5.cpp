/*
 * Sets up a resizable window with an exit button and an Escape-bound menu item that both end in
 * close(). It also turns Enter into a move to the next control. With key preview on, key presses
 * reach FormKeyPress through onKeyPress.
 */
#include "TF_Single_Form5.h"

#include "DataGrid.h"
#include "ModuleApplication.h"
#include "PopupMenu.h"

#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

namespace karve::forms {

using karve::ui::ControlEvents;

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    // The flags are assigned rather than added, so there is no maximize button; subclasses OR it
    // back in.
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setKeyPreview(true);
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                           QStringLiteral("Fechar a tela"));
    PopupMenu3 = new karve::ui::PopupMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addItem(QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    setPopupMenu(PopupMenu3);

    ControlEvents::of(B_Sair).onClick = [this](QObject* s) { B_SairClick(s); };
    ControlEvents::of(Sair1).onClick = [this](QObject* s) { Sair1Click(s); };
    onKeyPress = [this](QObject* s, QChar& key) { FormKeyPress(s, key); };
    // Called directly at the end of the constructor, after all controls and handlers exist.
    FormCreate(this);
}

void TF_Single_Form5::B_SairClick(QObject*) {
    close();
}

void TF_Single_Form5::Sair1Click(QObject*) {
    // The menu item goes through the button's click, so both share one path to B_SairClick.
    ControlEvents::of(B_Sair).click();
}

void TF_Single_Form5::FormCreate(QObject*) {
    karve::ui::ModuleApplication::instance().processMessages();
}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& key) {
    if (key != QChar(13))
        return;
    QWidget* focused = activeControl();
    // A focused grid moves to its next column, and the Enter key is left in place.
    if (auto* grid = qobject_cast<karve::ui::DataGrid*>(focused)) {
        grid->selectNextColumn();
        return;
    }
    // Multi-line editors keep Enter for their new lines.
    if (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QTextEdit*>(focused))
        return;
    key = QChar();
    selectNext(true);
}

} // namespace karve::forms

#pragma once

#include "TF_Global_Form5.h"

class QAction;
class QToolButton;

namespace karve::ui {
class PopupMenu;
}

namespace karve::forms {

// Adds the exit button, Escape as its shortcut and Enter as Tab.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    QToolButton* B_Sair;
    karve::ui::PopupMenu* PopupMenu3;
    QAction* Sair1;

    void B_SairClick(QObject* sender);
    void Sair1Click(QObject* sender);
    void FormCreate(QObject* sender);
    void FormKeyPress(QObject* sender, QChar& key);
};

} // namespace karve::forms

#pragma once

#include "Form.h"
#include "Query.h"

#include <QVariant>
#include <QVector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace karve::ui {
class DataGrid;
class PopupMenu;
} // namespace karve::ui

namespace karve::search {

// The first-generation search dialog: the caller prepares the query (with a
// WordSearch parameter for word search) and sets the public fields; Open only
// shows the window, reads the picked row and closes the query.
class TF_PesquisaGlobal : public karve::ui::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    karve::db::Query* Query;
    int ResultField = 1;
    bool WordSearch = false;
    // The values of every column of the row last picked.
    QVector<QVariant> ResultValues;

    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QFrame* Panel1;
    QLabel* Label1;
    QRadioButton* RadioConteudo;
    QRadioButton* RadioIniciado;
    QRadioButton* RadioFinalizado;
    QLineEdit* Word_Search;
    QPushButton* B_Pesquisar;
    karve::ui::DataGrid* DBGrid1;
    karve::ui::PopupMenu* PopupMenu1;
    QAction* Pesquisar1;
    karve::ui::PopupMenu* PopupMenu2;

    QVariant Open();
    // The value of a 1-based column of the row last picked.
    QVariant GetResults(int index) const;

    void B_PesquisarClick(QObject* sender);
    void OrdenarPorTitulo(karve::ui::DataGrid* grid, int column);
    void FormShow(QObject* sender);
};

} // namespace karve::search

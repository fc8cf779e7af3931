#pragma once

#include "DataGrid.h"
#include "Form.h"
#include "PesquisaTexto.h"
#include "PopupMenu.h"
#include "Query.h"

#include <QVariant>

class QAction;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

namespace karve::search {

// What the search dialogs share: the white toolbar strip with OK and Cancela,
// the search panel (column chooser, operator chooser, search box, case
// options), the grid over the dialog's query, the two context menus, the
// search by the marker lines with its single-row confirmation and the
// ascending sort by a title click.
class PesquisaDialogBase : public karve::ui::Form {
    Q_OBJECT
public:
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QToolButton* B_Localiza; // toolbar Localizar; null where the panel has its own button
    QFrame* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    karve::ui::DataGrid* DBGrid1;
    karve::ui::PopupMenu* PopupMenu1;
    QAction* Localizar1; // the F3 item of PopupMenu1
    QAction* OK1;
    QAction* Cancela1;
    karve::ui::PopupMenu* PopupMenu2;
    QAction* Localizar2; // the Enter item of PopupMenu2

    // The search value's predicate (see PesquisaTexto::predicado).
    QString Predicado(const QString& operador, const QString& valor) const {
        return PesquisaTexto::predicado(operador, valor);
    }
    void B_LocalizaClick(QObject* sender);
    void B_OKClick(QObject* sender);
    void B_CancelaClick(QObject* sender);
    // Enter in the search box: search, then the grid gets the focus.
    void Localizar2Click(QObject* sender);
    void DBGrid1TitleClick(karve::ui::DataGrid* grid, int field);

    struct Options {
        QString queryName = QStringLiteral("Query");
        bool toolbarLocaliza = true; // Localizar in the toolbar, else "&Pesquisar" in the panel
        bool autoConfirm = true;     // a one-row search result confirms
        bool hideRowid = true;       // ROWID columns hidden after every open
        bool menu2OnPanel = false;   // PopupMenu2 on the whole panel, not the search box
        QString localizarCaption = QStringLiteral("&Localizar");
    };

    // The form's flag: 1 when opened with the search panel.
    int tag() const { return m_tag; }
    karve::db::Query* dialogQuery() const { return m_query; }

protected:
    PesquisaDialogBase(QWidget* parent, const Options& options);

    // The parts of the window subclasses extend.
    QFrame* m_toolbar;
    QHBoxLayout* m_toolLayout;
    QVBoxLayout* m_layout;
    QHBoxLayout* m_panelRow;
    QVBoxLayout* m_panelLeft;
    karve::db::Query* m_query;
    int m_tag = 0;

    // Hooks of the report dialog's search.
    virtual bool antesDaPesquisa() { return true; }
    virtual void reconstruirConsulta() {}
    virtual void completarTexto(QStringList&) {}
    virtual void confirmarLinhaUnica() { B_OKClick(this); }

    PesquisaTexto::Caso caso() const;
    // Refills the column chooser, drops a ROWID entry (the chosen entry stays
    // chosen) and selects the operator.
    void prepararEscolhas(int defaultField, int defaultOperator, const QStringList& operadores);
    void mostrarPainel(bool wordSearch);
    // The value of a 0-based column of the current row; fails on a closed query.
    QVariant valorDaColuna(int column) const;
    void esconderRowid();
    // Runs the show handler's focus step.
    void focarNaAbertura();

    Options m_options;
};

} // namespace karve::search

/*
 * Extends the single window with a maximize button and a consultation toolbar. The toolbar holds a
 * divider and four buttons, of which the chart button starts hidden and only the locate button
 * gets a handler here. The window also creates a print dialog on demand and re-sorts a grid's
 * query on a column-title click.
 */
#include "TF_Consult_Form5.h"

#include "DataGrid.h"
#include "SqlText.h"
#include "WaitCursor.h"

#include <QPrintDialog>
#include <QToolButton>

namespace karve::forms {

using karve::ui::ControlEvents;

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Single_Form5(parent) {
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));
    ToolButton1 = addToolDivider(QStringLiteral("ToolButton1"), 8);
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                               QStringLiteral("Localiza um registro"));
    b_detalhe = addToolButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                              QStringLiteral("Exibir detalhes do item selecionado"));
    b_imprime = addToolButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir os dados da consulta"));
    b_grafico = addToolButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                              QStringLiteral("Exibir o gráfico da consulta"));
    b_grafico->hide();
    ControlEvents::of(B_Localiza).onClick = [this](QObject* s) { B_LocalizaClick(s); };
}

QPrintDialog* TF_Consult_Form5::PrintDialog1() {
    // The dialog is parented to the window, so Qt deletes it with the window, and later calls
    // return the same dialog.
    if (!m_printDialog)
        m_printDialog = new QPrintDialog(this);
    return m_printDialog;
}

void TF_Consult_Form5::B_LocalizaClick(QObject*) {
    setActiveControl(nullptr);
}

void TF_Consult_Form5::CliqueTitulo(karve::ui::DataGrid* grid, int column) {
    // The wait cursor is constructed before the guard, so it shows even on an early return and is
    // restored when the function leaves.
    karve::ui::WaitCursor wait;
    karve::db::Query* query = grid ? grid->query() : nullptr;
    if (!query || column < 0 || column >= query->fieldCount())
        return;
    const QString field = query->field(column)->fieldName();
    QStringList lines = query->sql();
    // The field name, not the column title, goes into the SQL, and reopening the query runs the
    // rewritten statement.
    karve::ui::SqlText::setOrderBy(lines, field);
    query->setSql(lines);
    query->open();
}

} // namespace karve::forms

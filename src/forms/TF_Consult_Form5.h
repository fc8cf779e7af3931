#pragma once

#include "TF_Single_Form5.h"

class QPrintDialog;

namespace karve::ui {
class DataGrid;
}

namespace karve::forms {

// Adds the toolbar of a consultation window and re-sorting of a grid's query
// by a click on a column title.
class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);

    QFrame* ToolButton1;
    QToolButton* B_Localiza;
    QToolButton* b_detalhe;
    QToolButton* b_imprime;
    QToolButton* b_grafico;
    // Created on first use.
    QPrintDialog* PrintDialog1();

    void B_LocalizaClick(QObject* sender);
    // Title-click handler for a subclass's grid: ascending order by the column.
    void CliqueTitulo(karve::ui::DataGrid* grid, int column);

private:
    QPrintDialog* m_printDialog = nullptr;
};

} // namespace karve::forms

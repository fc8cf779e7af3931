#pragma once

#include "TF_Single_Form5.h"

#include <memory>

class QFrame;
class QLabel;
class QToolButton;

namespace karve {
class Report;
class ReportLabel;
} // namespace karve
namespace karve::db {
class Query;
}
namespace karve::ui {
class DataGrid;
}
namespace karve::printing {
class QueryPipeline;
}

namespace karve::plugin {

// The accounting inconsistencies that the server's online accounting recorded
// for a refused posting: a grid with a row count, and a printed list.
class TF_ProcessarContabilizacaoInconsistencia : public karve::forms::TF_Single_Form5 {
    Q_OBJECT
public:
    // Reads the current company and the server date, then opens the list;
    // failures of those queries leave here.
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* owner = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QFrame* ToolButton1;
    QToolButton* B_Imprime;
    karve::db::Query* Q_Inconsistencia;
    karve::ui::DataGrid* cxGrid1;
    QLabel* cxGrid1Footer;
    karve::printing::QueryPipeline* Q_Relatorio;
    karve::Report* Relatorio;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate(QObject* sender);
    void FormShow(QObject* sender);
    void B_ImprimeClick(QObject* sender);
    void RelatorioBeforePrint(QObject* sender);

    // The footer's count as shown under the company column.
    QString footerText() const;

private:
    void buildReport();
    void setupGrid();
    void updateFooter();

    std::unique_ptr<karve::printing::QueryPipeline> m_pipeline;
    std::unique_ptr<karve::Report> m_report;
    karve::ReportLabel* pplbEmpresa = nullptr;
    karve::ReportLabel* pplbPeriodo = nullptr;
};

} // namespace karve::plugin

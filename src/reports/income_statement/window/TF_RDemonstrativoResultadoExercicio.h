#pragma once

#include "ComparativePeriods.h"
#include "IncomeStatementHeader.h"
#include "IncomeStatementParameters.h"
#include "TF_Print_Form5.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class QWidget;

namespace karve {
class Report;
}
namespace karve::db {
class Query;
}
namespace karve::ui {
class DateEdit;
class LookupComboBox;
} // namespace karve::ui
namespace karve::forms {
class TNumEdit;
}
namespace karve::search {
class TF_PesquisaGlobal5;
class TF_PesquisaMultiplaSelecao5;
} // namespace karve::search

namespace karve::reports {

class ComparativeReport;
class ComparativeStatement;
class StatementRunner;
class IncomeStatementData;
class IncomeStatementReport;

// The income statement window ("Demonstrativo do Resultado do Exercício"): the
// parameters of one statement, each typed code checked against the server and
// named, four memos kept in step with value lists 1 to 4, the searches, and the
// report run behind both toolbar buttons.
class TF_RDemonstrativoResultadoExercicio : public karve::printing::TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_RDemonstrativoResultadoExercicio(QWidget* owner = nullptr);
    ~TF_RDemonstrativoResultadoExercicio() override;

    // Shows the window modally and waits until it closes.
    int ShowModal();

    karve::db::Query* Q_Empresa;
    karve::db::Query* Q_EmpresaLocal;

    karve::ui::LookupComboBox* cbxEmpresaLocal;
    karve::ui::LookupComboBox* cbxEmpresa;
    karve::ui::DateEdit* Edt_DataInicio;
    karve::ui::DateEdit* Edt_DataFim;
    QWidget* cxRadioGroup1;
    karve::ui::DateEdit* Edt_DataBase;
    karve::forms::TNumEdit* Edt_ContaContabil;
    QToolButton* Btn_PesquisaEmpenho;
    QLabel* lbNomeEmpenho;
    QPlainTextEdit* MAlmoxarifado;
    QToolButton* Btn_PesquisaAlmoxarifado;
    QPlainTextEdit* MCategoriaCompra;
    QToolButton* Btn_CategoriaCompra;
    QWidget* RdG_GrupoTipo;
    karve::forms::TNumEdit* Edt_Familia;
    QToolButton* Btn_PesquisaFamilia;
    QLabel* Label11;
    karve::forms::TNumEdit* Edt_Grupo;
    QToolButton* Btn_PesquisaGrupo;
    QLabel* Label8;
    QPlainTextEdit* MDesconsideraContas;
    QToolButton* Btn_PesquisaDesconsiderarConta;
    QPlainTextEdit* MDesconsideraGrupo;
    QToolButton* Btn_PesquisaDesconsiderarGrupo;
    QCheckBox* ChkBxMovimentacaoBancaria;
    QCheckBox* ChkBxQuebrarObjetoCusto;
    // "Comparativo": none (the single statement), monthly, quarterly, yearly,
    // or the same period of the year before.
    QComboBox* cbxComparativo;

    // Filled by each report run with the memo lines joined by commas.
    QString Almoxarifado;
    QString DesconsideraContas;
    QString DesconsideraGrupo;
    QString CategoriaCompra;

    // The module's shared single-pick search dialog; without a provider the
    // window uses one of its own.
    std::function<karve::search::TF_PesquisaGlobal5*()> pesquisaGlobal5Provider;
    // Called with each multiple-selection dialog just before it opens.
    std::function<void(karve::search::TF_PesquisaMultiplaSelecao5*)> aoAbrirMultiplaSelecao;
    // Asks where the preview's workbook goes; empty when the user cancels.
    // A file dialog unless replaced (tests).
    std::function<QString()> escolherArquivoPlanilha;
    // Writes the statement now previewed (single or comparative) as a workbook.
    void exportarPlanilha(const QString& caminho);
    // Opens the detail of a figure picked in the preview (its name as
    // StatementFigureKey writes it), over the preview window. Unset, the
    // documents of the statement now previewed open (documentosDaFigura).
    std::function<void(const QString& figura, QWidget* sobre)> abrirDetalhe;
    // What the preview does with a figure picked (double-click or Enter).
    void abrirDetalheFigura(const QString& figura, QWidget* sobre);
    // Opens the documents behind a figure of the statement now previewed,
    // read with the options and period of that run, in a detail window over
    // `sobre`; a figure without documents says so.
    void documentosDaFigura(const QString& figura, QWidget* sobre);
    // The data of the last run (null before the first).
    IncomeStatementData* dados() const { return m_dados.get(); }

    // The chosen radio items: B, E, V or C; P, M or T.
    char tipoData() const;
    void setTipoData(char value);
    char grupoTipo() const;
    void setGrupoTipo(char value);
    PeriodSplit comparativo() const;
    void setComparativo(PeriodSplit value);
    // The comparative statement of the last comparative run (null before).
    ComparativeStatement* comparativoAtual() const { return m_comparativo.get(); }
    // True while a statement is being read in the background.
    bool executando() const;
    // Asks the run going on to stop (as its "Cancelar" does).
    void cancelarExecucao();

    void FormShow(QObject* sender) override;
    void cbxEmpresaCloseUp(QObject* sender);
    void cbxEmpresaExit(QObject* sender);
    void Edt_ContaContabilExit(QObject* sender);
    void Edt_FamiliaExit(QObject* sender);
    void Edt_GrupoExit(QObject* sender);
    void Edt_ContaContabilKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);
    void Edt_FamiliaKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);
    void Edt_GrupoKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);
    void Btn_PesquisaEmpenhoClick(QObject* sender);
    void Btn_PesquisaFamiliaClick(QObject* sender);
    void Btn_PesquisaGrupoClick(QObject* sender);
    void Btn_PesquisaAlmoxarifadoClick(QObject* sender);
    void Btn_CategoriaCompraClick(QObject* sender);
    void Btn_PesquisaDesconsiderarContaClick(QObject* sender);
    void Btn_PesquisaDesconsiderarGrupoClick(QObject* sender);
    void B_VisualizaClick(QObject* sender) override;
    void B_ImprimeClick(QObject* sender) override;

    // The parameters as the controls hold them (memos converted line by line).
    IncomeStatementParameters parametros() const;
    // The printed header's texts as the controls read now.
    IncomeStatementHeader cabecalho() const;

    // Query texts of the searches, as the controls and value lists stand.
    QString sqlPesquisaEmpenho() const;
    QString sqlPesquisaFamilia() const;
    QString sqlPesquisaGrupo() const;
    QString sqlPesquisaAlmoxarifado() const;
    QString sqlCategoriaCompra() const;
    QString sqlPesquisaDesconsiderarConta() const;
    QString sqlPesquisaDesconsiderarGrupo() const;

private:
    void criarControles();
    void CarregarAlmoxarifados();
    void habilitarGrupo(bool enabled);
    karve::search::TF_PesquisaGlobal5* pesquisaGlobal5();
    // Rewrites a value list from a memo before its search.
    void regravarLista(int chave, QPlainTextEdit* memo, bool ignorarBrancos);
    // Input checks of a run: a warning naming the field, the focus there, the silent abort.
    QString mensagem(const QString& chave) const;
    [[noreturn]] void recusar(const QString& texto, QWidget* controle);
    void verificarData(karve::ui::DateEdit* edit, const QString& campo);
    // The workbook's name from the save dialog; empty when cancelled.
    static QString escolherPlanilha();
    // The search's statement gives no row: nothing is left to pick.
    static bool nadaParaEscolher(const QString& sql);
    // A comparative with more columns than the limit is refused before anything is read.
    void verificarColunas();
    // Every line of the memo must be a code (blank lines are skipped; lines of
    // blanks too when ignorarBrancos).
    void verificarLinhas(QPlainTextEdit* memo, bool ignorarBrancos);
    void pesquisaMultipla(int chave, QPlainTextEdit* memo, bool ignorarBrancos, const QString& sql,
                          int defaultOperator);
    // Joins a memo's lines into its text field, checking each is an integer.
    void gravarLista(QPlainTextEdit* memo, QString& campo);
    // Builds the report over the run's data and sends it to the printer or
    // the preview window.
    void prepararRelatorio(bool imprimir);
    void criarComparativo();
    // Runs the chosen periods side by side and previews or prints them.
    void executarComparativo(bool imprimir);
    void mostrar(karve::Report& relatorio, bool imprimir, bool comparativo);
    // Reads the statement off the window's thread while the window stays
    // responsive, its parameters disabled, a progress window after half a
    // second; returns when the run has ended and raises its failure here
    // (the silent abort when it was cancelled).
    void emSegundoPlano(std::function<void()> trabalho);
    QString textoPeriodos() const;
    qint64 empresaSelecionada() const;

    karve::search::TF_PesquisaGlobal5* m_pesquisaPropria = nullptr;
    std::unique_ptr<IncomeStatementData> m_dados;
    // The parameters and the comparison of the statement now previewed: a
    // figure's documents are read with them, not with the controls as they
    // stand when the figure is picked.
    struct ExecucaoMostrada {
        IncomeStatementParameters parametros;
        PeriodSplit divisao = PeriodSplit::None;
    };
    std::optional<ExecucaoMostrada> m_execucaoMostrada;
    std::unique_ptr<IncomeStatementReport> m_relatorio;
    std::unique_ptr<ComparativeStatement> m_comparativo;
    std::unique_ptr<ComparativeReport> m_relatorioComparativo;
    // What the preview shows: the comparison, or the single statement.
    bool m_mostraComparativo = false;
    StatementRunner* m_execucao = nullptr;
    QButtonGroup* m_tipoData;
    QButtonGroup* m_grupoTipo;
};

} // namespace karve::reports

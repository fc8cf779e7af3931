#pragma once

#include "PesquisaDialogBase.h"
#include "TParametrosPesquisa.h"

#include <QStringList>
#include <memory>

class QCheckBox;
class QToolButton;

namespace karve::search {

// The search dialog for report parameters: takes a parameter record, can tick
// several rows in a check-box column bound to the statement's SEL column, can
// filter by an active flag and returns its pick as texts.
class TF_PesquisaGlobal5Report : public PesquisaDialogBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    karve::db::Query* Query;
    QFrame* pnlAtivo;
    QCheckBox* chkAtivos;
    QCheckBox* chkInativos;
    QFrame* pnlMultiplasSelecao;
    QToolButton* b_SelecionarTodos;
    QToolButton* b_DesmarcarTodos;
    QToolButton* b_InverterSelecao;

    // One text per picked row, or null when cancelled. The record is reset
    // after every use, also when this fails.
    std::unique_ptr<QStringList> Open();

    void MontarConsultaBase();
    void LimparParametros();
    void b_SelecionarTodosClick(QObject* sender);
    void b_DesmarcarTodosClick(QObject* sender);
    void b_InverterSelecaoClick(QObject* sender);
    void cxGrid1DBTableView1DblClick(QObject* sender);
    void FormShow(QObject* sender);

protected:
    bool antesDaPesquisa() override;
    void reconstruirConsulta() override;
    void completarTexto(QStringList& lines) override;

private:
    enum class Marca { Todos, Nenhum, Inverter };
    void marcar(Marca marca);
    void aplicarColunas();
    void corDaCelula(int row, int column, bool current, QColor* text, QColor* background) const;
    // The search the check boxes start; its silent end is this step's only.
    void pesquisarPasso();

    bool m_multi = false;
    QString m_ativo;
    int m_selField = -1;
};

} // namespace karve::search

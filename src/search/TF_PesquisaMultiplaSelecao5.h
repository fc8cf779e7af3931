#pragma once

#include "PesquisaDialogBase.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class QToolButton;

namespace karve::search {

// How the multiple-selection dialog opens.
enum pgStyleMultiplaSelecao { pgSingleMultiplaSelecao = 0, pgWordSearchMultiplaSelecao = 1 };

// The search dialog whose grid selects several rows; returns the picked values
// as texts. A fresh instance serves one call and is released afterwards.
class TF_PesquisaMultiplaSelecao5 : public PesquisaDialogBase {
    Q_OBJECT
public:
    explicit TF_PesquisaMultiplaSelecao5(QWidget* parent = nullptr);

    karve::db::Query* QueryConsulta;
    QToolButton* B_SelecionarTudo;

    // One text per picked row (column ResultField, null as empty text), in
    // result order; null when cancelled. The caller owns the list.
    std::unique_ptr<QStringList> Open(const QString& SQL, int ResultField, int DefaultField,
                                      int DefaultOperator, pgStyleMultiplaSelecao Style,
                                      const QString& OrderField);

    void B_SelecionarTudoClick(QObject* sender);

protected:
    void confirmarLinhaUnica() override;
};

// The dialog of the search running now, if any.
extern QPointer<TF_PesquisaMultiplaSelecao5> F_PesquisaMultiplaSelecao5;

} // namespace karve::search

/*
 * Builds the single-pick dialog on PesquisaDialogBase with default options. Open wraps the
 * caller's statement with the optional initial order and opens it before showing. For word search
 * it prepares the current operator list, then returns column ResultField - 1 of the picked row.
 */
#include "TF_PesquisaGlobal5.h"

namespace karve::search {

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : PesquisaDialogBase(parent, Options{}), Query(m_query) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    resize(540, 438);
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString& OrderField) {
    struct CloseOnExit {
        karve::db::Query* q;
        ~CloseOnExit() { q->close(); }
    } closer{Query};
    Query->close();
    Query->setSql(PesquisaTexto::layout(SQL, OrderField));
    Query->open();
    if (Style == pgWordSearch) {
        prepararEscolhas(DefaultField, DefaultOperator, PesquisaTexto::operadores());
        mostrarPainel(true);
    } else {
        mostrarPainel(false);
    }
    QVariant result;
    if (showModal() == karve::ui::ModalResult::Ok && !(Query->active() && Query->isEmpty()))
        result = valorDaColuna(ResultField - 1);
    return result;
}

} // namespace karve::search

/*
 * Runs a search dialog whose grid lets the user pick several rows, and returns the picked rows'
 * values as texts. The constructor adds a bold select-all tool button after B_Cancela and turns on
 * multi-select in DBGrid1. Open lays out and runs the SQL on QueryConsulta and shows the
 * word-search panel only for the word-search style. It then waits on the modal dialog and, on Ok,
 * reads the result column for each selected bookmark. QueryConsulta is closed on every path out of
 * Open.
 */
#include "TF_PesquisaMultiplaSelecao5.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace karve::search {

// QPointer turns null by itself once the dialog it points to is destroyed.
QPointer<TF_PesquisaMultiplaSelecao5> F_PesquisaMultiplaSelecao5;

namespace {
// The base looks the query up by the name QueryConsulta, and the rowid column is not hidden.
PesquisaDialogBase::Options options() {
    PesquisaDialogBase::Options o;
    o.queryName = QStringLiteral("QueryConsulta");
    o.hideRowid = false;
    return o;
}
} // namespace

TF_PesquisaMultiplaSelecao5::TF_PesquisaMultiplaSelecao5(QWidget* parent)
    : PesquisaDialogBase(parent, options()), QueryConsulta(m_query) {
    setObjectName(QStringLiteral("F_PesquisaMultiplaSelecao5"));
    resize(506, 360);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    B_SelecionarTudo = new QToolButton(m_toolbar);
    B_SelecionarTudo->setObjectName(QStringLiteral("B_SelecionarTudo"));
    B_SelecionarTudo->setText(QStringLiteral("Selecionar &Tudo"));
    B_SelecionarTudo->setAutoRaise(true);
    B_SelecionarTudo->setFocusPolicy(Qt::NoFocus);
    QFont f = B_SelecionarTudo->font();
    f.setBold(true);
    B_SelecionarTudo->setFont(f);
    // indexOf gives -1 when B_Cancela is not in the layout, so the button would then go to index
    // 0, the front.
    m_toolLayout->insertWidget(m_toolLayout->indexOf(B_Cancela) + 1, B_SelecionarTudo);
    karve::ui::ControlEvents::of(B_SelecionarTudo).onClick = [this](QObject* s) {
        B_SelecionarTudoClick(s);
    };
    DBGrid1->setMultiSelect(true);
}

void TF_PesquisaMultiplaSelecao5::B_SelecionarTudoClick(QObject*) {
    // Marks each row of the result by its bookmark, and leaves the query positioned past the last
    // row.
    QueryConsulta->first();
    while (!QueryConsulta->eof()) {
        DBGrid1->setRowSelected(QueryConsulta->bookmark(), true);
        QueryConsulta->next();
    }
}

// Marks the current row before confirming through B_OKClick, so Open finds exactly one selected
// bookmark.
void TF_PesquisaMultiplaSelecao5::confirmarLinhaUnica() {
    // The search emptied the selection; the one row found is the pick.
    DBGrid1->setRowSelected(QueryConsulta->bookmark(), true);
    B_OKClick(this);
}

std::unique_ptr<QStringList> TF_PesquisaMultiplaSelecao5::Open(const QString& SQL, int ResultField,
                                                               int DefaultField,
                                                               int DefaultOperator,
                                                               pgStyleMultiplaSelecao Style,
                                                               const QString& OrderField) {
    // Closes QueryConsulta when Open leaves, whether by cancel, by success or by exception.
    struct CloseOnExit {
        karve::db::Query* q;
        ~CloseOnExit() { q->close(); }
    } closer{QueryConsulta};
    QueryConsulta->close();
    QueryConsulta->setSql(PesquisaTexto::layout(SQL, OrderField));
    QueryConsulta->open();
    if (Style == pgWordSearchMultiplaSelecao) {
        prepararEscolhas(DefaultField, DefaultOperator, PesquisaTexto::operadores());
        mostrarPainel(true);
    } else {
        mostrarPainel(false);
    }
    if (showModal() != karve::ui::ModalResult::Ok)
        return nullptr;
    auto list = std::make_unique<QStringList>();
    const QList<int> selected = DBGrid1->selectedBookmarks();
    const auto text = [&] {
        // ResultField counts from 1 and columns from 0, so ResultField 1 reads column 0.
        const QVariant v = valorDaColuna(ResultField - 1);
        return v.isValid() && !v.isNull() ? QueryConsulta->field(ResultField - 1)->asString()
                                          : QString();
    };
    // With one selected bookmark the row is read where the query stands, without moving to the
    // bookmark.
    if (selected.size() == 1) {
        list->append(text());
    } else {
        for (int bookmark : selected) {
            QueryConsulta->gotoBookmark(bookmark);
            list->append(text());
        }
    }
    return list;
}

} // namespace karve::search

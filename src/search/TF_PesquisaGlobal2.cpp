/*
 * Builds the second-generation dialog on PesquisaDialogBase, with its own option set and an extra
 * Pesquisar button that runs the base search. Open loads the caller's statement wrapped without an
 * initial order and, for word search, fills the field and operator choices. After OK it returns
 * one 1-based column of the picked row.
 */
#include "TF_PesquisaGlobal2.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace karve::search {

namespace {
PesquisaDialogBase::Options options() {
    PesquisaDialogBase::Options o;
    o.toolbarLocaliza = false;
    o.autoConfirm = false;
    o.hideRowid = false;
    o.menu2OnPanel = true;
    o.localizarCaption = QStringLiteral("&Pesquisar");
    return o;
}
} // namespace

// Query is taken from the base's m_query in the member list, so the base constructor must already
// have created it.
TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : PesquisaDialogBase(parent, options()), Query(m_query) {
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    resize(705, 440);
    B_Pesquisar = new QPushButton(QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisar->setObjectName(QStringLiteral("B_Pesquisar"));
    B_Pesquisar->setAutoDefault(false);
    m_panelRow->addWidget(B_Pesquisar);
    karve::ui::ControlEvents::of(B_Pesquisar).onClick = [this](QObject* s) { B_LocalizaClick(s); };
    // The search box gets focus only when the panel shows it, which Open decides through
    // mostrarPainel.
    onShow = [this](QObject*) {
        if (Word_Search->isVisible() && Word_Search->isEnabled())
            Word_Search->setFocus(Qt::OtherFocusReason);
    };
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style) {
    struct CloseOnExit {
        karve::db::Query* q;
        ~CloseOnExit() { q->close(); }
    } closer{Query};
    // The statement opens before the window shows, so a failing statement leaves Open at once,
    // with the closer closing the query.
    Query->close();
    Query->setSql(PesquisaTexto::layout(SQL, QString()));
    Query->open();
    if (Style == pgWordSearch) {
        // Field names are reloaded on each call. DefaultField and DefaultOperator are 1-based, and
        // an out-of-range value leaves no selection (index -1). DefaultOperator 1 picks
        // "Contendo", the first entry of the second generation's list.
        ComboBox1->clear();
        for (int i = 0; i < Query->fieldCount(); ++i)
            ComboBox1->addItem(Query->field(i)->fieldName());
        ComboBox1->setCurrentIndex(
            DefaultField - 1 >= 0 && DefaultField - 1 < ComboBox1->count() ? DefaultField - 1 : -1);
        // Operators are added only once per dialog instance, because the list never changes.
        if (ComboBox2->count() == 0)
            ComboBox2->addItems(PesquisaTexto::operadoresGeracao2());
        ComboBox2->setCurrentIndex(DefaultOperator - 1 >= 0 &&
                                           DefaultOperator - 1 < ComboBox2->count()
                                       ? DefaultOperator - 1
                                       : -1);
    }
    mostrarPainel(Style == pgWordSearch);
    QVariant result;
    // An open but empty result gives an invalid QVariant even after OK.
    if (showModal() == karve::ui::ModalResult::Ok && !(Query->active() && Query->isEmpty()))
        result = valorDaColuna(ResultField - 1);
    return result;
}

} // namespace karve::search

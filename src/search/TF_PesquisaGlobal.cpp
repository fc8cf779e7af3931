/*
 * Builds and drives the first-generation pick dialog: a white toolbar with OK and Cancela, a panel
 * with three match modes and a search box, and a grid bound to the caller's query. The caller
 * prepares Query and sets WordSearch and ResultField before Open. On show, FormShow either runs
 * the word search through the query's WordSearch parameter or simply reopens the statement. A
 * title click rewrites the statement's order through PesquisaTexto and reopens it, putting back
 * the old text when that fails. Open copies ResultField and every column of the picked row, and
 * GetResults returns those copies by 1-based index.
 */
#include "TF_PesquisaGlobal.h"

#include "DataGrid.h"
#include "Exception.h"
#include "MessageService.h"
#include "PesquisaTexto.h"
#include "PopupMenu.h"
#include "WaitCursor.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace karve::search {

using karve::ui::ControlEvents;
using karve::ui::ModalResult;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : Form(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(426, 336);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolbar = new QFrame(this);
    toolbar->setAutoFillBackground(true);
    QPalette white = toolbar->palette();
    white.setColor(QPalette::Window, Qt::white);
    toolbar->setPalette(white);
    auto* tools = new QHBoxLayout(toolbar);
    B_OK = new QToolButton(toolbar);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_OK->setText(QStringLiteral("&OK"));
    B_Cancela = new QToolButton(toolbar);
    B_Cancela->setObjectName(QStringLiteral("B_Cancela"));
    B_Cancela->setText(QStringLiteral("&Cancela"));
    // NoFocus keeps a click on these buttons from taking focus away from the grid or the search
    // box.
    for (QToolButton* b : {B_OK, B_Cancela}) {
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        tools->addWidget(b);
    }
    tools->addStretch(1);
    layout->addWidget(toolbar);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QHBoxLayout(Panel1);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    RadioConteudo = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioConteudo->setToolTip(
        QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioConteudo->setChecked(true);
    RadioIniciado = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioIniciado->setToolTip(
        QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioFinalizado = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioFinalizado->setToolTip(
        QStringLiteral("Considera o final do campo para executar a pesquisa"));
    // The "%" starting text does not survive to the user, because FormShow clears the box before
    // the window appears.
    Word_Search = new QLineEdit(QStringLiteral("%"), Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisar = new QPushButton(QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisar->setAutoDefault(false);
    panel->addWidget(Label1);
    panel->addWidget(RadioConteudo);
    panel->addWidget(RadioIniciado);
    panel->addWidget(RadioFinalizado);
    panel->addWidget(Word_Search, 1);
    panel->addWidget(B_Pesquisar);
    layout->addWidget(Panel1);

    Query = new karve::db::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    DBGrid1 = new karve::ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(Query);
    layout->addWidget(DBGrid1, 1);

    // The grid's menu binds F3 to searching, Return to OK and Escape to Cancela; Pesquisar1 is
    // kept so FormShow can disable F3 when word search is off.
    PopupMenu1 = new karve::ui::PopupMenu(this);
    Pesquisar1 = PopupMenu1->addItem(QStringLiteral("&Pesquisar"), QKeySequence(Qt::Key_F3),
                                     [this](QObject* s) { B_PesquisarClick(s); });
    PopupMenu1->addSeparator();
    PopupMenu1->addItem(QStringLiteral("OK"), QKeySequence(Qt::Key_Return),
                        [this](QObject*) { setModalResult(ModalResult::Ok); });
    PopupMenu1->addItem(QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape),
                        [this](QObject*) { setModalResult(ModalResult::Cancel); });
    PopupMenu1->attachTo(DBGrid1);
    // On the search panel, Return runs the search and then moves focus to the grid, whose own menu
    // binds Return to OK.
    PopupMenu2 = new karve::ui::PopupMenu(this);
    PopupMenu2->addItem(QStringLiteral("&Localizar"), QKeySequence(Qt::Key_Return),
                        [this](QObject* s) {
                            B_PesquisarClick(s);
                            DBGrid1->setFocus(Qt::OtherFocusReason);
                        });
    PopupMenu2->attachTo(Panel1);

    ControlEvents::of(B_OK).onClick = [this](QObject*) { setModalResult(ModalResult::Ok); };
    ControlEvents::of(B_Cancela).onClick = [this](QObject*) {
        setModalResult(ModalResult::Cancel);
    };
    ControlEvents::of(B_Pesquisar).onClick = [this](QObject* s) { B_PesquisarClick(s); };
    ControlEvents::of(DBGrid1).onDblClick = [this](QObject*) { setModalResult(ModalResult::Ok); };
    DBGrid1->onTitleClick = [this](karve::ui::DataGrid* g, int c) { OrdenarPorTitulo(g, c); };
    onShow = [this](QObject* s) { FormShow(s); };
}

void TF_PesquisaGlobal::B_PesquisarClick(QObject*) {
    // Iniciado por gives 1 and Finalizado por gives 2; Conteúdo, or no radio checked, gives 0,
    // matching padraoGeracao1's codes.
    const int modo = RadioIniciado->isChecked() ? 1 : RadioFinalizado->isChecked() ? 2 : 0;
    // The caller's statement must have a WordSearch parameter; the close and open that follow
    // re-run it with the new pattern.
    Query->paramByName(QStringLiteral("WordSearch"))
        .setAsString(PesquisaTexto::padraoGeracao1(Word_Search->text(), modo));
    Query->close();
    Query->open();
}

void TF_PesquisaGlobal::FormShow(QObject*) {
    // The box is emptied on every show, so the first word search runs with an empty text.
    Word_Search->clear();
    Pesquisar1->setEnabled(WordSearch);
    if (WordSearch) {
        Panel1->show();
        Word_Search->setFocus(Qt::OtherFocusReason);
        // The parameter is filled only in word search mode; otherwise the statement is reopened as
        // the caller left it.
        B_PesquisarClick(this);
    } else {
        Panel1->hide();
        Query->close();
        Query->open();
    }
}

void TF_PesquisaGlobal::OrdenarPorTitulo(karve::ui::DataGrid* grid, int column) {
    // The wait cursor lasts until the method leaves, whether it returns or throws.
    karve::ui::WaitCursor wait;
    karve::db::Query* query = grid ? grid->query() : nullptr;
    // A missing grid or query, or a column outside the query's fields, makes the click do nothing.
    if (!query || column < 0 || column >= query->fieldCount())
        return;
    const QString name = query->field(column)->fieldName();
    const QStringList old = query->sql();
    // Keep the parameters' values across the new text.
    QList<QPair<QString, QVariant>> params;
    for (int i = 0; i < query->paramCount(); ++i)
        if (query->param(i).isBound())
            params.append({query->param(i).name(), query->param(i).value()});
    // Parameters are looked up by name in the new text, so a saved value whose parameter the new
    // text lacks is dropped.
    const auto restoreParams = [&] {
        for (const auto& p : params)
            if (karve::db::Param* param = query->findParam(p.first))
                param->setValue(p.second);
    };
    query->setSqlText(PesquisaTexto::ordenarPorTitulo(old, name));
    restoreParams();
    // EAbort is rethrown untouched. Any other database error shows a message, puts back the old
    // text and parameters, reopens them and ends with karve::Abort(), so the grid keeps its former
    // rows. If that reopening also fails, its exception leaves from inside the handler.
    try {
        query->close();
        query->open();
    } catch (const karve::EAbort&) {
        throw;
    } catch (const karve::Exception&) {
        karve::ui::MessageService::error(QStringLiteral("Erro no filtro!"));
        query->setSql(old);
        restoreParams();
        query->close();
        query->open();
        karve::Abort();
    }
}

QVariant TF_PesquisaGlobal::Open() {
    // Query is closed on every way out, including the throws below, so the caller always finds it
    // closed after Open.
    struct CloseOnExit {
        karve::db::Query* q;
        ~CloseOnExit() { q->close(); }
    } closer{Query};
    QVariant result;
    // Cancelling returns an invalid QVariant and leaves ResultValues as the previous pick left it.
    if (showModal() == ModalResult::Ok) {
        if (!Query->active())
            throw karve::EDatabaseError(
                QStringLiteral("Query: Cannot perform this operation on a closed dataset"));
        // ResultField is 1-based: 1 reads column 0, while 0 throws "List index out of bounds
        // (-1)".
        if (ResultField - 1 < 0 || ResultField - 1 >= Query->fieldCount())
            throw karve::EDatabaseError(
                QStringLiteral("List index out of bounds (%1)").arg(ResultField - 1));
        result = Query->field(ResultField - 1)->value();
        // Every column of the current row is copied here because the closer ends the dataset as
        // soon as Open returns.
        ResultValues.resize(Query->fieldCount());
        for (int i = 0; i < Query->fieldCount(); ++i)
            ResultValues[i] = Query->field(i)->value();
    }
    return result;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const {
    // Index 1 gives the first stored column; 0, or an index past the stored count, throws with the
    // 0-based index in the message.
    if (index < 1 || index > ResultValues.size())
        throw karve::EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index - 1));
    return ResultValues.at(index - 1);
}

} // namespace karve::search

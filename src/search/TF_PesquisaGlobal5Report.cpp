/*
 * Builds the report-parameter dialog on PesquisaDialogBase. Open reads parametrosPesquisa, decides
 * multi-pick and the active-flag column, loads the bare statement and fills the field and operator
 * choices; after OK it returns one text per picked row. Every open of the query runs
 * aplicarColunas, which hides the active column and binds the SEL column to the grid's check
 * boxes. The three strip buttons rewrite SEL locally over all rows. Before each base search,
 * antesDaPesquisa checks the active boxes, reconstruirConsulta reloads the bare statement and
 * completarTexto appends the active filter line.
 */
#include "TF_PesquisaGlobal5Report.h"

#include "Exception.h"
#include "MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace karve::search {

using karve::ui::ControlEvents;

namespace {
// The hint serves as both text and tooltip, and NoFocus keeps a click from moving focus off the
// grid.
QToolButton* stripButton(QWidget* parent, const QString& name, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setText(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : PesquisaDialogBase(parent, Options{}), Query(m_query) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    resize(526, 380);

    pnlAtivo = new QFrame(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto* ativoRow = new QHBoxLayout(pnlAtivo);
    ativoRow->setContentsMargins(0, 0, 0, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    // Ativos starts ticked and Inativos unticked; FormShow restores that state on each show.
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    ativoRow->addWidget(chkAtivos);
    ativoRow->addWidget(chkInativos);
    ativoRow->addStretch(1);
    m_panelLeft->addWidget(pnlAtivo);

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto* strip = new QHBoxLayout(pnlMultiplasSelecao);
    b_SelecionarTodos = stripButton(pnlMultiplasSelecao, QStringLiteral("b_SelecionarTodos"),
                                    QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = stripButton(pnlMultiplasSelecao, QStringLiteral("b_DesmarcarTodos"),
                                   QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao = stripButton(pnlMultiplasSelecao, QStringLiteral("b_InverterSelecao"),
                                    QStringLiteral("Inverter Seleção"));
    strip->addWidget(b_SelecionarTodos);
    strip->addWidget(b_DesmarcarTodos);
    strip->addWidget(b_InverterSelecao);
    strip->addStretch(1);
    m_layout->addWidget(pnlMultiplasSelecao);

    // corDaCelula paints the current row in this same dark blue, so the selection and the current
    // row look alike.
    QPalette pal = DBGrid1->palette();
    pal.setColor(QPalette::Highlight, QColor(10, 36, 106));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    DBGrid1->setPalette(pal);
    DBGrid1->queryModel()->setCellColors(
        [this](int row, int column, bool current, QColor* text, QColor* background) {
            corDaCelula(row, column, current, text, background);
        });

    ControlEvents::of(b_SelecionarTodos).onClick = [this](QObject* s) {
        b_SelecionarTodosClick(s);
    };
    ControlEvents::of(b_DesmarcarTodos).onClick = [this](QObject* s) { b_DesmarcarTodosClick(s); };
    ControlEvents::of(b_InverterSelecao).onClick = [this](QObject* s) {
        b_InverterSelecaoClick(s);
    };
    // Each click on an active box searches at once through B_LocalizaClick directly, so an abort
    // from that search is not swallowed here as it is in pesquisarPasso.
    ControlEvents::of(chkAtivos).onClick = [this](QObject* s) { B_LocalizaClick(s); };
    ControlEvents::of(chkInativos).onClick = [this](QObject* s) { B_LocalizaClick(s); };
    ControlEvents::of(DBGrid1).onDblClick = [this](QObject* s) { cxGrid1DBTableView1DblClick(s); };
    DBGrid1->onTitleClick = nullptr; // the view keeps the statement's order
    onShow = [this](QObject* s) { FormShow(s); };
    // This runs after every open, including each search's reopen, so hidden columns and the check
    // field are set again for the new field list.
    m_query->afterOpen = [this](karve::db::Query*) { aplicarColunas(); };
    // The dialog starts with an empty record; Open resets it again after each use.
    LimparParametros();
}

void TF_PesquisaGlobal5Report::LimparParametros() {
    parametrosPesquisa = TParametrosPesquisa{};
}

void TF_PesquisaGlobal5Report::MontarConsultaBase() {
    Query->close();
    Query->setSql(PesquisaTexto::layoutRelatorio(parametrosPesquisa.Sql));
    Query->open();
}

void TF_PesquisaGlobal5Report::aplicarColunas() {
    // The value is reset on each open, so single-pick mode, or a statement without SEL, leaves no
    // check column.
    m_selField = -1;
    for (int i = 0; i < Query->fieldCount(); ++i) {
        karve::db::Field* f = Query->field(i);
        const QString upper = PesquisaTexto::upperAscii(f->fieldName());
        // Field names are upper-cased for a to z only; m_ativo is compared exactly as stored in
        // the record.
        if (m_multi && upper == QLatin1String("SEL")) {
            m_selField = i;
            f->setDisplayLabel(QStringLiteral(" "));
        }
        if (!m_ativo.isEmpty() && upper == m_ativo)
            f->setVisible(false);
    }
    DBGrid1->queryModel()->setCheckField(m_selField);
    DBGrid1->refreshColumns();
    int shown = 0;
    for (int i = 0; i < Query->fieldCount(); ++i)
        shown += Query->field(i)->visible() ? 1 : 0;
    // Three or fewer visible columns stretch to fill the grid; with four or more, each column is
    // sized to its contents and stays resizable. For example, ID, NOME and ATIVO with ATIVO hidden
    // leaves two shown, so they stretch.
    if (shown <= 3) {
        DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    } else {
        DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        DBGrid1->resizeColumnsToContents();
    }
    if (m_selField >= 0)
        DBGrid1->setColumnWidth(m_selField, 41);
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open() {
    struct CloseOnExit {
        karve::db::Query* q;
        ~CloseOnExit() { q->close(); }
    } closer{Query};
    try {
        TParametrosPesquisa& p = parametrosPesquisa;
        m_multi = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(m_multi);
        // When no active column is named, any occurrence of ATIVO in the statement, in any case,
        // makes "ATIVO" the active column.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        m_ativo = p.nomeCampoAtivo;
        pnlAtivo->setVisible(!m_ativo.isEmpty());
        // Opening here triggers aplicarColunas through afterOpen, so m_multi and m_ativo must
        // already be set.
        MontarConsultaBase();
        mostrarPainel(true);

        ComboBox1->clear();
        int ativo = -1;
        int sel = -1;
        // The field combo ends up without the active and SEL columns, so DefaultField counts over
        // what remains.
        for (int i = 0; i < Query->fieldCount(); ++i) {
            const QString name = Query->field(i)->fieldName();
            ComboBox1->addItem(name);
            const QString upper = PesquisaTexto::upperAscii(name);
            if (upper == m_ativo)
                ativo = i;
            if (m_multi && upper == QLatin1String("SEL"))
                sel = i;
        }
        if (ativo >= 0)
            ComboBox1->removeItem(ativo);
        if (sel >= 0)
            ComboBox1->removeItem(sel);
        // DefaultField and DefaultOperator go through toInt: "2" selects index 1, and a
        // non-numeric value converts to 0, which gives -1 and no selection.
        const int field = p.DefaultField.toInt() - 1;
        ComboBox1->setCurrentIndex(field >= 0 && field < ComboBox1->count() ? field : -1);
        if (ComboBox2->count() == 0)
            ComboBox2->addItems(PesquisaTexto::operadores());
        const int op = p.DefaultOperator.toInt() - 1;
        ComboBox2->setCurrentIndex(op >= 0 && op < ComboBox2->count() ? op : -1);

        std::unique_ptr<QStringList> list;
        if (showModal() == karve::ui::ModalResult::Ok) {
            list = std::make_unique<QStringList>();
            // In multi-pick mode ResultField is used as a 0-based column, otherwise as 1-based:
            // ResultField 2 reads column 2 in the first case and column 1 in the second.
            const int column = m_multi ? p.ResultField.toInt() : p.ResultField.toInt() - 1;
            // A null or invalid value gives an empty text, so each picked row still adds one
            // entry.
            const auto text = [&] {
                const QVariant v = valorDaColuna(column);
                return v.isValid() && !v.isNull() ? Query->field(column)->asString() : QString();
            };
            if (m_multi) {
                if (!Query->active())
                    valorDaColuna(column); // fails as reading any column of a closed query
                // One step from the first row tells a single-row result apart: a single row
                // reaches eof after one next, and that row is returned whether it is ticked or
                // not.
                Query->first();
                Query->next();
                const bool oneRow = !Query->isEmpty() && Query->eof();
                Query->first();
                if (oneRow) {
                    list->append(text());
                } else {
                    // With several rows, only those whose SEL reads 1 are listed, in dataset
                    // order; if none match, the list is empty rather than null.
                    const int selIndex = Query->fieldByName(QStringLiteral("SEL"))->index();
                    while (!Query->eof()) {
                        if (Query->currentValue(selIndex).toInt() == 1)
                            list->append(text());
                        Query->next();
                    }
                }
            } else {
                list->append(text());
            }
        }
        LimparParametros();
        return list;
    } catch (...) {
        LimparParametros();
        throw;
    }
}

void TF_PesquisaGlobal5Report::pesquisarPasso() {
    try {
        B_LocalizaClick(this);
    } catch (const karve::EAbort&) {
    }
}

// Each step searches with the boxes as they stand at that moment. A step that has already set a
// modal result ends the sequence, so no further search runs on a closing window. Up to three
// searches run, and the last one has Ativos ticked and Inativos not.
void TF_PesquisaGlobal5Report::FormShow(QObject*) {
    Word_Search->setFocus(Qt::OtherFocusReason);
    Word_Search->selectAll();
    if (chkInativos->isChecked()) {
        chkInativos->setChecked(false);
        pesquisarPasso();
        if (modalResult() != karve::ui::ModalResult::None)
            return;
    }
    if (!chkAtivos->isChecked()) {
        chkAtivos->setChecked(true);
        pesquisarPasso();
        if (modalResult() != karve::ui::ModalResult::None)
            return;
    }
    pesquisarPasso();
}

bool TF_PesquisaGlobal5Report::antesDaPesquisa() {
    // isHidden reads the flag Open set on the panel itself, so this check works even while the
    // window is not yet visible; with the panel shown and neither box ticked, the result is false
    // after a message.
    if (!pnlAtivo->isHidden() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        karve::ui::MessageService::information(
            QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return false;
    }
    return true;
}

void TF_PesquisaGlobal5Report::reconstruirConsulta() {
    // Each search starts again from the bare statement, so clauses from earlier searches are
    // dropped.
    MontarConsultaBase();
}

void TF_PesquisaGlobal5Report::completarTexto(QStringList& lines) {
    // The filter line is appended only while the active panel is shown.
    if (!pnlAtivo->isHidden())
        lines.append(
            PesquisaTexto::filtroAtivo(m_ativo, chkAtivos->isChecked(), chkInativos->isChecked()));
}

void TF_PesquisaGlobal5Report::marcar(Marca marca) {
    // An empty result leaves the marks alone; otherwise the statement must have a SEL column.
    if (Query->isEmpty())
        return;
    const int selIndex = Query->fieldByName(QStringLiteral("SEL"))->index();
    // The bookmark returns the cursor to the user's row after the walk over all rows.
    const int remembered = Query->bookmark();
    Query->first();
    while (!Query->eof()) {
        int value = 1;
        if (marca == Marca::Nenhum)
            value = 0;
        else if (marca == Marca::Inverter)
            value = Query->currentValue(selIndex).toInt() == 1 ? 0 : 1;
        Query->setLocalValue(selIndex, value);
        Query->next();
    }
    Query->gotoBookmark(remembered);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject*) {
    marcar(Marca::Todos);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject*) {
    marcar(Marca::Nenhum);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject*) {
    marcar(Marca::Inverter);
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject*) {
    if (Query->isEmpty())
        return;
    // In multi-pick mode a double-click ticks the current row before OK, so that row is always in
    // the result.
    if (m_multi)
        Query->setLocalValue(Query->fieldByName(QStringLiteral("SEL"))->index(), 1);
    B_OKClick(this);
}

void TF_PesquisaGlobal5Report::corDaCelula(int row, int, bool current, QColor* text,
                                           QColor* background) const {
    // The current row is white on the grid's highlight blue; other cells get only a text colour,
    // never a background.
    if (current) {
        *text = Qt::white;
        *background = QColor(10, 36, 106);
        return;
    }
    *text = Qt::black;
    if (pnlAtivo->isHidden())
        return;
    QString shown;
    if (karve::db::Field* f = Query->findField(m_ativo)) {
        const QVariant v = Query->valueAt(row, f->index());
        shown = karve::db::Field::displayTextOf(v, f->dataType(), f->displayFormat());
    }
    // Any shown text other than "1" is drawn red, such as 0, null, or the empty text left when the
    // active column is missing.
    if (shown != QLatin1String("1"))
        *text = Qt::red;
}

} // namespace karve::search

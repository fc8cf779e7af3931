/*
 * Builds the shared search window and runs its searches over one query whose SQL is held as a list
 * of lines. The constructor lays out the toolbar, the search panel and the grid, and wires the
 * buttons, the menus and the show handler. The Options decide which of these parts exist and where
 * Localizar sits. A search takes the current SQL lines, swaps the clause between the marker lines
 * for one built from the chosen column, operator, text and case, lets the subclass hooks rebuild
 * and complete it, and reopens the query. Subclasses call prepararEscolhas once the query is open
 * so the choosers list its columns, and mostrarPainel sets the flag the show handler reads to
 * place the focus.
 */
#include "PesquisaDialogBase.h"

#include "Exception.h"
#include "SqlText.h"
#include "WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace karve::search {

using karve::ui::ControlEvents;
using karve::ui::ModalResult;

namespace {
// Bold, auto-raised toolbar button that never takes keyboard focus, so clicking it leaves the
// focus on the grid or the search box.
QToolButton* toolButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(65, 26);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    return b;
}
} // namespace

PesquisaDialogBase::PesquisaDialogBase(QWidget* parent, const Options& options)
    : Form(parent), m_options(options) {
    setWindowTitle(QStringLiteral("Pesquisa "));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_toolbar = new QFrame(this);
    m_toolbar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolbar->setAutoFillBackground(true);
    QPalette white = m_toolbar->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_toolbar->setPalette(white);
    m_toolLayout = new QHBoxLayout(m_toolbar);
    m_toolLayout->setContentsMargins(2, 2, 2, 2);
    m_toolLayout->setSpacing(0);
    B_OK = toolButton(m_toolbar, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = toolButton(m_toolbar, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    m_toolLayout->addWidget(B_OK);
    m_toolLayout->addWidget(B_Cancela);
    // Stays null unless options.toolbarLocaliza is set; later code tests it before each use.
    B_Localiza = nullptr;
    if (options.toolbarLocaliza) {
        auto* divider = new QFrame(m_toolbar);
        divider->setObjectName(QStringLiteral("ToolButton1"));
        divider->setFrameShape(QFrame::VLine);
        m_toolLayout->addWidget(divider);
        B_Localiza =
            toolButton(m_toolbar, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"));
        B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
        // Disabled until the search box holds text; the onChange handler wired below keeps it in
        // step.
        B_Localiza->setEnabled(false);
        m_toolLayout->addWidget(B_Localiza);
    }
    m_toolLayout->addStretch(1);
    m_layout->addWidget(m_toolbar);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    m_panelRow = new QHBoxLayout(Panel1);
    m_panelLeft = new QVBoxLayout();
    auto* chooserRow = new QHBoxLayout();
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    chooserRow->addWidget(ComboBox1, 2);
    chooserRow->addWidget(ComboBox2, 1);
    chooserRow->addWidget(Word_Search, 3);
    m_panelLeft->addLayout(chooserRow);
    m_panelRow->addLayout(m_panelLeft, 1);
    auto* cases = new QVBoxLayout();
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    // Upper case is the default comparison, and caso() also returns it when no option is checked.
    RadioMaiuscula->setChecked(true);
    cases->addWidget(RadioMaiuscula);
    cases->addWidget(RadioMinuscula);
    cases->addWidget(RadioIdentico);
    m_panelRow->addLayout(cases);
    m_layout->addWidget(Panel1);

    m_query = new karve::db::Query(this);
    m_query->setObjectName(options.queryName);
    DBGrid1 = new karve::ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(m_query);
    m_layout->addWidget(DBGrid1, 1);
    // Set as afterOpen so that every reopen, by a search or by a title click, hides ROWID again.
    if (options.hideRowid)
        m_query->afterOpen = [this](karve::db::Query*) { esconderRowid(); };

    PopupMenu1 = new karve::ui::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // F3, Enter and Escape on the grid's menu give keyboard access to search, OK and Cancela.
    Localizar1 = PopupMenu1->addItem(options.localizarCaption, QKeySequence(Qt::Key_F3),
                                     [this](QObject* s) { B_LocalizaClick(s); });
    PopupMenu1->addSeparator();
    OK1 = PopupMenu1->addItem(QStringLiteral("OK"), QKeySequence(Qt::Key_Return),
                              [this](QObject* s) { B_OKClick(s); });
    Cancela1 = PopupMenu1->addItem(QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape),
                                   [this](QObject* s) { B_CancelaClick(s); });
    PopupMenu1->attachTo(DBGrid1);
    setPopupMenu(PopupMenu1);

    PopupMenu2 = new karve::ui::PopupMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar2 = PopupMenu2->addItem(
        options.menu2OnPanel ? QStringLiteral("&Localizar") : QStringLiteral("Localizar"),
        QKeySequence(Qt::Key_Return), [this](QObject* s) { Localizar2Click(s); });
    // Depending on menu2OnPanel, Enter runs Localizar2 anywhere in the panel or only in the search
    // box.
    PopupMenu2->attachTo(options.menu2OnPanel ? static_cast<QWidget*>(Panel1) : Word_Search);

    ControlEvents::of(B_OK).onClick = [this](QObject* s) { B_OKClick(s); };
    ControlEvents::of(B_Cancela).onClick = [this](QObject* s) { B_CancelaClick(s); };
    if (B_Localiza) {
        ControlEvents::of(B_Localiza).onClick = [this](QObject* s) { B_LocalizaClick(s); };
        // Wired only when the toolbar button exists, because that button is the only thing it
        // touches.
        ControlEvents::of(Word_Search).onChange = [this](QObject*) {
            B_Localiza->setEnabled(!Word_Search->text().isEmpty());
        };
    }
    ControlEvents::of(DBGrid1).onDblClick = [this](QObject* s) { B_OKClick(s); };
    DBGrid1->onTitleClick = [this](karve::ui::DataGrid* g, int f) { DBGrid1TitleClick(g, f); };
    onShow = [this](QObject*) { focarNaAbertura(); };
}

PesquisaTexto::Caso PesquisaDialogBase::caso() const {
    if (RadioMinuscula->isChecked())
        return PesquisaTexto::Caso::Minusculas;
    if (RadioIdentico->isChecked())
        return PesquisaTexto::Caso::Identico;
    return PesquisaTexto::Caso::Maiusculas;
}

void PesquisaDialogBase::B_LocalizaClick(QObject*) {
    // A subclass can refuse the search here, and then nothing is changed.
    if (!antesDaPesquisa())
        return;
    {
        // Scoped so the wait cursor ends once the query is open, before the row count check and
        // any confirmation.
        karve::ui::WaitCursor wait;
        reconstruirConsulta();
        QStringList lines = m_query->sql();
        // Replaces the lines between the WHERE and ORDER BY marker lines, so a repeated search
        // swaps its clause instead of adding another one.
        PesquisaTexto::aplicarWhere(lines, ComboBox1->currentText(), ComboBox2->currentText(),
                                    Word_Search->text(), caso());
        completarTexto(lines);
        m_query->setSql(lines);
        m_query->open();
    }
    // With autoConfirm off, or with no rows, the dialog just shows the result.
    if (!m_options.autoConfirm || m_query->isEmpty())
        return;
    // Reads at most two rows.
    m_query->first();
    m_query->next();
    const bool oneRow = m_query->eof();
    m_query->first();
    if (!oneRow)
        karve::Abort();
    confirmarLinhaUnica();
}

void PesquisaDialogBase::B_OKClick(QObject*) {
    setModalResult(ModalResult::Ok);
}

void PesquisaDialogBase::B_CancelaClick(QObject*) {
    setModalResult(ModalResult::Cancel);
}

void PesquisaDialogBase::Localizar2Click(QObject* sender) {
    B_LocalizaClick(sender);
    // Checked after the search because its one-row confirmation may already have set the modal
    // result.
    if (isVisible() && DBGrid1->isEnabled())
        DBGrid1->setFocus(Qt::OtherFocusReason);
}

void PesquisaDialogBase::DBGrid1TitleClick(karve::ui::DataGrid*, int field) {
    // The wait cursor is taken before the guard, so a click on a closed query or on an index
    // outside the field list only flickers the cursor.
    karve::ui::WaitCursor wait;
    if (!m_query->active() || field < 0 || field >= m_query->fieldCount())
        return;
    const QString name = m_query->field(field)->fieldName();
    QStringList lines = m_query->sql();
    // Orders by the clicked field's name through SqlText::setOrderBy; the WHERE clause from an
    // earlier search stays in the lines.
    karve::ui::SqlText::setOrderBy(lines, name);
    m_query->setSql(lines);
    m_query->open();
}

// defaultField and defaultOperator are 1-based; 0 or a value past the end of the list leaves that
// chooser with no selection.
void PesquisaDialogBase::prepararEscolhas(int defaultField, int defaultOperator,
                                          const QStringList& operadores) {
    ComboBox1->clear();
    int rowid = -1;
    for (int i = 0; i < m_query->fieldCount(); ++i) {
        const QString name = m_query->field(i)->fieldName();
        ComboBox1->addItem(name);
        if (PesquisaTexto::upperAscii(name) == QLatin1String("ROWID"))
            rowid = i;
    }
    const int chosen =
        defaultField - 1 >= 0 && defaultField - 1 < ComboBox1->count() ? defaultField - 1 : -1;
    ComboBox1->setCurrentIndex(chosen);
    if (rowid >= 0) {
        ComboBox1->removeItem(rowid);
        if (chosen == rowid)
            ComboBox1->setCurrentIndex(-1);
    }
    // The operator items are kept when the count already matches, and then only the index set
    // below changes.
    if (ComboBox2->count() != operadores.size()) {
        ComboBox2->clear();
        ComboBox2->addItems(operadores);
    }
    ComboBox2->setCurrentIndex(defaultOperator - 1 >= 0 && defaultOperator - 1 < ComboBox2->count()
                                   ? defaultOperator - 1
                                   : -1);
}

// Turns the search panel, the toolbar Localizar and the F3 item on or off together; m_tag records
// the choice for focarNaAbertura.
void PesquisaDialogBase::mostrarPainel(bool wordSearch) {
    if (B_Localiza)
        B_Localiza->setVisible(wordSearch);
    Panel1->setVisible(wordSearch);
    Localizar1->setEnabled(wordSearch);
    m_tag = wordSearch ? 1 : 0;
}

QVariant PesquisaDialogBase::valorDaColuna(int column) const {
    // Both checks raise EDatabaseError, naming the dataset or the index, instead of reading a
    // field that is not there.
    if (!m_query->active())
        throw karve::EDatabaseError(
            QStringLiteral("%1: Cannot perform this operation on a closed dataset")
                .arg(m_query->objectName()));
    if (column < 0 || column >= m_query->fieldCount())
        throw karve::EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(column));
    return m_query->field(column)->value();
}

void PesquisaDialogBase::esconderRowid() {
    // The ROWID test ignores ASCII case; the grid's columns are then rebuilt so hidden fields drop
    // out.
    for (int i = 0; i < m_query->fieldCount(); ++i)
        if (PesquisaTexto::upperAscii(m_query->field(i)->fieldName()) == QLatin1String("ROWID"))
            m_query->field(i)->setVisible(false);
    DBGrid1->refreshColumns();
}

void PesquisaDialogBase::focarNaAbertura() {
    // With the panel shown, the search box gets the focus with its text selected, so typing
    // replaces the last value; otherwise the grid gets it.
    if (m_tag == 1) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace karve::search

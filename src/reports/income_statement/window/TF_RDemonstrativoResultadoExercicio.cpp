/*
 * Implements the income statement's parameter window and the way a run is started from it.
 * Controls are placed in pixels; each code edit is checked against the database when the user
 * leaves it, and four numbered server value lists (1 warehouses, 2 excluded accounts, 3 excluded
 * groups, 4 purchase categories) are rewritten from their memos before searches and before runs. A
 * Visualize or Print click validates everything, then reads the data on a worker through
 * emSegundoPlano, which waits in a nested event loop under a StatementProgressDialog. A
 * single-period run fills m_dados for IncomeStatementReport, and a comparative run fills a
 * ComparativeStatement for ComparativeReport. The preview offers spreadsheet export and, through
 * m_execucaoMostrada, a drill-down into a clicked figure.
 */
#include "TF_RDemonstrativoResultadoExercicio.h"

#include <QFont>

#include "ComparativeColumnLimit.h"
#include "ComparativeReport.h"
#include "ComparativeStatement.h"
#include "DetailWindow.h"
#include "IncomeStatementData.h"
#include "IncomeStatementHeaderTexts.h"
#include "IncomeStatementReport.h"
#include "IncomeStatementWorkbook.h"
#include "ServerHelpers.h"
#include "StatementDetail.h"
#include "StatementDetailSource.h"
#include "StatementProgressDialog.h"
#include "StatementRunner.h"

#include "Connection.h"
#include "Database.h"
#include "Session.h"
#include "TF_PesquisaGlobal5.h"
#include "TF_PesquisaMultiplaSelecao5.h"

#include "DateEdit.h"
#include "DateTimeValue.h"
#include "Exception.h"
#include "Field.h"
#include "FormTranslator.h"
#include "FormatSettings.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ModuleApplication.h"
#include "Query.h"
#include "Report.h"
#include "ReportPrintJob.h"
#include "TF_Preview.h"
#include "TNumEdit.h"
#include "WaitCursor.h"
#include "WorkbookFile.h"
#include "WriteBatch.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <limits>

namespace karve::reports {

using karve::db::Query;
using karve::plugin::ServerHelpers;
using karve::ui::ControlEvents;
using karve::ui::MessageService;

namespace {

// Every query in the window binds to this database name, and documentosDaFigura looks the same
// name up in the session to copy its connection.
const QString kDataBase = QStringLiteral("Data_Base");
constexpr int kToolBarHeight = 37; // rows are placed from the window's top edge
// Edits, memos and radio groups all start at this x; rotulo ends each caption 6 pixels before it.
constexpr int kControlLeft = 168;

// Companies the database user may see, named "( 01) Razão social".
const QString kSqlEmpresa = IncomeStatementHeaderTexts::companyListSql();

// The companies' accounts and those of the companies it is a branch of.
const QString kContasDaEmpresa = QStringLiteral(
    "(CODIGO_EMPRESA = %1 OR CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KARVE_FIS.FILIAL "
    "WHERE CODIGO_EMPRESA_FILIAL = %1))");

// Returns an unopened query that the caller owns, bound to Data_Base; it is released when the
// unique_ptr leaves scope.
std::unique_ptr<Query> novaConsulta(const QString& sql) {
    auto q = std::make_unique<Query>();
    q->setDatabaseName(kDataBase);
    q->setSqlText(sql);
    return q;
}

// Truncates through qint64 so that a code held as 510.0 prints as "510", ready to be spliced into
// SQL text or a memo line.
QString inteiro(double value) {
    return QString::number(static_cast<qint64>(value));
}

// A memo line as a 32-bit integer, failing like the integer conversion does.
int linhaInteira(const QString& line) {
    // A value that fits in 64 bits but not in 32, e.g. "3000000000" against the limit of
    // 2147483647, still throws EConvertError here.
    const qint64 v = karve::FormatSettings::strToInt(line);
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        throw karve::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(line));
    return static_cast<int>(v);
}

QStringList linhas(const QPlainTextEdit* memo) {
    QString text = memo->toPlainText();
    // Splitting an empty string would give one empty line, so an empty memo returns no lines at
    // all.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

// The condition a group of alias g meets under type T (P, M or T).
QString condicaoTipoGrupo(char tipo, const QString& familia, const QString& grupo) {
    // 'T' sets no limit; 'P' keeps groups with a material of type 'P', and any other letter the
    // reverse. E.g. 'M' with family "F.CODIGO_FAMILIA" and no group gives EXISTS (...
    // M.CODIGO_FAMILIA = F.CODIGO_FAMILIA AND M.TIPO_MATERIAL <> 'P').
    if (tipo == 'T')
        return QStringLiteral("1 = 1");
    QString sql = QStringLiteral("EXISTS (SELECT 1 FROM KARVE_MAT.V_MATERIAL M WHERE "
                                 "M.CODIGO_FAMILIA = %1")
                      .arg(familia);
    if (!grupo.isEmpty())
        sql += QStringLiteral(" AND M.CODIGO_GRUPO = %1").arg(grupo);
    sql += tipo == 'P' ? QStringLiteral(" AND M.TIPO_MATERIAL = 'P')")
                       : QStringLiteral(" AND M.TIPO_MATERIAL <> 'P')");
    return sql;
}

// NoFocus keeps every search button out of the Tab chain; they are reached with the mouse or
// through F3 from their edit or memo.
QToolButton* botaoPesquisa(QWidget* parent, const QString& name, const QString& hint, int x,
                           int y) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    b->setGeometry(x, y, 21, 21);
    return b;
}

QLabel* rotulo(QWidget* parent, const QString& caption, int y) {
    auto* l = new QLabel(caption, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label spans from the left edge to 6 pixels before the controls, right-aligned, so each
    // caption ends next to its control.
    l->setGeometry(0, y, kControlLeft - 6, 21);
    return l;
}

QLabel* rotuloNome(QWidget* parent, const QString& name, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: navy; font-weight: bold"));
    // Stretches to 8 pixels short of the 643-pixel window width; at x 276 the label is 359 pixels
    // wide.
    l->setGeometry(x, y, 643 - x - 8, 21);
    return l;
}

karve::forms::TNumEdit* editCodigo(QWidget* parent, const QString& name, int y) {
    auto* e = new karve::forms::TNumEdit(parent);
    e->setObjectName(name);
    e->setDecimals(0);
    e->setShowSeparator(true);
    e->setAlignment(karve::forms::TNumEdit::Alignment::Right);
    e->setGeometry(kControlLeft, y, 80, 21);
    return e;
}

QPlainTextEdit* memo(QWidget* parent, const QString& name, int y, int height) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Codes one a line: Tab moves on, as everywhere else in the window.
    m->setTabChangesFocus(true);
    m->setGeometry(kControlLeft, y, 80, height);
    return m;
}

// Button ids are the character codes of the items, so checkedId cast back to char gives 'B', 'P'
// and so on. The new group is returned through the reference parameter so the caller can store it
// in a member.
QWidget* grupoRadio(QWidget* parent, const QString& name, QButtonGroup*& group,
                    const QList<std::pair<QString, char>>& items, int y, int width) {
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    group = new QButtonGroup(box);
    for (const auto& [caption, value] : items) {
        auto* r = new QRadioButton(caption, box);
        layout->addWidget(r);
        group->addButton(r, value);
        // Tab stops at the group's chosen item only; the arrows move within it.
        r->setFocusPolicy(Qt::ClickFocus);
        QObject::connect(r, &QRadioButton::toggled, r, [r](bool checked) {
            // Only the checked button takes StrongFocus; as the choice moves, the old button
            // returns to ClickFocus, so Tab lands on exactly one item of the group.
            r->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
        });
    }
    box->setGeometry(kControlLeft, y, width, 21);
    return box;
}

} // namespace

TF_RDemonstrativoResultadoExercicio::TF_RDemonstrativoResultadoExercicio(QWidget* owner)
    : TF_Print_Form5(owner) {
    setObjectName(QStringLiteral("F_RDemonstrativoResultadoExercicio"));
    const QString titulo = QStringLiteral("Demonstrativo do Resultado do Exercício");
    setWindowTitle(titulo);
    // The window's own caption is Portuguese in every language.
    siLang_F_Print_Form5->add(QString(), karve::printing::FormTranslator::Property::Caption,
                              {titulo, titulo, titulo});
    // The layout is laid out in pixels for a small 8-point face; a larger
    // default font would clip the long captions.
    QFont face(QStringLiteral("Arial"));
    face.setPointSize(8);
    setFont(face);
    resize(643, 581);
    // criarComparativo must come second: it places its combo by ChkBxMovimentacaoBancaria's y and
    // chains it after ChkBxQuebrarObjetoCusto, both created by criarControles.
    criarControles();
    criarComparativo();
    // The window's own input messages, in the module's language.
    karve::printing::FormTranslator* t = siLang_F_Print_Form5;
    // mensagem() reads these keys back in the module's language; verificarData fills %1 with the
    // field caption and %2 with the typed text.
    t->addText(QStringLiteral("dataInvalida"),
               {QStringLiteral("ATENÇÃO: Data inválida em \"%1\": %2."),
                QStringLiteral("ATENCIÓN: Fecha no válida en \"%1\": %2."),
                QStringLiteral("WARNING: Invalid date in \"%1\": %2.")});
    t->addText(QStringLiteral("dataBaseVazia"),
               {QStringLiteral("ATENÇÃO: É necessário informar a data base."),
                QStringLiteral("ATENCIÓN: Es necesario informar la fecha base."),
                QStringLiteral("WARNING: The base date is required.")});
    t->addText(QStringLiteral("linhaInvalida"),
               {QStringLiteral("ATENÇÃO: \"%1\" aceita um código numérico por linha; "
                               "\"%2\" não é um código válido."),
                QStringLiteral("ATENCIÓN: \"%1\" acepta un código numérico por línea; "
                               "\"%2\" no es un código válido."),
                QStringLiteral("WARNING: \"%1\" takes one numeric code per line; "
                               "\"%2\" is not a valid code.")});
    t->addText(QStringLiteral("almoxarifadosListados"),
               {QStringLiteral("Todos os almoxarifados ativos já estão na lista."),
                QStringLiteral("Todos los almacenes activos ya están en la lista."),
                QStringLiteral("Every active warehouse is already in the list.")});
    t->addText(QStringLiteral("substituirArquivo"),
               {QStringLiteral("O arquivo %1 já existe. Deseja substituí-lo?"),
                QStringLiteral("El archivo %1 ya existe. ¿Desea reemplazarlo?"),
                QStringLiteral("The file %1 already exists. Do you want to replace it?")});
    // verificarColunas fills these texts with the column limit and then the counted number of
    // columns.
    t->addText(QStringLiteral("comparativoGrande"),
               {ComparativeColumnLimit::text(1), ComparativeColumnLimit::text(2),
                ComparativeColumnLimit::text(3)});
}

TF_RDemonstrativoResultadoExercicio::~TF_RDemonstrativoResultadoExercicio() {
    // A list still open closes while the controls are destroyed; its
    // close-up must not reach this part of the window, already gone then.
    disconnect(cbxEmpresa, nullptr, this, nullptr);
    // A run still going stops before the data it fills goes.
    delete m_execucao;
    m_execucao = nullptr;
    // The report reads the data; it goes first.
    m_relatorioComparativo.reset();
    m_relatorio.reset();
    m_dados.reset();
}

int TF_RDemonstrativoResultadoExercicio::ShowModal() {
    // Returns showModal's result as the int that callers of ShowModal take.
    return static_cast<int>(showModal());
}

void TF_RDemonstrativoResultadoExercicio::criarControles() {
    QWidget* area = clientArea();
    // Row positions are given from the window's top edge; subtracting the toolbar height turns
    // them into client-area coordinates, e.g. row 48 lands at 11.
    auto top = [](int y) { return y - kToolBarHeight; };

    Q_Empresa = new Query(this);
    Q_Empresa->setObjectName(QStringLiteral("Q_Empresa"));
    Q_Empresa->setDatabaseName(kDataBase);
    Q_Empresa->setSqlText(kSqlEmpresa + QStringLiteral(" ORDER BY CODIGO_EMPRESA"));
    Q_EmpresaLocal = new Query(this);
    Q_EmpresaLocal->setObjectName(QStringLiteral("Q_EmpresaLocal"));
    Q_EmpresaLocal->setDatabaseName(kDataBase);
    // The extra row with code 0 sorts first under ORDER BY 1; FormShow selects key 0 in the
    // local-company combo.
    Q_EmpresaLocal->setSqlText(kSqlEmpresa +
                               QStringLiteral(" UNION ALL SELECT 0, ' <Todas>', ' <Todas>' "
                                              "FROM KARVE.DUAL ORDER BY 1"));

    rotulo(area, QStringLiteral("Empresa Local"), top(48));
    cbxEmpresaLocal = new karve::ui::LookupComboBox(area);
    cbxEmpresaLocal->setObjectName(QStringLiteral("cbxEmpresaLocal"));
    cbxEmpresaLocal->setListSource(Q_EmpresaLocal, QStringLiteral("CODIGO_EMPRESA"),
                                   QStringLiteral("RAZAO_SOCIAL"));
    cbxEmpresaLocal->setGeometry(kControlLeft, top(48), 356, 21);

    rotulo(area, QStringLiteral("Empresa"), top(71));
    cbxEmpresa = new karve::ui::LookupComboBox(area);
    cbxEmpresa->setObjectName(QStringLiteral("cbxEmpresa"));
    cbxEmpresa->setListSource(Q_Empresa, QStringLiteral("CODIGO_EMPRESA"),
                              QStringLiteral("RAZAO_SOCIAL"));
    cbxEmpresa->setGeometry(kControlLeft, top(71), 356, 21);

    rotulo(area, QStringLiteral("Período"), top(95));
    Edt_DataInicio = new karve::ui::DateEdit(area);
    Edt_DataInicio->setObjectName(QStringLiteral("Edt_DataInicio"));
    Edt_DataInicio->setGeometry(kControlLeft, top(95), 122, 21);
    Edt_DataFim = new karve::ui::DateEdit(area);
    Edt_DataFim->setObjectName(QStringLiteral("Edt_DataFim"));
    Edt_DataFim->setGeometry(kControlLeft + 130, top(95), 122, 21);

    rotulo(area, QStringLiteral("Período Relativo a"), top(117));
    // Fills m_tipoData; the button ids 'B', 'E', 'V' and 'C' are what tipoData() returns and what
    // parametros() passes as dateRule.
    cxRadioGroup1 = grupoRadio(area, QStringLiteral("cxRadioGroup1"), m_tipoData,
                               {{IncomeStatementHeaderTexts::dateRuleCaption('B'), 'B'},
                                {IncomeStatementHeaderTexts::dateRuleCaption('E'), 'E'},
                                {IncomeStatementHeaderTexts::dateRuleCaption('V'), 'V'},
                                {IncomeStatementHeaderTexts::dateRuleCaption('C'), 'C'}},
                               top(117), 320);
    auto* resumo = new QLabel(QStringLiteral("(para Resumo das Despesas)"), area);
    // At the row's right end, right-aligned, so the whole text shows.
    resumo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Starts where the 320-pixel radio row ends and runs to 4 pixels short of the window edge: 643
    // - 4 - 488 = 151 pixels.
    resumo->setGeometry(kControlLeft + 320, top(117), 643 - 4 - (kControlLeft + 320), 21);

    rotulo(area, QStringLiteral("Data Base"), top(136));
    Edt_DataBase = new karve::ui::DateEdit(area);
    Edt_DataBase->setObjectName(QStringLiteral("Edt_DataBase"));
    Edt_DataBase->setGeometry(kControlLeft, top(136), 122, 21);

    const QString consulta = QStringLiteral("Consulta ...");
    rotulo(area, QStringLiteral("Conta Contábil"), top(160));
    Edt_ContaContabil = editCodigo(area, QStringLiteral("Edt_ContaContabil"), top(160));
    // At x 250 the button sits 2 pixels after the 80-pixel code edit that starts at 168.
    Btn_PesquisaEmpenho =
        botaoPesquisa(area, QStringLiteral("Btn_PesquisaEmpenho"), consulta, 250, top(160));
    lbNomeEmpenho =
        rotuloNome(area, QStringLiteral("lbNomeEmpenho"), QStringLiteral("<Todas>"), 276, top(160));

    rotulo(area, QStringLiteral("Almoxarifado Estoque"), top(184));
    MAlmoxarifado = memo(area, QStringLiteral("MAlmoxarifado"), top(184), 63);
    Btn_PesquisaAlmoxarifado =
        botaoPesquisa(area, QStringLiteral("Btn_PesquisaAlmoxarifado"), consulta, 250, top(184));

    rotulo(area, QStringLiteral("Categoria Compra"), top(251));
    MCategoriaCompra = memo(area, QStringLiteral("MCategoriaCompra"), top(251), 62);
    Btn_CategoriaCompra =
        botaoPesquisa(area, QStringLiteral("Btn_CategoriaCompra"), consulta, 250, top(251));

    rotulo(area, QStringLiteral("Listar Somente Grupos do Tipo"), top(317));
    RdG_GrupoTipo = grupoRadio(area, QStringLiteral("RdG_GrupoTipo"), m_grupoTipo,
                               {{IncomeStatementHeaderTexts::groupTypeCaption('P'), 'P'},
                                {IncomeStatementHeaderTexts::groupTypeCaption('M'), 'M'},
                                {IncomeStatementHeaderTexts::groupTypeCaption('T'), 'T'}},
                               top(317), 360);

    rotulo(area, QStringLiteral("Família"), top(339));
    Edt_Familia = editCodigo(area, QStringLiteral("Edt_Familia"), top(339));
    Btn_PesquisaFamilia =
        botaoPesquisa(area, QStringLiteral("Btn_PesquisaFamilia"), QString(), 250, top(339));
    Label11 = rotuloNome(area, QStringLiteral("Label11"), QStringLiteral("<Todas>"), 276, top(339));

    rotulo(area, QStringLiteral("Grupo"), top(363));
    Edt_Grupo = editCodigo(area, QStringLiteral("Edt_Grupo"), top(363));
    Btn_PesquisaGrupo =
        botaoPesquisa(area, QStringLiteral("Btn_PesquisaGrupo"), QString(), 250, top(363));
    Label8 = rotuloNome(area, QStringLiteral("Label8"), QStringLiteral("<Todos>"), 276, top(363));

    rotulo(area, QStringLiteral("Desconsidera Contas"), top(387));
    MDesconsideraContas = memo(area, QStringLiteral("MDesconsideraContas"), top(387), 70);
    Btn_PesquisaDesconsiderarConta = botaoPesquisa(
        area, QStringLiteral("Btn_PesquisaDesconsiderarConta"), consulta, 250, top(387));

    rotulo(area, QStringLiteral("Desconsiderar Grupos"), top(460));
    MDesconsideraGrupo = memo(area, QStringLiteral("MDesconsideraGrupo"), top(460), 70);
    Btn_PesquisaDesconsiderarGrupo = botaoPesquisa(
        area, QStringLiteral("Btn_PesquisaDesconsiderarGrupo"), consulta, 250, top(460));

    ChkBxMovimentacaoBancaria =
        new QCheckBox(QStringLiteral("Imprime Movimentação Bancária"), area);
    ChkBxMovimentacaoBancaria->setObjectName(QStringLiteral("ChkBxMovimentacaoBancaria"));
    ChkBxMovimentacaoBancaria->setGeometry(kControlLeft, top(537), 300, 17);
    ChkBxQuebrarObjetoCusto = new QCheckBox(QStringLiteral("Quebrar por Objeto de Custo"), area);
    ChkBxQuebrarObjetoCusto->setObjectName(QStringLiteral("ChkBxQuebrarObjetoCusto"));
    ChkBxQuebrarObjetoCusto->setGeometry(kControlLeft, top(554), 300, 17);

    // Defaults to date rule 'V' and group type 'P'. The group controls remain disabled until
    // Edt_FamiliaExit accepts a family and calls habilitarGrupo(true).
    setTipoData('V');
    setGrupoTipo('P');
    Edt_Grupo->setEnabled(false);
    habilitarGrupo(false);

    // Every item of a radio group stands in the tab order; only the chosen
    // one takes the focus from Tab.
    QList<QWidget*> ordem{cbxEmpresaLocal, cbxEmpresa, Edt_DataInicio, Edt_DataFim};
    // Every radio item is added, but the focus policy set in grupoRadio decides which one Tab
    // actually stops at.
    for (QAbstractButton* b : m_tipoData->buttons())
        ordem << b;
    ordem << Edt_DataBase << Edt_ContaContabil << MAlmoxarifado << MCategoriaCompra;
    for (QAbstractButton* b : m_grupoTipo->buttons())
        ordem << b;
    ordem << Edt_Familia << Edt_Grupo << MDesconsideraContas << MDesconsideraGrupo
          << ChkBxMovimentacaoBancaria << ChkBxQuebrarObjetoCusto;
    // Chains consecutive pairs into a single Tab order; criarComparativo later appends
    // cbxComparativo after the last checkbox.
    for (qsizetype i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

    // Both leaving the company combo and closing its list reload the warehouse memo. The close-up
    // arrives from the combo's own event, so it runs under the module's guard.
    ControlEvents::of(cbxEmpresa).onExit = [this](QObject* s) { cbxEmpresaExit(s); };
    connect(cbxEmpresa, &karve::ui::LookupComboBox::closedUp, this, [this] {
        karve::ui::ModuleApplication::instance().guard(cbxEmpresa,
                                                       [this] { cbxEmpresaCloseUp(cbxEmpresa); });
    });
    // The exit handlers validate the typed code and fill its name label; the key handlers forward
    // F3 to the matching search button.
    ControlEvents::of(Edt_ContaContabil).onExit = [this](QObject* s) { Edt_ContaContabilExit(s); };
    ControlEvents::of(Edt_Familia).onExit = [this](QObject* s) { Edt_FamiliaExit(s); };
    ControlEvents::of(Edt_Grupo).onExit = [this](QObject* s) { Edt_GrupoExit(s); };
    ControlEvents::of(Edt_ContaContabil).onKeyDown =
        [this](QObject* s, int& k, Qt::KeyboardModifiers m) { Edt_ContaContabilKeyDown(s, k, m); };
    ControlEvents::of(Edt_Familia).onKeyDown = [this](QObject* s, int& k, Qt::KeyboardModifiers m) {
        Edt_FamiliaKeyDown(s, k, m);
    };
    ControlEvents::of(Edt_Grupo).onKeyDown = [this](QObject* s, int& k, Qt::KeyboardModifiers m) {
        Edt_GrupoKeyDown(s, k, m);
    };
    // F3 in a list memo opens its search, as in the code edits; the buttons
    // stay out of the Tab order, for the mouse.
    const std::pair<QPlainTextEdit*, QToolButton*> memos[] = {
        {MAlmoxarifado, Btn_PesquisaAlmoxarifado},
        {MCategoriaCompra, Btn_CategoriaCompra},
        {MDesconsideraContas, Btn_PesquisaDesconsiderarConta},
        {MDesconsideraGrupo, Btn_PesquisaDesconsiderarGrupo},
    };
    for (const auto& [memo, botao] : memos)
        ControlEvents::of(memo).onKeyDown = [botao](QObject*, int& k, Qt::KeyboardModifiers) {
            if (k == Qt::Key_F3 && botao->isEnabled())
                botao->click();
        };
    const QList<std::pair<QToolButton*, void (TF_RDemonstrativoResultadoExercicio::*)(QObject*)>>
        botoes{
            {Btn_PesquisaEmpenho, &TF_RDemonstrativoResultadoExercicio::Btn_PesquisaEmpenhoClick},
            {Btn_PesquisaFamilia, &TF_RDemonstrativoResultadoExercicio::Btn_PesquisaFamiliaClick},
            {Btn_PesquisaGrupo, &TF_RDemonstrativoResultadoExercicio::Btn_PesquisaGrupoClick},
            {Btn_PesquisaAlmoxarifado,
             &TF_RDemonstrativoResultadoExercicio::Btn_PesquisaAlmoxarifadoClick},
            {Btn_CategoriaCompra, &TF_RDemonstrativoResultadoExercicio::Btn_CategoriaCompraClick},
            {Btn_PesquisaDesconsiderarConta,
             &TF_RDemonstrativoResultadoExercicio::Btn_PesquisaDesconsiderarContaClick},
            {Btn_PesquisaDesconsiderarGrupo,
             &TF_RDemonstrativoResultadoExercicio::Btn_PesquisaDesconsiderarGrupoClick},
        };
    // Each onClick calls the member function from the table with the clicked button as sender.
    for (const auto& [botao, handler] : botoes)
        ControlEvents::of(botao).onClick = [this, handler](QObject* s) { (this->*handler)(s); };
}

char TF_RDemonstrativoResultadoExercicio::tipoData() const {
    // The constructor checks a button and the group is exclusive, so checkedId holds one of the
    // item characters from then on.
    return static_cast<char>(m_tipoData->checkedId());
}

void TF_RDemonstrativoResultadoExercicio::setTipoData(char value) {
    // An unknown letter finds no button and leaves the current choice unchanged; the same holds
    // for setGrupoTipo.
    if (auto* b = m_tipoData->button(value))
        b->setChecked(true);
}

char TF_RDemonstrativoResultadoExercicio::grupoTipo() const {
    return static_cast<char>(m_grupoTipo->checkedId());
}

void TF_RDemonstrativoResultadoExercicio::setGrupoTipo(char value) {
    if (auto* b = m_grupoTipo->button(value))
        b->setChecked(true);
}

void TF_RDemonstrativoResultadoExercicio::habilitarGrupo(bool enabled) {
    // The group search, the excluded-groups memo and its button all follow Edt_Grupo's state, so
    // excluded groups can be picked only once a group may be chosen.
    Edt_Grupo->setEnabled(enabled);
    Btn_PesquisaGrupo->setEnabled(Edt_Grupo->isEnabled());
    MDesconsideraGrupo->setEnabled(Edt_Grupo->isEnabled());
    Btn_PesquisaDesconsiderarGrupo->setEnabled(Edt_Grupo->isEnabled());
}

qint64 TF_RDemonstrativoResultadoExercicio::empresaSelecionada() const {
    // The account checks read the company row the combo positioned.
    if (!Q_Empresa->active() || Q_Empresa->isEmpty())
        return 0;
    return Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA"))->asInteger();
}

void TF_RDemonstrativoResultadoExercicio::FormShow(QObject* sender) {
    TF_Print_Form5::FormShow(sender);
    // Resets all three dates to today on each show. Q_Empresa is reopened before the combo selects
    // the current company, and the warehouses load last because they read cbxEmpresa's key.
    const double hoje = karve::DateTimeValue::today();
    Edt_DataInicio->setValue(hoje);
    Edt_DataFim->setValue(hoje);
    Edt_DataBase->setValue(hoje);
    Q_Empresa->close();
    Q_Empresa->open();
    cbxEmpresa->setKeyValue(ServerHelpers::EmpresaAtual());
    habilitarGrupo(false);
    Q_EmpresaLocal->close();
    Q_EmpresaLocal->open();
    cbxEmpresaLocal->setKeyValue(QVariant(0));
    CarregarAlmoxarifados();
}

void TF_RDemonstrativoResultadoExercicio::CarregarAlmoxarifados() {
    // The clearing of list 1 and the inserts below are committed together at the end.
    karve::db::WriteBatch lote;
    // List 1 and the memo are both replaced with every active, permitted warehouse of the chosen
    // company, or of all companies when the key is 0. Any warehouse list edited by hand is lost
    // each time the company combo is left or closed.
    ServerHelpers::LimpaClausulaIn(1);
    MAlmoxarifado->clear();
    auto q = novaConsulta(
        QStringLiteral("SELECT CODIGO_ALMOXARIFADO, NOME FROM KARVE_MAT.ALMOXARIFADO "
                       "WHERE KARVE.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 AND ATIVO = 1 "
                       "AND (CODIGO_EMPRESA = :CODIGO_EMPRESA OR :CODIGO_EMPRESA = 0) "
                       "ORDER BY CODIGO_ALMOXARIFADO"));
    q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(cbxEmpresa->keyValue().toDouble());
    q->open();
    QStringList codigos;
    for (q->first(); !q->eof(); q->next()) {
        const double codigo = q->fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO"))->asFloat();
        codigos << inteiro(codigo);
        ServerHelpers::InsereClausulaIn(1, QVariant(codigo));
    }
    lote.commit();
    MAlmoxarifado->setPlainText(codigos.join(QLatin1Char('\n')));
}

void TF_RDemonstrativoResultadoExercicio::cbxEmpresaCloseUp(QObject*) {
    CarregarAlmoxarifados();
}

void TF_RDemonstrativoResultadoExercicio::cbxEmpresaExit(QObject*) {
    CarregarAlmoxarifados();
}

// An account of 0 means no account filter. Otherwise the account must exist for the company or the
// company it is a branch of, be active, and have no child accounts; these are checked in that
// order.
void TF_RDemonstrativoResultadoExercicio::Edt_ContaContabilExit(QObject*) {
    if (Edt_ContaContabil->value() == 0) {
        lbNomeEmpenho->setText(QStringLiteral("<Todas>"));
        return;
    }
    auto q = novaConsulta(
        QStringLiteral("SELECT CONTA, CLASSIFICACAO, DESCRICAO, ATIVA, "
                       "KARVE_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CODIGO_CONTA_CONTABIL) "
                       "POSSUI_FILHOS FROM KARVE_FIS.CONTA_CONTABIL WHERE ") +
        kContasDaEmpresa.arg(QStringLiteral(":CODIGO_EMPRESA")) +
        QStringLiteral(" AND CONTA = :CONTA"));
    // The company comes from Q_Empresa's current row through empresaSelecionada, not directly from
    // the combo's key.
    q->paramByName(QStringLiteral("CODIGO_EMPRESA"))
        .setAsFloat(static_cast<double>(empresaSelecionada()));
    q->paramByName(QStringLiteral("CONTA")).setAsFloat(Edt_ContaContabil->value());
    q->open();
    QString problema;
    if (q->isEmpty())
        problema = QStringLiteral("Conta Contábil inexistente!");
    else if (q->fieldByName(QStringLiteral("ATIVA"))->asInteger() == 0)
        problema = QStringLiteral("Conta Contábil Inativa!");
    else if (q->fieldByName(QStringLiteral("POSSUI_FILHOS"))->asInteger() == 1)
        problema = QStringLiteral("Conta Contábil não é do tipo analítica!");
    if (!problema.isEmpty()) {
        MessageService::warning(problema);
        lbNomeEmpenho->clear();
        setActiveControl(Edt_ContaContabil);
        // karve::Abort() stops the handler here, so a caller such as B_VisualizaClick goes no
        // further with an invalid account.
        karve::Abort();
    }
    const QString descricao = q->fieldByName(QStringLiteral("DESCRICAO"))->asString();
    // The excluded-accounts search leaves out the chosen account, so a change of account drops
    // list 2 and its memo. The first accepted account always differs from "<Todas>", so it empties
    // them too.
    if (lbNomeEmpenho->text() != descricao) {
        ServerHelpers::LimpaClausulaIn(2);
        MDesconsideraContas->clear();
    }
    lbNomeEmpenho->setText(descricao);
}

void TF_RDemonstrativoResultadoExercicio::Edt_FamiliaExit(QObject* sender) {
    if (Edt_Familia->value() == 0) {
        Label11->setText(QStringLiteral("<Todas>"));
        Edt_Grupo->clear();
        Edt_GrupoExit(sender);
        MDesconsideraGrupo->clear();
        habilitarGrupo(false);
        return;
    }
    auto q = novaConsulta(QStringLiteral("SELECT CODIGO_FAMILIA, NOME FROM KARVE_MAT.FAMILIA "
                                         "WHERE CODIGO_FAMILIA = :CODIGO_FAMILIA"));
    q->paramByName(QStringLiteral("CODIGO_FAMILIA")).setAsFloat(Edt_Familia->value());
    q->open();
    // An unknown family only warns and moves the focus; unlike the account and group checks, it
    // does not call Abort.
    if (q->isEmpty()) {
        MessageService::warning(QStringLiteral("Família inválida ou não cadastrada!"));
        Label11->clear();
        setActiveControl(Edt_Familia);
        return;
    }
    habilitarGrupo(true);
    const QString nome = q->fieldByName(QStringLiteral("NOME"))->asString();
    if (Label11->text() != nome) {
        Edt_Grupo->clear();
        Edt_GrupoExit(sender);
        setActiveControl(Edt_Grupo);
    }
    Label11->setText(nome);
}

void TF_RDemonstrativoResultadoExercicio::Edt_GrupoExit(QObject*) {
    if (Edt_Grupo->value() == 0) {
        Label8->setText(QStringLiteral("<Todos>"));
        return;
    }
    // A family parameter of 0 matches a group of any family.
    auto q = novaConsulta(
        QStringLiteral("SELECT CODIGO_GRUPO, NOME, CODIGO_FAMILIA, ATIVO FROM KARVE_MAT.GRUPO "
                       "WHERE (CODIGO_FAMILIA = :CODIGO_FAMILIA OR :CODIGO_FAMILIA = 0) "
                       "AND CODIGO_GRUPO = :CODIGO_GRUPO"));
    q->paramByName(QStringLiteral("CODIGO_FAMILIA")).setAsFloat(Edt_Familia->value());
    q->paramByName(QStringLiteral("CODIGO_GRUPO")).setAsFloat(Edt_Grupo->value());
    q->open();
    if (q->isEmpty()) {
        // The label keeps the last accepted group's name.
        MessageService::warning(QStringLiteral("Grupo inválido ou não cadastrado!"));
        setActiveControl(Edt_Grupo);
        return;
    }
    // An inactive group aborts, while an unknown one above only warns; in both cases the focus
    // returns to the edit.
    if (q->fieldByName(QStringLiteral("ATIVO"))->asInteger() != 1) {
        MessageService::error(QStringLiteral("Atenção! Grupo Informado não está ativo!"));
        Label8->clear();
        setActiveControl(Edt_Grupo);
        karve::Abort();
    }
    const QString nome = q->fieldByName(QStringLiteral("NOME"))->asString();
    // A new group drops list 3 and its memo, whose search leaves out the chosen group.
    if (Label8->text() != nome) {
        ServerHelpers::LimpaClausulaIn(3);
        MDesconsideraGrupo->clear();
    }
    Label8->setText(nome);
}

void TF_RDemonstrativoResultadoExercicio::Edt_ContaContabilKeyDown(QObject*, int& key,
                                                                   Qt::KeyboardModifiers) {
    // click() on a disabled button does nothing, so the family and group handlers below need no
    // enabled check of their own.
    if (key == Qt::Key_F3 && Btn_PesquisaEmpenho->isEnabled())
        Btn_PesquisaEmpenho->click();
}

void TF_RDemonstrativoResultadoExercicio::Edt_FamiliaKeyDown(QObject*, int& key,
                                                             Qt::KeyboardModifiers) {
    if (key == Qt::Key_F3)
        Btn_PesquisaFamilia->click();
}

void TF_RDemonstrativoResultadoExercicio::Edt_GrupoKeyDown(QObject*, int& key,
                                                           Qt::KeyboardModifiers) {
    if (key == Qt::Key_F3)
        Btn_PesquisaGrupo->click();
}

karve::search::TF_PesquisaGlobal5* TF_RDemonstrativoResultadoExercicio::pesquisaGlobal5() {
    karve::search::TF_PesquisaGlobal5* pesquisa = nullptr;
    // A search supplied by the host comes first. Otherwise the window creates its own on first
    // use, owned by the window and reused on later calls.
    if (pesquisaGlobal5Provider)
        pesquisa = pesquisaGlobal5Provider();
    if (!pesquisa) {
        if (!m_pesquisaPropria) {
            m_pesquisaPropria = new karve::search::TF_PesquisaGlobal5(this);
            m_pesquisaPropria->setObjectName(QStringLiteral("F_PesquisaGlobal5"));
        }
        pesquisa = m_pesquisaPropria;
    }
    // The host's shared search has no owner to be placed over: it would open
    // at the screen's corner, far from the edit it fills.
    pesquisa->move(frameGeometry().center() - pesquisa->frameGeometry().center() + pesquisa->pos());
    return pesquisa;
}

// Lists only active accounts without children for the selected company or the company it is a
// branch of, the same rules Edt_ContaContabilExit enforces.
QString TF_RDemonstrativoResultadoExercicio::sqlPesquisaEmpenho() const {
    return QStringLiteral("SELECT CONTA \"Conta\", CLASSIFICACAO \"Classificação\", DESCRICAO "
                          "\"Descrição\" FROM KARVE_FIS.CONTA_CONTABIL WHERE "
                          "KARVE_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CODIGO_CONTA_CONTABIL) = 0 "
                          "AND ATIVA = 1 AND ") +
           kContasDaEmpresa.arg(QString::number(empresaSelecionada())) +
           QStringLiteral(" ORDER BY CLASSIFICACAO");
}

// Families are filtered by the chosen group type; a row with code 0, "<Todas>", is added and sorts
// first by code.
QString TF_RDemonstrativoResultadoExercicio::sqlPesquisaFamilia() const {
    return QStringLiteral("SELECT CODIGO_FAMILIA \"Código\", NOME \"Descrição\" FROM ("
                          "SELECT F.CODIGO_FAMILIA, F.NOME FROM KARVE_MAT.FAMILIA F WHERE ") +
           condicaoTipoGrupo(grupoTipo(), QStringLiteral("F.CODIGO_FAMILIA"), QString()) +
           QStringLiteral(" UNION ALL SELECT 0, '<Todas>' FROM DUAL) ORDER BY CODIGO_FAMILIA");
}

QString TF_RDemonstrativoResultadoExercicio::sqlPesquisaGrupo() const {
    QString sql = QStringLiteral("SELECT CODIGO_GRUPO \"Código\", NOME \"Descrição\" FROM ("
                                 "SELECT G.CODIGO_GRUPO, G.NOME, F.CODIGO_FAMILIA, 0 ORDEM "
                                 "FROM KARVE_MAT.GRUPO G LEFT JOIN KARVE_MAT.FAMILIA F "
                                 "ON F.CODIGO_FAMILIA = G.CODIGO_FAMILIA WHERE G.ATIVO = 1 AND ") +
                  condicaoTipoGrupo(grupoTipo(), QStringLiteral("G.CODIGO_FAMILIA"),
                                    QStringLiteral("G.CODIGO_GRUPO"));
    if (Edt_Familia->value() != 0)
        sql += QStringLiteral(" AND G.CODIGO_FAMILIA = %1").arg(inteiro(Edt_Familia->value()));
    sql += QStringLiteral(" UNION ALL SELECT 0, '<Todos>', NULL, 1 FROM DUAL) "
                          "ORDER BY ORDEM, CODIGO_FAMILIA, CODIGO_GRUPO");
    return sql;
}

QString TF_RDemonstrativoResultadoExercicio::sqlPesquisaAlmoxarifado() const {
    // Leaves out warehouses already in list 1. pesquisaMultipla rewrites that list from the memo
    // first, so the search offers only the warehouses the memo lacks.
    QString sql = QStringLiteral(
        "SELECT CODIGO_ALMOXARIFADO \"Código\", NOME \"Descrição\" FROM KARVE_MAT.ALMOXARIFADO "
        "WHERE KARVE.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 AND ATIVO = 1 "
        "AND CODIGO_ALMOXARIFADO NOT IN (SELECT NUMERO FROM KARVE.CLAUSULA_IN WHERE CHAVE = 1 "
        "AND NUMERO IS NOT NULL)");
    // A company key of 0 adds no company filter.
    const qint64 empresa = static_cast<qint64>(cbxEmpresa->keyValue().toDouble());
    if (empresa != 0)
        sql += QStringLiteral(" AND CODIGO_EMPRESA = %1").arg(empresa);
    return sql + QStringLiteral(" ORDER BY CODIGO_ALMOXARIFADO");
}

QString TF_RDemonstrativoResultadoExercicio::sqlCategoriaCompra() const {
    return QStringLiteral(
        "SELECT SEQUENCIAL_CATEGORIA_ENTRADA \"Código\", DESCRICAO \"Descrição\" FROM "
        "KARVE_MAT.CATEGORIA_NOTA_ENTRADA WHERE ATIVA = 1 AND SEQUENCIAL_CATEGORIA_ENTRADA NOT IN "
        "(SELECT NUMERO FROM KARVE.CLAUSULA_IN WHERE CHAVE = 4 AND NUMERO IS NOT NULL) "
        "ORDER BY SEQUENCIAL_CATEGORIA_ENTRADA");
}

QString TF_RDemonstrativoResultadoExercicio::sqlPesquisaDesconsiderarConta() const {
    // Leaves out the chosen account and the accounts already in list 2.
    return QStringLiteral("SELECT CONTA \"Conta\", CLASSIFICACAO \"Classificação\", DESCRICAO "
                          "\"Descrição\" FROM KARVE_FIS.CONTA_CONTABIL WHERE "
                          "KARVE_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CODIGO_CONTA_CONTABIL) = 0 "
                          "AND ATIVA = 1 AND ") +
           kContasDaEmpresa.arg(QString::number(empresaSelecionada())) +
           QStringLiteral(" AND CONTA <> %1 AND CONTA NOT IN (SELECT NUMERO FROM "
                          "KARVE.CLAUSULA_IN WHERE CHAVE = 2 AND NUMERO IS NOT NULL) "
                          "ORDER BY CLASSIFICACAO")
               .arg(inteiro(Edt_ContaContabil->value()));
}

QString TF_RDemonstrativoResultadoExercicio::sqlPesquisaDesconsiderarGrupo() const {
    // Leaves out the chosen group and the groups already in list 3, limited to the chosen family
    // when there is one.
    QString sql = QStringLiteral("SELECT CODIGO_GRUPO \"Código\", NOME \"Descrição\" FROM ("
                                 "SELECT G.CODIGO_GRUPO, G.NOME, F.CODIGO_FAMILIA "
                                 "FROM KARVE_MAT.GRUPO G LEFT JOIN KARVE_MAT.FAMILIA F "
                                 "ON F.CODIGO_FAMILIA = G.CODIGO_FAMILIA WHERE G.ATIVO = 1 "
                                 "AND G.CODIGO_GRUPO <> %1 AND G.CODIGO_GRUPO NOT IN (SELECT "
                                 "NUMERO FROM KARVE.CLAUSULA_IN WHERE CHAVE = 3 AND NUMERO IS "
                                 "NOT NULL)")
                      .arg(inteiro(Edt_Grupo->value()));
    if (Edt_Familia->value() != 0)
        sql += QStringLiteral(" AND G.CODIGO_FAMILIA = %1").arg(inteiro(Edt_Familia->value()));
    return sql + QStringLiteral(") ORDER BY CODIGO_FAMILIA, CODIGO_GRUPO");
}

void TF_RDemonstrativoResultadoExercicio::Btn_PesquisaEmpenhoClick(QObject*) {
    // The edit takes the focus first, so it holds the focus once the search closes. A null or
    // invalid result means nothing was picked.
    setActiveControl(Edt_ContaContabil);
    const QVariant v = pesquisaGlobal5()->Open(
        sqlPesquisaEmpenho(), 1, 1, 1, karve::search::pgWordSearch, QStringLiteral("Conta"));
    if (v.isNull() || !v.isValid())
        return;
    Edt_ContaContabil->setValue(v.toDouble());
    // Runs the exit check with the button as sender, validating the picked code and filling its
    // label; picking the "<Todas>" row gives 0 and resets the label.
    Edt_ContaContabilExit(Btn_PesquisaEmpenho);
}

void TF_RDemonstrativoResultadoExercicio::Btn_PesquisaFamiliaClick(QObject*) {
    setActiveControl(Edt_Familia);
    const QVariant v = pesquisaGlobal5()->Open(
        sqlPesquisaFamilia(), 1, 2, 1, karve::search::pgWordSearch, QStringLiteral("Código"));
    if (v.isNull() || !v.isValid())
        return;
    Edt_Familia->setValue(v.toDouble());
    Edt_FamiliaExit(Btn_PesquisaFamilia);
}

void TF_RDemonstrativoResultadoExercicio::Btn_PesquisaGrupoClick(QObject*) {
    const QVariant v = pesquisaGlobal5()->Open(
        sqlPesquisaGrupo(), 1, 2, 1, karve::search::pgWordSearch, QStringLiteral("Código"));
    if (v.isNull() || !v.isValid())
        return;
    Edt_Grupo->setValue(v.toDouble());
    // The focus moves only after a pick; cancelling the group search leaves it where it was.
    setActiveControl(Edt_Grupo);
    Edt_GrupoExit(Btn_PesquisaGrupo);
}

// Clears list chave and inserts each non-empty line as an integer, duplicates included, e.g. "5",
// "5" inserts 5 twice.
void TF_RDemonstrativoResultadoExercicio::regravarLista(int chave, QPlainTextEdit* memo,
                                                        bool ignorarBrancos) {
    ServerHelpers::LimpaClausulaIn(chave);
    for (const QString& line : linhas(memo)) {
        // With ignorarBrancos unset, only truly empty lines are skipped, so a line of spaces
        // reaches linhaInteira.
        if (line.isEmpty() || (ignorarBrancos && line.trimmed().isEmpty()))
            continue;
        ServerHelpers::InsereClausulaIn(chave, QVariant(linhaInteira(line)));
    }
}

void TF_RDemonstrativoResultadoExercicio::pesquisaMultipla(int chave, QPlainTextEdit* memo,
                                                           bool ignorarBrancos, const QString& sql,
                                                           int defaultOperator) {
    // The lines are checked before list chave is rewritten, so a bad line aborts with the server
    // list untouched. The rewrite lets the search's NOT IN clause see exactly the memo's codes.
    verificarLinhas(memo, ignorarBrancos);
    regravarLista(chave, memo, ignorarBrancos);
    setActiveControl(memo);
    // Said only when the memo lists some: without any warehouse at all the
    // dialog still opens, empty, as it always did.
    if (chave == 1 && !memo->toPlainText().trimmed().isEmpty() && nadaParaEscolher(sql)) {
        MessageService::information(mensagem(QStringLiteral("almoxarifadosListados")));
        return;
    }
    // One dialog per search, released on every path.
    // Over this window, so it stays in front of it and never counts as a window of its own.
    auto* dialogo = new karve::search::TF_PesquisaMultiplaSelecao5(this);
    dialogo->setObjectName(QStringLiteral("F_PesquisaMultiplaSelecao5"));
    // The release guard below frees the dialog on every path out of this method, including a
    // thrown error.
    karve::search::F_PesquisaMultiplaSelecao5 = dialogo;
    struct Liberar {
        karve::search::TF_PesquisaMultiplaSelecao5* d;
        ~Liberar() { d->release(); }
    } liberar{dialogo};
    // An optional hook receives the dialog before it opens.
    if (aoAbrirMultiplaSelecao)
        aoAbrirMultiplaSelecao(dialogo);
    // A null list means the search was cancelled; otherwise each chosen text is appended to the
    // memo as a new line.
    const std::unique_ptr<QStringList> escolhidos = dialogo->Open(
        sql, 1, 1, defaultOperator, karve::search::pgWordSearchMultiplaSelecao, QString());
    if (!escolhidos)
        return;
    for (const QString& texto : *escolhidos)
        memo->appendPlainText(texto);
}

bool TF_RDemonstrativoResultadoExercicio::nadaParaEscolher(const QString& sql) {
    karve::db::Query q;
    q.setSqlText(sql);
    q.open();
    // Returns true when the search query yields no rows, i.e. when there is nothing left to offer.
    return q.isEmpty();
}

void TF_RDemonstrativoResultadoExercicio::Btn_PesquisaAlmoxarifadoClick(QObject*) {
    // Only the warehouse memo skips lines holding just blanks here; the other three lists pass
    // false.
    pesquisaMultipla(1, MAlmoxarifado, true, sqlPesquisaAlmoxarifado(), 1);
}

void TF_RDemonstrativoResultadoExercicio::Btn_CategoriaCompraClick(QObject*) {
    pesquisaMultipla(4, MCategoriaCompra, false, sqlCategoriaCompra(), 3);
}

void TF_RDemonstrativoResultadoExercicio::Btn_PesquisaDesconsiderarContaClick(QObject*) {
    pesquisaMultipla(2, MDesconsideraContas, false, sqlPesquisaDesconsiderarConta(), 3);
}

void TF_RDemonstrativoResultadoExercicio::Btn_PesquisaDesconsiderarGrupoClick(QObject*) {
    pesquisaMultipla(3, MDesconsideraGrupo, false, sqlPesquisaDesconsiderarGrupo(), 3);
}

void TF_RDemonstrativoResultadoExercicio::gravarLista(QPlainTextEdit* memo, QString& campo) {
    // The header shows the codes as the value lists hold them: each once,
    // without the blanks typed around it.
    campo.clear();
    QList<int> codigos;
    for (const QString& line : linhas(memo)) {
        if (line.isEmpty())
            continue;
        const int codigo = linhaInteira(line);
        if (codigos.contains(codigo))
            continue;
        codigos << codigo;
        campo += QString::number(codigo) + QLatin1Char(',');
    }
}

IncomeStatementParameters TF_RDemonstrativoResultadoExercicio::parametros() const {
    IncomeStatementParameters p;
    // Codes are taken from the edits and combos as they are now. Memo lines are read with only
    // empty lines skipped and duplicates kept; a bad line throws through linhaInteira, which is
    // why B_VisualizaClick checks the lines first.
    p.company = cbxEmpresa->keyValue().toDouble();
    p.branch = cbxEmpresaLocal->keyValue().toDouble();
    p.from = Edt_DataInicio->value();
    p.to = Edt_DataFim->value();
    p.baseDate = Edt_DataBase->value();
    p.dateRule = tipoData();
    p.account = Edt_ContaContabil->value();
    p.groupType = grupoTipo();
    p.family = Edt_Familia->value();
    p.group = Edt_Grupo->value();
    p.bankMovements = ChkBxMovimentacaoBancaria->isChecked();
    p.costObjects = ChkBxQuebrarObjetoCusto->isChecked();
    const std::pair<QPlainTextEdit*, QList<qint64>*> listas[] = {
        {MAlmoxarifado, &p.warehouses},
        {MDesconsideraContas, &p.excludedAccounts},
        {MDesconsideraGrupo, &p.excludedGroups},
        {MCategoriaCompra, &p.categories},
    };
    for (const auto& [memo, lista] : listas)
        for (const QString& line : linhas(memo))
            if (!line.isEmpty())
                lista->append(linhaInteira(line));
    return p;
}

IncomeStatementHeader TF_RDemonstrativoResultadoExercicio::cabecalho() const {
    // A company name is read from the query's current row, or left empty while the query is closed
    // or has no rows.
    auto razao = [](Query* q) {
        return q->active() && !q->isEmpty()
                   ? q->fieldByName(QStringLiteral("RAZAO_SOCIAL"))->asString()
                   : QString();
    };
    IncomeStatementHeaderTexts::Source s;
    s.empresaLocal = razao(Q_EmpresaLocal);
    s.empresa = razao(Q_Empresa);
    s.dataInicio = Edt_DataInicio->text();
    s.dataFim = Edt_DataFim->text();
    if (auto* b = m_tipoData->checkedButton())
        s.relativo = b->text();
    s.dataBase = Edt_DataBase->text();
    s.conta = Edt_ContaContabil->text();
    s.nomeConta = lbNomeEmpenho->text();
    // The four list texts are the ones the last Visualize click built, not the memos' current
    // contents.
    s.almoxarifado = Almoxarifado;
    s.categoriaCompra = CategoriaCompra;
    if (auto* b = m_grupoTipo->checkedButton())
        s.tipoGrupo = b->text();
    s.familia = Edt_Familia->text();
    s.nomeFamilia = Label11->text();
    s.grupo = Edt_Grupo->text();
    s.nomeGrupo = Label8->text();
    s.desconsiderarContas = DesconsideraContas;
    s.desconsiderarGrupos = DesconsideraGrupo;
    s.nomeUsuario = ServerHelpers::UsuarioBanco();
    return IncomeStatementHeaderTexts::compose(s);
}

QString TF_RDemonstrativoResultadoExercicio::mensagem(const QString& chave) const {
    // Looks the text up in the window translator's current language.
    return siLang_F_Print_Form5->text(chave, siLang_F_Print_Form5->language());
}

void TF_RDemonstrativoResultadoExercicio::recusar(const QString& texto, QWidget* controle) {
    MessageService::warning(texto);
    setActiveControl(controle);
    // Warns and focuses the control first, then aborts, so the caller stops with the offending
    // field selected.
    karve::Abort();
}

void TF_RDemonstrativoResultadoExercicio::verificarData(karve::ui::DateEdit* edit,
                                                        const QString& campo) {
    if (!edit->isValidDate())
        recusar(mensagem(QStringLiteral("dataInvalida")).arg(campo, edit->text()), edit);
}

void TF_RDemonstrativoResultadoExercicio::verificarColunas() {
    // Counts the columns the chosen split makes over the period; above kMaxPeriods the run is
    // refused and the focus goes to the start date.
    const qint64 colunas = ComparativeColumnLimit::periodCount(
        {Edt_DataInicio->value(), Edt_DataFim->value()}, comparativo());
    if (colunas > ComparativeColumnLimit::kMaxPeriods)
        recusar(mensagem(QStringLiteral("comparativoGrande"))
                    .arg(ComparativeColumnLimit::kMaxPeriods)
                    .arg(colunas),
                Edt_DataInicio);
}

void TF_RDemonstrativoResultadoExercicio::verificarLinhas(QPlainTextEdit* memo,
                                                          bool ignorarBrancos) {
    // The memo's caption for the message is looked up by matching the memo pointer against this
    // table.
    const std::pair<QPlainTextEdit*, const char*> nomes[] = {
        {MAlmoxarifado, "Almoxarifado Estoque"},
        {MCategoriaCompra, "Categoria Compra"},
        {MDesconsideraContas, "Desconsidera Contas"},
        {MDesconsideraGrupo, "Desconsiderar Grupos"},
    };
    QString nome;
    for (const auto& [m, n] : nomes)
        if (m == memo)
            nome = QString::fromUtf8(n);
    const QStringList todas = linhas(memo);
    for (qsizetype i = 0; i < todas.size(); ++i) {
        const QString& line = todas.at(i);
        if (line.isEmpty() || (ignorarBrancos && line.trimmed().isEmpty()))
            continue;
        // Codes are never negative: "-3" would match nothing and still be printed.
        qint64 v = 0;
        // Accepts 0 to 2147483647 only, so "-3", "12a" and "3000000000" are all refused.
        if (karve::FormatSettings::tryStrToInt(line, &v) && v >= 0 &&
            v <= std::numeric_limits<qint32>::max())
            continue;
        MessageService::warning(mensagem(QStringLiteral("linhaInvalida")).arg(nome, line));
        setActiveControl(memo);
        // The caret on the offending line.
        QTextCursor c(memo->document()->findBlockByNumber(static_cast<int>(i)));
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        memo->setTextCursor(c);
        karve::Abort();
    }
}

void TF_RDemonstrativoResultadoExercicio::B_ImprimeClick(QObject* sender) {
    // Print takes the same path; the sender is compared with B_Imprime further on to choose the
    // printer over the preview.
    B_VisualizaClick(sender);
}

void TF_RDemonstrativoResultadoExercicio::B_VisualizaClick(QObject* sender) {
    // One run at a time: a click during a run does nothing.
    if (executando())
        return;
    TF_Print_Form5::B_VisualizaClick(sender);
    verificarData(Edt_DataInicio, QStringLiteral("Período"));
    verificarData(Edt_DataFim, QStringLiteral("Período"));
    if (!ServerHelpers::ValidaPeriodo(Edt_DataInicio, Edt_DataFim, Edt_DataInicio->value(),
                                      Edt_DataFim->value()))
        karve::Abort();
    verificarColunas();
    // Without a base date the client, supplier and expense figures would all
    // silently come out empty.
    verificarData(Edt_DataBase, QStringLiteral("Data Base"));
    if (Edt_DataBase->isEmptyDate())
        recusar(mensagem(QStringLiteral("dataBaseVazia")), Edt_DataBase);
    Edt_ContaContabilExit(this);
    Edt_FamiliaExit(this);
    Edt_GrupoExit(this);
    for (QPlainTextEdit* memo :
         {MAlmoxarifado, MDesconsideraContas, MDesconsideraGrupo, MCategoriaCompra})
        verificarLinhas(memo, false);

    // The four list strings are cleared before being rebuilt, so an abort below leaves them empty
    // or only partly filled.
    Almoxarifado.clear();
    DesconsideraContas.clear();
    DesconsideraGrupo.clear();
    CategoriaCompra.clear();
    const std::tuple<int, QPlainTextEdit*, QString*> listas[] = {
        {1, MAlmoxarifado, &Almoxarifado},
        {2, MDesconsideraContas, &DesconsideraContas},
        {3, MDesconsideraGrupo, &DesconsideraGrupo},
        {4, MCategoriaCompra, &CategoriaCompra},
    };
    {
        // One commit for all the lists; a failure still leaves the keys
        // already written, each key being rewritten as its memo is read.
        karve::db::WriteBatch lote;
        for (const auto& [chave, memo, campo] : listas) {
            regravarLista(chave, memo, false);
            gravarLista(memo, *campo);
            // The warehouse list comes first in the table and is checked as soon as it is written,
            // so an empty list aborts before lists 2 to 4 are rewritten.
            if (chave == 1 && campo->trimmed().isEmpty()) {
                MessageService::warning(
                    QStringLiteral("Atenção! O Almoxarifado deve ser informado!."));
                setActiveControl(MAlmoxarifado);
                karve::Abort();
            }
            // Drops the trailing comma: "5,12," becomes "5,12".
            if (!campo->trimmed().isEmpty())
                campo->chop(1);
        }
        lote.commit();
    }

    if (comparativo() != PeriodSplit::None) {
        executarComparativo(sender == B_Imprime);
        return;
    }
    // The report stays from run to run (its pipelines find the data's fields
    // by name), so the logo is fetched once per window.
    if (!m_dados)
        m_dados = std::make_unique<IncomeStatementData>();
    // The run's thread takes the data and hands it back with its rows kept
    // and its connection let go; a failed or cancelled run leaves it closed.
    IncomeStatementData* dados = m_dados.get();
    // With no thread affinity, the data may be pulled by any thread; the worker takes it with
    // moveToThread(currentThread), and Devolver brings it back to the window's thread on every
    // exit.
    dados->moveToThread(nullptr);
    struct Devolver {
        IncomeStatementData* dados;
        QThread* janela;
        ~Devolver() { dados->moveToThread(janela); }
    } devolver{dados, thread()};
    try {
        // The parameters are captured by value here on the window's thread, because parametros()
        // reads widgets, which the worker must not touch.
        emSegundoPlano([dados, p = parametros()] {
            dados->moveToThread(QThread::currentThread());
            struct Soltar {
                IncomeStatementData* d;
                // Soltar gives up affinity again when the worker finishes or throws, so that
                // Devolver's move back can be done from the window's thread.
                ~Soltar() { d->moveToThread(nullptr); }
            } soltar{dados};
            try {
                // The window's lists above are its connection's; the run
                // writes its own on its connection.
                IncomeStatementData::writeValueLists(p);
                dados->open(p);
                dados->keepRowsOnly();
            } catch (...) {
                dados->close();
                throw;
            }
        });
    } catch (...) {
        // The data is returned to this thread before close() runs, so it is closed on the thread
        // that owns it; emSegundoPlano rethrows the worker's error or cancel, which is passed on.
        dados->moveToThread(thread());
        // A cancel pressed as the run ended leaves nothing of it either.
        dados->close();
        throw;
    }
    // An empty result warns and aborts, before any report is built over it.
    if (m_dados->relatorio()->isEmpty()) {
        MessageService::information(QStringLiteral(
            "Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!."));
        karve::Abort();
    }
    prepararRelatorio(sender == B_Imprime);
}

void TF_RDemonstrativoResultadoExercicio::prepararRelatorio(bool imprimir) {
    // One report per window: its logo is fetched on the first print only.
    if (!m_relatorio) {
        // The report is built over *m_dados and keeps that reference from run to run; the
        // destructor therefore resets it before the data.
        m_relatorio = std::make_unique<IncomeStatementReport>(*m_dados);
        m_relatorio->headerProvider = [this] { return cabecalho(); };
        m_relatorio->logoProvider = [] { return ServerHelpers::LogotipoEmpresa(); };
    }
    // The layout switches are applied on every run, so each run follows the checkboxes as they are
    // now.
    m_relatorio->applyLayoutSwitches(ChkBxQuebrarObjetoCusto->isChecked(),
                                     ChkBxMovimentacaoBancaria->isChecked());
    // Records the parameters of the run being shown, with no split, for documentosDaFigura.
    m_execucaoMostrada = ExecucaoMostrada{parametros(), PeriodSplit::None};
    mostrar(m_relatorio->report(), imprimir, false);
}

namespace {

// Each entry gives a combo caption and its data; the first, "Nenhum", is the default item.
const std::pair<const char*, PeriodSplit> kComparativos[] = {
    {"Nenhum", PeriodSplit::None},
    {"Mensal", PeriodSplit::Month},
    {"Trimestral", PeriodSplit::Quarter},
    {"Anual", PeriodSplit::Year},
    {"Ano anterior", PeriodSplit::PreviousYear},
};

} // namespace

void TF_RDemonstrativoResultadoExercicio::criarComparativo() {
    QWidget* area = clientArea();
    auto* rotulo = new QLabel(QStringLiteral("Comparativo"), area);
    rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Placed on the row of the bank-movements checkbox, 2 pixels higher, to the right of the
    // checkboxes.
    rotulo->setGeometry(380, ChkBxMovimentacaoBancaria->y() - 2, 80, 21);
    cbxComparativo = new QComboBox(area);
    cbxComparativo->setObjectName(QStringLiteral("cbxComparativo"));
    for (const auto& [texto, valor] : kComparativos)
        cbxComparativo->addItem(QString::fromUtf8(texto), static_cast<int>(valor));
    cbxComparativo->setGeometry(466, ChkBxMovimentacaoBancaria->y() - 2, 150, 21);
    setTabOrder(ChkBxQuebrarObjetoCusto, cbxComparativo);
}

PeriodSplit TF_RDemonstrativoResultadoExercicio::comparativo() const {
    // The item data holds the PeriodSplit as an int and is cast back here.
    return static_cast<PeriodSplit>(cbxComparativo->currentData().toInt());
}

void TF_RDemonstrativoResultadoExercicio::setComparativo(PeriodSplit value) {
    // An unknown value finds no item, so the index becomes -1 and nothing stays selected.
    cbxComparativo->setCurrentIndex(cbxComparativo->findData(static_cast<int>(value)));
}

void TF_RDemonstrativoResultadoExercicio::executarComparativo(bool imprimir) {
    // The report reads the statement; both are replaced together.
    m_relatorioComparativo.reset();
    m_comparativo.reset();
    auto lido = std::make_unique<ComparativeStatement>();
    emSegundoPlano([statement = lido.get(), p = parametros(), split = comparativo()] {
        statement->run(p, split);
    });
    m_comparativo = std::move(lido);
    bool semDados = true;
    // The run counts as empty only if every column's report query has no rows; a statement with no
    // columns at all also counts as empty.
    for (const IncomeStatementFigures& coluna : m_comparativo->columns())
        semDados = semDados && coluna.query(IncomeStatementFigures::Relatorio).rows.isEmpty();
    if (semDados) {
        MessageService::information(QStringLiteral(
            "Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!."));
        karve::Abort();
    }
    m_relatorioComparativo = std::make_unique<ComparativeReport>(*m_comparativo);
    m_relatorioComparativo->setHeader(cabecalho(), ChkBxMovimentacaoBancaria->isChecked(),
                                      ChkBxQuebrarObjetoCusto->isChecked());
    m_relatorioComparativo->logoProvider = [] { return ServerHelpers::LogotipoEmpresa(); };
    // Records the parameters and the split, so the drill-down can narrow them to a single column.
    m_execucaoMostrada = ExecucaoMostrada{parametros(), comparativo()};
    mostrar(m_relatorioComparativo->report(), imprimir, true);
}

void TF_RDemonstrativoResultadoExercicio::mostrar(karve::Report& relatorio, bool imprimir,
                                                  bool comparativo) {
    // Remembers which kind of run is on screen, so exportarPlanilha writes the matching data.
    m_mostraComparativo = comparativo;
    // Set on every run: an export in between may have pointed the report at a file.
    relatorio.setShowPrintDialog(true);
    relatorio.setAllowPrintToFile(true);
    if (imprimir) {
        relatorio.setDeviceType(QString::fromLatin1(karve::Report::kPrinterDevice));
        // Printing goes straight to the print job with no preview.
        karve::printing::ReportPrintJob::print(relatorio, this);
        return;
    }
    relatorio.setDeviceType(QString::fromLatin1(karve::Report::kScreenDevice));
    // The preview is owned by this window and released when mostrar returns, on every path.
    auto* preview = new karve::printing::TF_Preview(this);
    preview->setObjectName(QStringLiteral("F_Preview"));
    karve::printing::F_Preview = preview;
    struct Liberar {
        karve::printing::TF_Preview* p;
        ~Liberar() { p->release(); }
    } liberar{preview};
    preview->exportarPlanilha = [this] {
        const QString escolhido =
            escolherArquivoPlanilha ? escolherArquivoPlanilha() : escolherPlanilha();
        if (escolhido.isEmpty())
            return;
        const QString caminho = karve::xlsx::WorkbookFile::withExtension(escolhido);
        if (QFileInfo::exists(caminho) &&
            !MessageService::confirm(mensagem(QStringLiteral("substituirArquivo")).arg(caminho)))
            return;
        exportarPlanilha(caminho);
        MessageService::information(QStringLiteral("Relatório exportado com sucesso"));
    };
    // The signal comes from a mouse event too: the guard keeps failures out of Qt's loop.
    connect(preview, &karve::printing::TF_Preview::figureActivated, preview,
            [this, preview](const QString& figura) {
                karve::ui::ModuleApplication::instance().guard(
                    preview, [&] { abrirDetalheFigura(figura, preview); });
            });
    preview->Execute(&relatorio);
}

void TF_RDemonstrativoResultadoExercicio::abrirDetalheFigura(const QString& figura,
                                                             QWidget* sobre) {
    // A hook may open the drill-down; otherwise the documents are read here.
    if (abrirDetalhe)
        abrirDetalhe(figura, sobre);
    else
        documentosDaFigura(figura, sobre);
}

void TF_RDemonstrativoResultadoExercicio::documentosDaFigura(const QString& figura,
                                                             QWidget* sobre) {
    // Does nothing until a run has been shown.
    if (!m_execucaoMostrada)
        return;
    DetailFigure qual;
    try {
        // A figure key the source cannot map throws karve::Exception; its message is shown as
        // information instead of opening a window.
        qual = StatementDetailSource::figureOf(figura);
    } catch (const karve::Exception& e) {
        MessageService::information(e.message());
        return;
    }
    const ExecucaoMostrada& execucao = *m_execucaoMostrada;
    // Uses the parameters stored from the shown run, not the current widgets. For a comparative,
    // parametersFor narrows them to the clicked column's period.
    const IncomeStatementParameters p =
        execucao.divisao == PeriodSplit::None
            ? execucao.parametros
            : StatementDetail::parametersFor(execucao.parametros, execucao.divisao, false,
                                             qual.period);
    const int idioma = siLang_F_Print_Form5->language();
    // Read on a thread of its own, on a connection made like this one: the
    // window shows "reading" and stays responsive meanwhile.
    karve::db::Database* base =
        karve::db::Session::defaultSession().findDatabase(QStringLiteral("Data_Base"));
    // Throws when no database of that name is in the session.
    if (!base)
        throw karve::EDatabaseError(QStringLiteral("Unknown database: Data_Base"));
    const karve::db::Connection* conexao = base->requireConnection();
    const QString driver = StatementRunner::driverOf(*conexao);
    // The driver name and connection parameters are copied into the factory, so the worker can
    // open its own connection like this one.
    const karve::db::ParamList parametrosConexao = conexao->params();
    karve::printing::DetailWindow::openInBackground(
        [driver, parametrosConexao, p, qual, idioma] {
            return std::make_unique<StatementDetailSource>(driver, parametrosConexao, p, qual,
                                                           idioma);
        },
        idioma, sobre);
}

QString TF_RDemonstrativoResultadoExercicio::escolherPlanilha() {
    // The replacement question comes after the extension is added, from the window.
    QFileDialog dialogo(karve::printing::F_Preview, QStringLiteral("Planilha"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setNameFilter(QStringLiteral("Planilha (*.xlsx)"));
    dialogo.setDefaultSuffix(QStringLiteral("xlsx"));
    dialogo.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return QString();
    return dialogo.selectedFiles().first();
}

void TF_RDemonstrativoResultadoExercicio::exportarPlanilha(const QString& caminho) {
    IncomeStatementWorkbook::Options opcoes;
    opcoes.header = cabecalho();
    opcoes.bankMovements = ChkBxMovimentacaoBancaria->isChecked();
    opcoes.costObjects = ChkBxQuebrarObjetoCusto->isChecked();
    // The comparative data is written only when the shown run was comparative and its statement
    // still exists.
    if (m_mostraComparativo && m_comparativo) {
        IncomeStatementWorkbook::write(caminho, *m_comparativo, opcoes);
        return;
    }
    if (!m_dados)
        return;
    // A single run is wrapped in a one-column statement; the column's dates come from the date
    // edits as they are now, not from the run shown.
    const IncomeStatementParameters p = parametros();
    ComparativeStatement unico;
    unico.setFigures({IncomeStatementFigures::read(*m_dados, {p.from, p.to})}, PeriodSplit::None,
                     false);
    IncomeStatementWorkbook::write(caminho, unico, opcoes);
}

bool TF_RDemonstrativoResultadoExercicio::executando() const {
    // False before the first run, while m_execucao is still null.
    return m_execucao && m_execucao->running();
}

void TF_RDemonstrativoResultadoExercicio::cancelarExecucao() {
    if (m_execucao)
        m_execucao->cancel();
}

QString TF_RDemonstrativoResultadoExercicio::textoPeriodos() const {
    const IncomeStatementParameters p = parametros();
    const PeriodSplit split = comparativo();
    // One column without a split; otherwise as many columns as the split makes over the period,
    // e.g. 12 for a year split by month.
    const int colunas =
        split == PeriodSplit::None
            ? 1
            : static_cast<int>(ComparativePeriods::periods({p.from, p.to}, split).size());
    return StatementProgressDialog::periodText(
        siLang_F_Print_Form5->language(), Edt_DataInicio->text(), Edt_DataFim->text(), colunas);
}

void TF_RDemonstrativoResultadoExercicio::emSegundoPlano(std::function<void()> trabalho) {
    // The runner is created on the first run, owned by the window and reused afterwards.
    if (!m_execucao)
        m_execucao = new StatementRunner(this);
    // Busy, but never frozen: the window repaints, moves and takes Cancel.
    karve::ui::WaitCursor ocupado;
    // The parameters (and what reads the last report) wait for the run.
    struct Desligar {
        QList<QWidget*> controles;
        QList<bool> estavam;
        // Each widget's previous enabled state is stored and restored on exit, so the client
        // area's children keep the states the window gave them.
        explicit Desligar(QList<QWidget*> lista) : controles(std::move(lista)) {
            for (QWidget* w : controles) {
                estavam << w->isEnabled();
                w->setEnabled(false);
            }
        }
        ~Desligar() {
            for (qsizetype i = 0; i < controles.size(); ++i)
                controles.at(i)->setEnabled(estavam.at(i));
        }
    };
    bool fechar = false;
    {
        Desligar desligados({clientArea(), B_Exportar, B_Envia});
        // Created on the stack inside this block, so it is destroyed, and its event filter
        // removed, before the window is asked to close.
        StatementProgressDialog progresso(this, siLang_F_Print_Form5->language(), textoPeriodos());
        connect(m_execucao, &StatementRunner::stepStarted, &progresso,
                &StatementProgressDialog::setStep);
        connect(&progresso, &StatementProgressDialog::cancelRequested, m_execucao,
                &StatementRunner::cancel);
        QEventLoop espera;
        // The quit is connected before start, and the loop is entered only while the run is still
        // going, so a run that ends at once does not leave the loop waiting.
        connect(m_execucao, &StatementRunner::finished, &espera, &QEventLoop::quit);
        m_execucao->start(std::move(trabalho));
        if (m_execucao->running())
            espera.exec();
        // The event loops may end first (the host quits): stop the run and
        // wait for it, so nothing of it outlives this call.
        if (m_execucao->running()) {
            m_execucao->cancel();
            m_execucao->wait();
        }
        disconnect(m_execucao, nullptr, &progresso, nullptr);
        disconnect(m_execucao, nullptr, &espera, nullptr);
        // Read before the dialog is destroyed at the end of the block.
        fechar = progresso.closeRequested();
    }
    if (fechar)
        QTimer::singleShot(0, this, [this] { close(); });
    // The worker's error or cancel is rethrown here on the window's thread, after the controls are
    // restored, so the calling click handler stops.
    m_execucao->rethrow();
}

} // namespace karve::reports

/*
 * Builds the window that lists the accounting inconsistencies recorded on the server and prints
 * them. Q_Inconsistencia feeds both the grid and a pipeline. setupGrid hides, labels, orders and
 * sizes the grid's columns each time the query opens. The pipeline drives the printed report that
 * buildReport lays out in code. The footer label shows the row count under the company column and
 * is refreshed when the query opens or closes and when a column is resized. FormCreate reads the
 * company name and the server date once, and the report's beforePrint writes them into its header
 * labels.
 */
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "DataGrid.h"
#include "DisplayFormat.h"
#include "FormatSettings.h"
#include "Query.h"
#include "QueryPipeline.h"
#include "Report.h"
#include "ReportDBText.h"
#include "ReportLabel.h"
#include "ReportLine.h"
#include "ReportPrintJob.h"
#include "ReportSystemVariable.h"
#include "ServerHelpers.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace karve::plugin {

using karve::ui::ControlEvents;

namespace {
// One grid column: the query field it shows, its header text and its width in pixels; a width of 0
// means setupGrid sets none for it.
struct GridColumn {
    const char* field;
    const char* header;
    int width; // 0: the rest of the grid
};
// The grid shows DESCRICAO, the first 250 characters of the error, while the printed detail uses
// DESCRICAO_ERRO in full.
const GridColumn kColumns[] = {
    {"CODIGO_EMPRESA", "Empresa", 76},
    {"DATA", "Data", 74},
    {"CHAVE", "Chave", 69},
    {"ESPECIE", "Espécie", 126},
    {"DOCUMENTO", "Documento", 146},
    {"DESCRICAO", "Descrição", 0},
};

// Text heights in millimetres for the fonts of the printed list.
constexpr double kHeight8 = 3.440;
constexpr double kHeight9 = 3.969;
constexpr double kHeight14 = 5.821;
constexpr double kRuleWidth = 202.142;

// Point sizes below 9 get the 8-point height and all others the 9-point one: 8 gives 3.440 mm, 9
// gives 3.969. Width 0 is left for auto-size to fill.
karve::ReportLabel* label(karve::ReportBand* band, const QString& name, const QString& text,
                          double left, double top, double pointSize, bool italic = false) {
    auto* l = band->add<karve::ReportLabel>(name);
    l->setText(text);
    l->setGeometry(left, top, 0, pointSize < 9 ? kHeight8 : kHeight9);
    l->setFont(pointSize, false, italic);
    l->setAutoSize(true);
    return l;
}

void rule(karve::ReportBand* band, const QString& name, double left, double top, double width) {
    auto* line = band->add<karve::ReportLine>(name);
    line->setGeometry(left, top, width, 0.265);
    line->setWeight(0.75);
}

karve::ReportDBText* field(karve::ReportBand* band, const QString& name, double left, double width,
                           bool right = false) {
    // Component names put "ppDB" before the field name; every field sits 0.265 mm below the band's
    // top, in 8-point type.
    auto* t = band->add<karve::ReportDBText>(QStringLiteral("ppDB") + name);
    t->setFieldName(name);
    t->setGeometry(left, 0.265, width, kHeight8);
    t->setFont(8);
    if (right)
        t->setAlignment(Qt::AlignRight);
    return t;
}
} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : TF_Single_Form5(owner) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(885, 560);

    ToolButton1 = addToolDivider(QStringLiteral("ToolButton1"), 8);
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));
    ControlEvents::of(B_Imprime).onClick = [this](QObject* s) { B_ImprimeClick(s); };

    Q_Inconsistencia = new karve::db::Query(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setDatabaseName(QStringLiteral("Data_Base"));
    Q_Inconsistencia->setSql({QStringLiteral("select i.*,"),
                              QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
                              QStringLiteral("  from karve_fis.inconsistencia_contabilizacao i"),
                              QStringLiteral("order by i.data,"),
                              QStringLiteral("         i.especie"), QStringLiteral(" ")});

    // The grid takes all spare height; the 20-pixel frame below it holds the count label, which
    // updateFooter places by hand rather than through a layout.
    auto* client = new QVBoxLayout(clientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    cxGrid1 = new karve::ui::DataGrid(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->setQuery(Q_Inconsistencia);
    client->addWidget(cxGrid1, 1);
    auto* footer = new QFrame(clientArea());
    footer->setObjectName(QStringLiteral("cxGrid1FooterPanel"));
    footer->setFrameShape(QFrame::StyledPanel);
    footer->setFixedHeight(20);
    cxGrid1Footer = new QLabel(footer);
    cxGrid1Footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    cxGrid1Footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    client->addWidget(footer);
    // The grid's model follows the query first; the columns are dressed after it.
    connect(Q_Inconsistencia, &karve::db::Query::opened, this, [this] {
        setupGrid();
        updateFooter();
    });
    connect(Q_Inconsistencia, &karve::db::Query::closed, this, [this] { updateFooter(); });
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { updateFooter(); });

    // The pipeline reads the same query as the grid. m_pipeline and m_report own their objects,
    // while Q_Relatorio and Relatorio are plain aliases that live as long as the window.
    m_pipeline = std::make_unique<karve::printing::QueryPipeline>(Q_Inconsistencia);
    m_pipeline->setName(QStringLiteral("Q_Relatorio"));
    Q_Relatorio = m_pipeline.get();
    m_report = std::make_unique<karve::Report>();
    Relatorio = m_report.get();
    buildReport();

    // FormCreate runs before the query opens, and the connections above are already in place, so
    // opening sets up the grid and the footer at once.
    FormCreate(this);
    Q_Inconsistencia->open();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    // The query closes while the controls go; the footer must not follow it then.
    disconnect(Q_Inconsistencia, nullptr, this, nullptr);
    disconnect(cxGrid1->horizontalHeader(), nullptr, this, nullptr);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* sender) {
    TF_Single_Form5::FormCreate(sender);
    // The current company's code is turned into a number before the name lookup.
    sEmpresaContabil = ServerHelpers::NomeEmpresa(ServerHelpers::EmpresaAtual().toDouble());
    // Two readings of the server clock: both halves show the day the window opened.
    sPeriodoContabil = karve::FormatSettings::formatShortDate(ServerHelpers::DataHoraServidor()) +
                       QStringLiteral(" a ") +
                       karve::FormatSettings::formatShortDate(ServerHelpers::DataHoraServidor());
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject*) {}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {
    karve::printing::ReportPrintJob::print(*Relatorio, this);
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject*) {
    // Called through the report's beforePrint hook set in buildReport; it copies the strings
    // FormCreate prepared.
    pplbEmpresa->setText(sEmpresaContabil);
    pplbPeriodo->setText(sPeriodoContabil);
}

void TF_ProcessarContabilizacaoInconsistencia::setupGrid() {
    QHeaderView* header = cxGrid1->horizontalHeader();
    // Every field starts hidden, so a field the query returns outside kColumns never shows.
    for (int i = 0; i < Q_Inconsistencia->fieldCount(); ++i)
        Q_Inconsistencia->field(i)->setVisible(false);
    int position = 0;
    for (const GridColumn& c : kColumns) {
        karve::db::Field* f = Q_Inconsistencia->findField(QString::fromLatin1(c.field));
        if (!f)
            continue;
        f->setVisible(true);
        f->setDisplayLabel(QString::fromUtf8(c.header));
        // Each field that is found moves to the next place from the left, in kColumns order. A
        // missing field takes no place: without CHAVE, ESPECIE lands third.
        header->moveSection(header->visualIndex(f->index()), position++);
    }
    // Widths are set after refreshColumns, and only for columns whose width is above zero.
    cxGrid1->refreshColumns();
    for (const GridColumn& c : kColumns) {
        karve::db::Field* f = Q_Inconsistencia->findField(QString::fromLatin1(c.field));
        if (f && c.width > 0)
            cxGrid1->setColumnWidth(f->index(), c.width);
    }
    // Announces new header data for every field so that the new labels are drawn.
    Q_EMIT cxGrid1->queryModel()->headerDataChanged(Qt::Horizontal, 0,
                                                    Q_Inconsistencia->fieldCount() - 1);
}

QString TF_ProcessarContabilizacaoInconsistencia::footerText() const {
    // A closed query counts as 0 rows without being asked.
    const int count = Q_Inconsistencia->active() ? Q_Inconsistencia->recordCount() : 0;
    return karve::DisplayFormat::formatFloat(QStringLiteral("Total:,0"), count);
}

void TF_ProcessarContabilizacaoInconsistencia::updateFooter() {
    cxGrid1Footer->setText(footerText());
    // Counting read every row; let the grid take them in as well.
    if (Q_Inconsistencia->active())
        cxGrid1->queryModel()->syncRowCount();
    // Under the company column, as the grid's summary footer shows it.
    const karve::db::Field* company =
        Q_Inconsistencia->active() ? Q_Inconsistencia->findField(QStringLiteral("CODIGO_EMPRESA"))
                                   : nullptr;
    QHeaderView* header = cxGrid1->horizontalHeader();
    // The position comes from the viewport, so it follows horizontal scrolling. With no company
    // field the label starts at 0 and takes the 76 pixels kColumns gives that column.
    const int x = company ? header->sectionViewportPosition(company->index()) : 0;
    const int w = company ? header->sectionSize(company->index()) : 76;
    // The left edge is past the row header plus one pixel, and the width is at least 60: with a
    // 20-pixel row header, no scrolling and a 40-pixel company column, the label starts at 21 and
    // is 60 wide.
    cxGrid1Footer->setGeometry(cxGrid1->verticalHeader()->width() + x + 1, 1, qMax(w, 60), 18);
}

void TF_ProcessarContabilizacaoInconsistencia::buildReport() {
    karve::Report& r = *m_report;
    r.setDocumentTitle(QStringLiteral("Relação Inconsistências Contabilização"));
    r.page().setPageSize(210.079, 296.863);
    r.page().setMargins(6.35, 6.35, 6.35, 19.05);
    r.setPipeline(m_pipeline.get());
    r.beforePrint = [this] { RelatorioBeforePrint(this); };

    karve::ReportBand* header = r.pageHeader();
    header->setName(QStringLiteral("ppHeaderBand1"));
    // The header band holds the title, a rule, the company and period lines, and the column labels
    // boxed between ppLine2 and ppLine3.
    header->setHeight(38.1);
    auto* title = header->add<karve::ReportLabel>(QStringLiteral("ppLabel1"));
    title->setText(QStringLiteral("Relação Inconsistências Contabilização"));
    title->setGeometry(99.748, 11.377, 97.102, kHeight14);
    title->setFont(14, true);
    title->setAlignment(Qt::AlignRight);
    rule(header, QStringLiteral("ppLine1"), 0.265, 18.256, kRuleWidth);
    label(header, QStringLiteral("ppLabel2"), QStringLiteral("Empresa:"), 0.794, 20.638, 9, true);
    pplbEmpresa = header->add<karve::ReportLabel>(QStringLiteral("pplbEmpresa"));
    pplbEmpresa->setGeometry(15.610, 20.638, 113.242, kHeight9);
    pplbEmpresa->setFont(9, false, true);
    label(header, QStringLiteral("ppLabel3"), QStringLiteral("Período:"), 2.117, 25.400, 9, true);
    pplbPeriodo = header->add<karve::ReportLabel>(QStringLiteral("pplbPeriodo"));
    pplbPeriodo->setGeometry(15.610, 25.400, 67.733, kHeight9);
    pplbPeriodo->setFont(9, false, true);
    rule(header, QStringLiteral("ppLine2"), 0.265, 32.808, kRuleWidth);
    rule(header, QStringLiteral("ppLine3"), 0.265, 37.306, kRuleWidth);
    // Each column label sits at or close to its detail field's left edge, for example Data at
    // 13.229 over DATA at 13.229, and Descrição at 107.950 over DESCRICAO_ERRO.
    label(header, QStringLiteral("ppLabel4"), QStringLiteral("Empresa"), 0.794, 33.338, 8);
    label(header, QStringLiteral("ppLabel5"), QStringLiteral("Data"), 13.229, 33.338, 8);
    label(header, QStringLiteral("ppLabel6"), QStringLiteral("Chave"), 40.217, 33.338, 8);
    label(header, QStringLiteral("ppLabel7"), QStringLiteral("Espécie"), 49.477, 33.338, 8);
    label(header, QStringLiteral("ppLabel8"), QStringLiteral("Documento"), 86.519, 33.338, 8);
    label(header, QStringLiteral("ppLabel9"), QStringLiteral("Descrição"), 107.950, 33.338, 8);

    karve::ReportBand* detail = r.detail();
    detail->setName(QStringLiteral("ppDetailBand1"));
    detail->setHeight(3.704);
    // The band can grow, so a word-wrapped DESCRICAO_ERRO running to several lines makes its row
    // taller.
    detail->setCanGrow(true);
    field(detail, QStringLiteral("CODIGO_EMPRESA"), 0.529, 11.113, true);
    field(detail, QStringLiteral("DATA"), 13.229, 16.933);
    field(detail, QStringLiteral("CHAVE"), 30.956, 17.463, true);
    field(detail, QStringLiteral("ESPECIE"), 49.213, 35.983);
    field(detail, QStringLiteral("DOCUMENTO"), 86.519, 20.638);
    field(detail, QStringLiteral("DESCRICAO_ERRO"), 107.950, 85.461)->setWordWrap(true);

    karve::ReportBand* footer = r.pageFooter();
    footer->setName(QStringLiteral("ppFooterBand1"));
    footer->setHeight(5.027);
    rule(footer, QStringLiteral("ppLine4"), 0, 0, kRuleWidth);
    label(footer, QStringLiteral("ppLabel10"), QStringLiteral("Karve - Sistemas Corporativos - RB"),
          0, 0.529, 9);
    label(footer, QStringLiteral("ppLabel11"), QStringLiteral("Emissão:"), 138.377, 0.529, 9);
    // The print date sizes itself from its left edge. The page number is right-aligned in a fixed
    // box that ends exactly where the footer rule does: 194.998 + 7.144 = 202.142.
    auto* date = footer->add<karve::ReportSystemVariable>(QStringLiteral("ppSystemVariable1"));
    date->setVariable(karve::ReportSystemVariable::Variable::PrintDate);
    date->setGeometry(153.723, 0.529, 0, kHeight9);
    date->setFont(9);
    date->setAutoSize(true);
    label(footer, QStringLiteral("ppLabel12"), QStringLiteral("Pag.:"), 178.859, 0.529, 9);
    auto* page = footer->add<karve::ReportSystemVariable>(QStringLiteral("ppSystemVariable2"));
    page->setVariable(karve::ReportSystemVariable::Variable::PageNumber);
    page->setGeometry(194.998, 0.529, 7.144, kHeight9);
    page->setFont(9);
    page->setAlignment(Qt::AlignRight);
}

} // namespace karve::plugin

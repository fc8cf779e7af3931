/*
 * Builds the printed stock-based income statement over six query pipelines. The main pipeline
 * drives a group with one detail row per stock group, and the group footer holds the column
 * totals, the gross-profit lines, an expense region and a net-result region. The expense region
 * holds a subreport over the expense pipeline, grouped by cost object. Many values are tagged with
 * a StatementFigureKey, some at build time and some in band beforePrint handlers from the current
 * row. The expense detail hides the stock header once it has printed, and the result region shows
 * it again. applyLayoutSwitches, called after construction, moves the expense columns for the
 * cost-object breakdown and decides which parts show.
 */
#include "IncomeStatementReport.h"

#include "IncomeStatementData.h"
#include "IncomeStatementPageFrame.h"
#include "QueryPipeline.h"
#include "StatementFigureKey.h"

#include "Query.h"

#include "Report.h"
#include "ReportCalc.h"
#include "ReportCheckBox.h"
#include "ReportDBText.h"
#include "ReportImage.h"
#include "ReportLabel.h"
#include "ReportLine.h"
#include "ReportRegion.h"
#include "ReportShape.h"
#include "ReportSubReport.h"
#include "ReportSystemVariable.h"
#include "ReportUnits.h"

#include <optional>

namespace karve::reports {

namespace {

constexpr double kWidth = IncomeStatementPageFrame::kWidth;

double lineHeight(double pt) {
    return IncomeStatementPageFrame::lineHeight(pt);
}

ReportLabel* label(ReportContainer* c, const QString& name, const QString& text, double left,
                   double top, double width, double pt, bool bold = false,
                   Qt::Alignment align = Qt::AlignLeft) {
    return IncomeStatementPageFrame::label(c, name, text, left, top, width, pt, bold, align);
}

ReportLine* hrule(ReportContainer* c, const QString& name, double left, double top, double width) {
    return IncomeStatementPageFrame::hrule(c, name, left, top, width);
}

ReportDBText* dbText(ReportContainer* c, const QString& name, ReportPipeline* pipeline,
                     const QString& field, double left, double top, double width, double pt,
                     bool bold, Qt::Alignment align, const QString& format = {}) {
    auto* t = c->add<ReportDBText>(name);
    t->setGeometry(left, top, width, lineHeight(pt));
    t->setField(pipeline, field);
    t->setFont(pt, bold);
    t->setAlignment(align);
    t->setDisplayFormat(format);
    return t;
}

ReportCalc* sum(ReportContainer* c, const QString& name, const QString& field, double left,
                double top, double width, const QString& format) {
    auto* s = c->add<ReportCalc>(name);
    s->setGeometry(left, top, width, lineHeight(7));
    s->setFieldName(field);
    s->setFont(7, true);
    s->setAlignment(Qt::AlignRight);
    s->setDisplayFormat(format);
    return s;
}

ReportLine* vrule(ReportContainer* c, const QString& name, double left, double top, double height) {
    auto* l = c->add<ReportLine>(name);
    l->setOrientation(ReportLine::Orientation::Vertical);
    l->setGeometry(left, top, 0.3, height);
    return l;
}

// kMoney is for values, kWeight for weights and expense shares, and kQuantitySum only for the
// quantity totals; detail quantities print with no format.
const QString kMoney = QStringLiteral("##,#0.00");
const QString kWeight = QStringLiteral("##,#0.000");
const QString kQuantitySum = QStringLiteral("#,0;-#,0");

using Block = StatementFigureKey::Block;

// Only Quantity, Weight and Value columns use block. Code and Name columns keep the Sales default,
// but no figure key is ever built for them.
struct Column {
    const char* field;
    double left;
    double width;
    enum Kind { Code, Name, Quantity, Weight, Value } kind;
    // The block whose figure the column shows (quantity, weight and value alike).
    Block block = Block::Sales;
};

// The order matters: code, name, then four blocks of quantity, weight and value. buildStockGroup
// reaches a block's columns at indices 2 + 3b, 3 + 3b and 4 + 3b, so block 1 (purchases) is
// entries 5, 6 and 7.
const Column kColumns[] = {
    {"CODIGO_GRUPO", 1.118, 5.862, Column::Code},
    {"NOME_GRUPO", 7.664, 46.068, Column::Name},
    {"QUANTIDADE_ESTOQUE_INICIAL", 54.491, 13.874, Column::Quantity, Block::OpeningStock},
    {"PESO_ESTOQUE_INICIAL", 69.075, 15.598, Column::Weight, Block::OpeningStock},
    {"VALOR_ESTOQUE_INICIAL", 88.312, 17.449, Column::Value, Block::OpeningStock},
    {"COMPRA_QUANTIDADE", 109.769, 13.758, Column::Quantity, Block::Purchases},
    {"COMPRA_PESO", 124.862, 15.598, Column::Weight, Block::Purchases},
    {"COMPRA_VALOR", 141.985, 17.45, Column::Value, Block::Purchases},
    {"VENDA_QUANTIDADE", 162.454, 13.758, Column::Quantity, Block::Sales},
    {"VENDA_PESO", 177.283, 15.598, Column::Weight, Block::Sales},
    {"VENDA_VALOR", 194.873, 17.45, Column::Value, Block::Sales},
    {"QUANTIDADE_ESTOQUE_FINAL", 215.18, 14.214, Column::Quantity, Block::ClosingStock},
    {"PESO_ESTOQUE_FINAL", 230.465, 15.598, Column::Weight, Block::ClosingStock},
    {"VALOR_ESTOQUE_FINAL", 248.626, 17.45, Column::Value, Block::ClosingStock},
};

// Element positions of the expense block, in inches: with the cost-object
// breakdown (the design positions) and without it.
struct Switch {
    const char* name;
    double with;
    double without;
};

// Each entry pairs one element's left edge with the breakdown and without it. For example,
// ppLblCodigoConta moves from 3.5158 in to 0.0937 in when the cost-object columns are hidden,
// shifting the account columns to the left edge.
const Switch kSwitches[] = {
    {"ppLblCodigoConta", 3.5158, 0.0937},   {"ppLblDescricaoConta", 3.9446, 0.5226},
    {"ppLblValorDespesa", 6.7779, 3.0682},  {"ppLblPercentualDespesa", 7.8701, 4.125},
    {"ppDBTextCodigoConta", 3.5158, 0.107}, {"ppDBTextDescricaoConta", 3.9446, 0.5277},
    {"ppDBTextValor", 6.7779, 3.0682},      {"ppDBTextPercentual", 7.8701, 4.125},
    {"ppDBCalcValor", 6.1062, 2.3816},      {"ppDBCalcPercentual", 7.8705, 4.125},
};

// Gives the with-breakdown left edge in report units, so elements are built at their design
// positions until applyLayoutSwitches moves them. A name not in kSwitches yields 0.
double designLeft(const char* name) {
    for (const Switch& s : kSwitches) {
        if (qstrcmp(s.name, name) == 0)
            return ReportUnits::fromInches(s.with);
    }
    return 0;
}

// The full cost-object footer height holds the subtotal rules and sums. The thin height is used
// when a cost object has a single line and its subtotal is hidden.
constexpr double kCostFooterHeight = 0.1979;  // inches
constexpr double kCostFooterThin = 0.0659667; // inches, after a cost object of one line

// Pipelines of m_pipelines, in this order.
enum PipelineIndex {
    // These indices must follow the order of the sources array in the constructor, since
    // m_pipelines is filled in that order.
    Relatorio,
    Recebimentos,
    Pagamento,
    LucroBrutoAtualizado,
    DespesaContabil,
    LucroLiquido
};

} // namespace

// The report exists before build runs, and every pipeline is created first, because build indexes
// m_pipelines by PipelineIndex.
IncomeStatementReport::IncomeStatementReport(IncomeStatementData& data, QObject* parent)
    : QObject(parent), m_data(data), m_report(std::make_unique<Report>()) {
    const std::pair<db::Query*, const char*> sources[] = {
        {data.relatorio(), "ppBDEPipeline"},
        {data.recebimentos(), "ppBDEPipeline_Recebimentos"},
        {data.pagamento(), "ppBDEPipeline_Pagamento"},
        {data.lucroBrutoAtualizado(), "ppBDEPipeline_LucroBrutoAtualizado"},
        {data.despesaContabil(), "ppBDEPipeline_DespesaContabil"},
        {data.lucroLiquido(), "ppBDEPipeline_LucroLiquido"},
    };
    for (const auto& [query, name] : sources) {
        auto pipeline = std::make_unique<printing::QueryPipeline>(query);
        pipeline->setName(QString::fromLatin1(name));
        m_pipelines.push_back(std::move(pipeline));
    }
    // Building happens once, here; later calls only change visibility, positions and figure keys
    // of what build created.
    build();
}

IncomeStatementReport::~IncomeStatementReport() = default;

Report& IncomeStatementReport::report() {
    return *m_report;
}

void IncomeStatementReport::build() {
    Report& r = *m_report;
    IncomeStatementPageFrame::setUpPage(r);
    r.setPipeline(m_pipelines[Relatorio].get());
    // The lambda reads logoProvider and headerProvider when printing starts, so they may be set
    // any time after construction.
    r.beforePrint = [this] {
        IncomeStatementPageFrame::beforePrint(*m_report, logoProvider, headerProvider);
    };

    IncomeStatementPageFrame::buildPageHeader(r);
    // The order is needed: buildGroupFooter looks up ppGroup2, which buildStockGroup creates.
    buildStockGroup();
    buildGroupFooter();
    IncomeStatementPageFrame::buildPageFooter(r);
}

void IncomeStatementReport::buildStockGroup() {
    ReportGroup* g = m_report->addGroup(QStringLiteral("ppGroup2"));
    g->setKeepTogether(true);
    g->setReprintHeaderOnNewPage(true);
    ReportBand* h = g->header();
    h->setName(QStringLiteral("ppGroupHeaderBand2"));
    h->setHeight(11.377);

    auto* box = h->add<ReportShape>(QStringLiteral("ppShape1"));
    box->setGeometry(0, 0, kWidth, 11.377);
    // Five caption cells span these six edges, with a vertical rule at each inner edge. For
    // example, "Compras" is centered over 107.49 to 160.75, a width of 53.26.
    const double splits[] = {0, 54.15, 107.49, 160.75, 213.63, kWidth};
    const char* captions[] = {"Grupos", "Estoque Inicial", "Compras", "Vendas", "Estoque Final"};
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            vrule(h, QStringLiteral("ppLineCelula%1").arg(i), splits[i], 0, 11.377);
        label(h, QStringLiteral("ppLblCelula%1").arg(i + 1), QString::fromUtf8(captions[i]),
              splits[i], 1.2, splits[i + 1] - splits[i], 8, true, Qt::AlignHCenter);
    }
    // Qtd, Peso and Valor over the three measure columns of each block.
    const char* blocks[] = {"EstoqueInicial", "Compra", "Venda", "EstoqueFinal"};
    for (int b = 0; b < 4; ++b) {
        const Column& qtd = kColumns[2 + 3 * b];
        const Column& peso = kColumns[3 + 3 * b];
        const Column& valor = kColumns[4 + 3 * b];
        const QString suffix = QString::fromLatin1(blocks[b]);
        // Placed so that its right edge meets the column's right edge. For the first block that is
        // 54.491 + 13.874 − 6 = 62.365, the label running to 68.365.
        label(h, QStringLiteral("ppLblQtd") + suffix, QStringLiteral("Qtd"),
              qtd.left + qtd.width - 6, 7.788, 6, 7, true);
        label(h, QStringLiteral("ppLblPeso") + suffix, QStringLiteral("Peso"),
              peso.left + peso.width - 7, 7.788, 7, 7, true);
        label(h, QStringLiteral("ppLblValor") + suffix, QStringLiteral("Valor"), valor.left, 7.788,
              valor.width, 7, true, Qt::AlignRight);
    }

    ReportBand* d = m_report->detail();
    d->setName(QStringLiteral("ppDetailBand1"));
    d->setHeight(3.704);
    d->setCanGrow(true);
    ReportPipeline* p = m_pipelines[Relatorio].get();
    // Collects every measure text with its block, so the detail handler can re-key them all for
    // each row.
    std::vector<std::pair<ReportDBText*, Block>> figures;
    for (const Column& c : kColumns) {
        const QString field = QString::fromLatin1(c.field);
        const Qt::Alignment align = c.kind == Column::Name ? Qt::AlignLeft : Qt::AlignRight;
        const QString format =
            c.kind == Column::Weight ? kWeight : (c.kind == Column::Value ? kMoney : QString());
        ReportDBText* t = dbText(d, QStringLiteral("ppDB") + field, p, field, c.left, 0.265,
                                 c.width, 7, false, align, format);
        // A long group name wraps inside its column instead of running into the quantities.
        t->setWordWrap(c.kind == Column::Name);
        if (c.kind != Column::Code && c.kind != Column::Name)
            figures.emplace_back(t, c.block);
    }
    // Runs before each detail row prints: it reads the row's CODIGO_GRUPO and keys each quantity,
    // weight and value text by block and group. The vector is captured by copy and holds pointers
    // to texts the band owns.
    d->beforePrint = [p, figures] {
        const QVariant group = p->fieldValue(QStringLiteral("CODIGO_GRUPO"));
        for (const auto& [text, block] : figures)
            text->setFigure(StatementFigureKey::group(block, group));
    };
}

void IncomeStatementReport::buildGroupFooter() {
    // Looked up by name, so buildStockGroup must already have added this group.
    ReportGroup* g = m_report->findGroup(QStringLiteral("ppGroup2"));
    ReportBand* f = g->footer();
    f->setName(QStringLiteral("ppGroupFooterBand2"));
    f->setHeight(52.123);
    f->setCanGrow(true);

    hrule(f, QStringLiteral("ppLineTotalTopo"), 0, 0, kWidth);
    label(f, QStringLiteral("ppLblTotal"), QStringLiteral("TOTAL"), 1.118, 0.6, 20, 7, true);
    for (const Column& c : kColumns) {
        if (c.kind == Column::Code || c.kind == Column::Name)
            continue;
        const QString field = QString::fromLatin1(c.field);
        const QString format = c.kind == Column::Quantity
                                   ? kQuantitySum
                                   : (c.kind == Column::Weight ? kWeight : kMoney);
        // Each measure column gets a total at the column's own left and width, keyed by its block
        // alone, not by group.
        sum(f, QStringLiteral("ppDBCalc") + field, field, c.left, 0.6, c.width, format)
            ->setFigure(StatementFigureKey::total(c.block));
    }
    hrule(f, QStringLiteral("ppLineTotalBase"), 0, 4.327, kWidth);

    using Line = StatementFigureKey::Line;
    struct Result {
        double top;
        const char* caption;
        int pipeline;
        const char* field;
        bool bold;
        std::optional<Line> figure; // results are sums of other lines: no documents of their own
    };
    static const Result results[] = {
        {5.461, "LUCRO BRUTO", Relatorio, "LUCRO_BRUTO", true, std::nullopt},
        {8.627, "Descontos Concedidos a Clientes (-)", Recebimentos, "DESCONTO", false,
         Line::ClientDiscounts},
        {12.162, "Juros Cobrados de Clientes (+)", Recebimentos, "ACRESCIMO", false,
         Line::ClientInterest},
        {15.675, "Descontos Obtidos de Fornecedores (+)", Pagamento, "PAGAMENTO_DESCONTO", false,
         Line::SupplierDiscounts},
        {19.234, "Juros Pagos a Fornecedores (-)", Pagamento, "PAGAMENTO_ACRESCIMO", false,
         Line::SupplierInterest},
        {22.944, "LUCRO BRUTO ATUALIZADO", LucroBrutoAtualizado, "LUCRO_BRUTO_ATUALIZADO", true,
         std::nullopt},
    };
    // Captions end at 164.516 + 80 = 244.516, just before the values start at 245.438; each value
    // is 266.076 − 245.438 = 20.638 wide. Each value reads from the pipeline its entry names.
    for (const Result& res : results) {
        const QString field = QString::fromLatin1(res.field);
        label(f, QStringLiteral("ppLbl") + field, QString::fromUtf8(res.caption), 164.516, res.top,
              80, 7, res.bold, Qt::AlignRight);
        ReportDBText* value =
            dbText(f, QStringLiteral("ppDBText") + field, m_pipelines[res.pipeline].get(), field,
                   245.438, res.top, 266.076 - 245.438, 7, res.bold, Qt::AlignRight, kMoney);
        if (res.figure)
            value->setFigure(StatementFigureKey::line(*res.figure));
    }

    // Both regions are added to ppGroupFooterBand2, which this function has just named. The result
    // region also looks up ppRegion1, so the expense region must be built first.
    buildExpenseRegion();
    buildResultRegion();
}

void IncomeStatementReport::buildExpenseRegion() {
    ReportBand* f = m_report->findBand(QStringLiteral("ppGroupFooterBand2"));
    auto* region = f->add<ReportRegion>(QStringLiteral("ppRegion1"));
    constexpr double top = 27.047;
    region->setGeometry(0, top, kWidth, 8.5);
    // Hidden from the start; applyLayoutSwitches shows it only when the data says the expense
    // region is visible.
    region->setVisible(false);
    region->setKeepTogether(true);
    region->setCanGrow(true);
    region->setReprintOnOverflow(true);

    // Positions inside the region are the band positions minus the region's top; this rule lands
    // at 27.698 − 27.047 = 0.651.
    hrule(region, QStringLiteral("ppLineDespesaTopo"), 0, 27.698 - top, kWidth);
    hrule(region, QStringLiteral("ppLineDespesaBase"), 0, 31.666 - top, kWidth);
    const double captionTop = 28.1 - top;
    label(region, QStringLiteral("pplblCodigoObjetoCusto"), QStringLiteral("Código"), 3.569,
          captionTop, 8.733, 7, true, Qt::AlignRight);
    label(region, QStringLiteral("pplblDescricaoObjetoCusto"), QStringLiteral("Objeto de Custo"),
          14.417, captionTop, 62.779, 7, true);
    label(region, QStringLiteral("ppLblCodigoConta"), QStringLiteral("Código"),
          designLeft("ppLblCodigoConta"), captionTop, 8.733, 7, true, Qt::AlignRight);
    label(region, QStringLiteral("ppLblDescricaoConta"), QStringLiteral("Conta Contábil"),
          designLeft("ppLblDescricaoConta"), captionTop, 71.438, 7, true);
    label(region, QStringLiteral("ppLblValorDespesa"), QStringLiteral("Valor Despesa"),
          designLeft("ppLblValorDespesa"), captionTop, 23.929, 7, true, Qt::AlignRight);
    label(region, QStringLiteral("ppLblPercentualDespesa"), QStringLiteral("Proporção (%)"),
          designLeft("ppLblPercentualDespesa"), captionTop, 23.284, 7, true, Qt::AlignRight);

    auto* sub = region->add<ReportSubReport>(QStringLiteral("ppSubReport1"));
    sub->setGeometry(0, 32.0 - top, kWidth, 3.175);
    ReportSection& s = sub->section();
    ReportPipeline* p = m_pipelines[DespesaContabil].get();
    s.setPipeline(p);

    // Grouping by CODIGO_OBJETO_CUSTO gives each cost object a footer for its subtotals. The
    // header has zero height, so it prints nothing.
    ReportGroup* g = s.addGroup(QStringLiteral("ppGroup1"), QStringLiteral("CODIGO_OBJETO_CUSTO"));
    g->setReprintHeaderOnNewPage(false);
    g->header()->setName(QStringLiteral("ppGroupHeaderBand1"));
    g->header()->setHeight(0);
    ReportBand* gf = g->footer();
    gf->setName(QStringLiteral("ppGroupFooterBand1"));
    gf->setHeight(ReportUnits::fromInches(kCostFooterHeight));
    hrule(gf, QStringLiteral("ppLineValorObjetoCusto"), 196.07 - 13.229, 0.2, 13.229);
    hrule(gf, QStringLiteral("ppLinePercentualObjetoCusto"), 223.35 - 13.229, 0.2, 13.229);
    auto* valueSub = sum(gf, QStringLiteral("ppDBCalcValorObjetoCusto"), QStringLiteral("VALOR"),
                         designLeft("ppDBTextValor"), 0.6, 23.929, kMoney);
    // Resetting on the group makes these sums per-cost-object subtotals rather than running
    // totals.
    valueSub->setResetGroup(g);
    auto* shareSub =
        sum(gf, QStringLiteral("ppDBCalcPercentualObjetoCusto"), QStringLiteral("PERCENTUAL"),
            designLeft("ppDBTextPercentual"), 0.6, 23.284, kWeight);
    shareSub->setResetGroup(g);
    // A group with one line would repeat that line as its subtotal, so the rules and sums are
    // hidden. The band also shrinks to the thin height; with two or more lines the full height
    // returns.
    gf->beforePrint = [gf, p] {
        // LINHA_OBJETO_CUSTO of the group's last line is its number of lines.
        const int lines = p->fieldValue(QStringLiteral("LINHA_OBJETO_CUSTO")).toInt();
        for (const char* name : {"ppLineValorObjetoCusto", "ppLinePercentualObjetoCusto",
                                 "ppDBCalcValorObjetoCusto", "ppDBCalcPercentualObjetoCusto"})
            gf->findComponent(QString::fromLatin1(name))->setVisible(lines > 1);
        gf->setHeight(ReportUnits::fromInches(lines == 1 ? kCostFooterThin : kCostFooterHeight));
    };

    ReportBand* d = s.detail();
    d->setName(QStringLiteral("ppDetailBand2"));
    d->setHeight(3.175);
    d->setCanGrow(true);
    // Code and description print only when they change, so each cost object is named once above
    // its accounts.
    dbText(d, QStringLiteral("ppDBTextCodigoObjetoCusto"), p, QStringLiteral("CODIGO_OBJETO_CUSTO"),
           3.569, 0, 8.733, 7, false, Qt::AlignRight)
        ->setSuppressRepeatedValues(true);
    ReportDBText* objeto = dbText(d, QStringLiteral("ppDBTextDescricaoObjetoCusto"), p,
                                  QStringLiteral("DESCRICAO_OBJETO_CUSTO"), 14.417, 0, 62.779, 7,
                                  false, Qt::AlignLeft);
    objeto->setSuppressRepeatedValues(true);
    objeto->setWordWrap(true);
    dbText(d, QStringLiteral("ppDBTextCodigoConta"), p, QStringLiteral("CODIGO_EMPENHO"),
           designLeft("ppDBTextCodigoConta"), 0, 8.733, 7, false, Qt::AlignRight);
    ReportDBText* conta =
        dbText(d, QStringLiteral("ppDBTextDescricaoConta"), p, QStringLiteral("CONTA_CONTABIL"),
               designLeft("ppDBTextDescricaoConta"), 0, 71.438, 7, false, Qt::AlignLeft);
    conta->setWordWrap(true);
    // Expenses paid without an expense account, named as the rows without a cost object are.
    conta->setNullText(QStringLiteral("Sem Conta Contábil"));
    ReportDBText* valor =
        dbText(d, QStringLiteral("ppDBTextValor"), p, QStringLiteral("VALOR"),
               designLeft("ppDBTextValor"), 0, 23.929, 7, false, Qt::AlignRight, kMoney);
    // The key is built per row from the account and cost object. m_porObjetoCusto is read through
    // this at print time, so it reflects the last applyLayoutSwitches call.
    d->beforePrint = [this, p, valor] {
        valor->setFigure(StatementFigureKey::expense(
            p->fieldValue(QStringLiteral("CODIGO_EMPENHO")),
            p->fieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO")), m_porObjetoCusto));
    };
    dbText(d, QStringLiteral("ppDBTextPercentual"), p, QStringLiteral("PERCENTUAL"),
           designLeft("ppDBTextPercentual"), 0, 23.284, 7, false, Qt::AlignRight, kWeight);
    ReportBand* stockHeader = m_report->findBand(QStringLiteral("ppGroupHeaderBand2"));
    // A page that continues the expense list shows its own captions, not the stock ones.
    d->afterPrint = [stockHeader] { stockHeader->setVisible(false); };

    ReportBand* summary = s.summary();
    summary->setName(QStringLiteral("ppSummaryBand1"));
    summary->setHeight(4.233);
    hrule(summary, QStringLiteral("ppLineTotalDespesaTopo"), 0, 0.1, kWidth);
    label(summary, QStringLiteral("ppLblTotalDespesa"), QStringLiteral("TOTAL"), 1.0, 0.55, 20, 7,
          true);
    // The grand totals ignore the cost-object group and sum every expense line of the subreport.
    sum(summary, QStringLiteral("ppDBCalcValor"), QStringLiteral("VALOR"),
        designLeft("ppDBCalcValor"), 0.55, 41.371, kMoney);
    sum(summary, QStringLiteral("ppDBCalcPercentual"), QStringLiteral("PERCENTUAL"),
        designLeft("ppDBCalcPercentual"), 0.55, 23.283, kWeight);
    hrule(summary, QStringLiteral("ppLineTotalDespesaBase"), 0, 3.9, kWidth);
}

void IncomeStatementReport::buildResultRegion() {
    ReportBand* f = m_report->findBand(QStringLiteral("ppGroupFooterBand2"));
    auto* region = f->add<ReportRegion>(QStringLiteral("ppRegion2"));
    constexpr double left = 101.292;
    // The region starts at 101.292 and runs to the right margin, so its children below are placed
    // at page positions minus that left.
    region->setGeometry(left, 36.4, kWidth - left, 15.5);
    region->setKeepTogether(true);
    // Tied to ppRegion1, so this region moves with the expense region above it when that region
    // grows or is hidden.
    region->setShiftRelativeTo(m_report->findComponent(QStringLiteral("ppRegion1")));

    struct Result {
        double offset;
        const char* caption;
        const char* field;
        const char* format;
    };
    static const Result results[] = {
        {0.3, "LUCRO LIQUIDO NO PERÍODO", "LUCRO_LIQUIDO", "##,#0.00"},
        {3.6, "% sobre Faturamento", "PERC_SOBRE_FATURAMENTO", "##,#0.00"},
        {8.4, "Transferência Lucros e Prejuízos", "TRANSF_LUCROS_PREJUIZOS", "##,#0.00"},
        {12.1, "Saldo Apurado no Período", "SALDO_APURADO_PERIODO", "##,#0.00"},
    };
    ReportPipeline* p = m_pipelines[LucroLiquido].get();
    for (const Result& res : results) {
        const QString field = QString::fromLatin1(res.field);
        // Captions right-align to end at 244.475 on the page: 244.475 − 101.292 − 90 = 53.183
        // inside the region, with width 90. The values keep the same page columns as the
        // gross-profit lines.
        label(region, QStringLiteral("ppLbl") + field, QString::fromUtf8(res.caption),
              244.475 - left - 90, res.offset, 90, 7, true, Qt::AlignRight);
        dbText(region, QStringLiteral("ppDBText") + field, p, field, 245.438 - left, res.offset,
               266.076 - 245.438, 7, true, Qt::AlignRight, QString::fromLatin1(res.format));
    }
    ReportBand* stockHeader = m_report->findBand(QStringLiteral("ppGroupHeaderBand2"));
    // Restores the stock header that the expense detail hid, so pages after the expense list show
    // the stock captions again.
    region->onPrint = [stockHeader] { stockHeader->setVisible(true); };
}

void IncomeStatementReport::applyLayoutSwitches(bool quebrarObjetoCusto,
                                                bool movimentacaoBancaria) {
    // Stored for the expense figure keys, which are built at print time from this flag.
    m_porObjetoCusto = quebrarObjetoCusto;
    Report& r = *m_report;
    // With no breakdown, the cost-object captions and the subtotal band are hidden, and every
    // element in kSwitches moves to its without-breakdown left edge.
    r.findComponent(QStringLiteral("pplblCodigoObjetoCusto"))->setVisible(quebrarObjetoCusto);
    r.findComponent(QStringLiteral("pplblDescricaoObjetoCusto"))->setVisible(quebrarObjetoCusto);
    r.findBand(QStringLiteral("ppGroupFooterBand1"))->setVisible(quebrarObjetoCusto);
    for (const Switch& s : kSwitches) {
        r.findComponent(QString::fromLatin1(s.name))
            ->setLeft(ReportUnits::fromInches(quebrarObjetoCusto ? s.with : s.without));
    }
    IncomeStatementPageFrame::setCheckBoxes(r, movimentacaoBancaria, quebrarObjetoCusto);
    // Shows the stock header again in case an earlier print left it hidden through the expense
    // detail's afterPrint.
    r.findBand(QStringLiteral("ppGroupHeaderBand2"))->setVisible(true);
    r.findComponent(QStringLiteral("ppRegion1"))->setVisible(m_data.expenseRegionVisible());
}

} // namespace karve::reports

/*
 * Lays out a comparative income statement as a printed report fed from an in-memory pipeline. The
 * statement's columns are first expanded into print columns (values, vertical analysis and
 * horizontal analysis), which are cut into parts of at most kColumnsPerPage. fillRows() writes one
 * pipeline row per part and line, carrying that part's captions, kinds, values and figure keys in
 * numbered fields. build() groups on the part number so each part starts a new page with its own
 * column header, and gives the detail band a plain and a highlighted set of components, switched
 * per row just before it prints. The header set through setHeader() is read only when the report
 * prints.
 */
#include "ComparativeReport.h"

#include "ComparativeStatement.h"
#include "IncomeStatementPageFrame.h"

#include "MemoryPipeline.h"
#include "Report.h"
#include "ReportDBText.h"
#include "ReportGroup.h"
#include "ReportLabel.h"
#include "ReportLine.h"
#include "StatementFigureKey.h"

namespace karve::reports {

namespace {

using Frame = IncomeStatementPageFrame;

// columnLeft places each slot after the caption area, advancing kColumnWidth plus kColumnGap per
// slot.
constexpr double kCaptionWidth = 62;
constexpr double kColumnWidth = 22;
constexpr double kColumnGap = 1.05;
constexpr double kHeaderHeight = 8.2;
constexpr double kLineHeight = 3.704;

const QString kMoney = QStringLiteral("##,#0.00");

// What one printed column shows: a value, the vertical analysis or the
// horizontal analysis of one of the statement's columns.
struct PrintColumn {
    // kind chooses which of a line's three lists (values, vertical, horizontal) the slot reads,
    // and column indexes that list.
    enum Kind { Value, Vertical, Horizontal } kind;
    int column;
};

// With a total, every column prints its value and only the total gets a vertical analysis, with no
// horizontal analysis: two periods plus a total give value 0, value 1, value 2, AV 2. Without a
// total, each column gives its value and its AV, and every column after the first also gets an AH.
// Three periods give value 0, AV 0, value 1, AV 1, AH 1, value 2, AV 2, AH 2: eight slots.
QList<PrintColumn> printColumns(const ComparativeStatement& s) {
    QList<PrintColumn> out;
    const int columns = static_cast<int>(s.columns().size());
    if (s.hasTotal()) {
        for (int c = 0; c < columns; ++c)
            out << PrintColumn{PrintColumn::Value, c};
        out << PrintColumn{PrintColumn::Vertical, columns - 1};
        return out;
    }
    for (int c = 0; c < columns; ++c) {
        out << PrintColumn{PrintColumn::Value, c} << PrintColumn{PrintColumn::Vertical, c};
        if (c > 0)
            out << PrintColumn{PrintColumn::Horizontal, c};
    }
    return out;
}

QString splitTitle(PeriodSplit split) {
    switch (split) {
    case PeriodSplit::Month:
        return QStringLiteral("Comparativo mensal");
    case PeriodSplit::Quarter:
        return QStringLiteral("Comparativo trimestral");
    case PeriodSplit::Year:
        return QStringLiteral("Comparativo anual");
    case PeriodSplit::PreviousYear:
        return QStringLiteral("Comparativo com o ano anterior");
    // Any other split leaves the title blank.
    default:
        return QString();
    }
}

// Builds numbered field and component names; for example, field("VALOR", 2) gives "VALOR2". This
// ties each pipeline field to the slot component that prints it.
QString field(const char* prefix, int index) {
    return QString::fromLatin1(prefix) + QString::number(index);
}

// Slot 0 starts at 62 and slot 1 at 62 + 22 + 1.05 = 85.05.
double columnLeft(int slot) {
    return kCaptionWidth + slot * (kColumnWidth + kColumnGap);
}

} // namespace

ComparativeReport::ComparativeReport(const ComparativeStatement& statement)
    : m_statement(statement), m_report(std::make_unique<Report>()),
      m_pipeline(std::make_unique<MemoryPipeline>()) {
    m_pipeline->setName(QStringLiteral("ppPipelineComparativo"));
    fillRows();
    build();
}

ComparativeReport::~ComparativeReport() = default;

Report& ComparativeReport::report() {
    return *m_report;
}

void ComparativeReport::setHeader(const IncomeStatementHeader& header, bool movimentacaoBancaria,
                                  bool quebrarObjetoCusto) {
    // m_header is read by the beforePrint callback when the report prints, so it only needs to be
    // set before printing. The check boxes, by contrast, are set on the report now.
    m_header = header;
    Frame::setCheckBoxes(*m_report, movimentacaoBancaria, quebrarObjetoCusto);
}

QString ComparativeReport::figureInColumn(const QString& figure, int column) const {
    // The last column is the total only when hasTotal() is true. Every other column becomes a
    // one-based period key: column 0 gives period 1.
    if (m_statement.hasTotal() && column == static_cast<int>(m_statement.columns().size()) - 1)
        return StatementFigureKey::inTotal(figure);
    return StatementFigureKey::inPeriod(figure, column + 1);
}

// One row per (page of columns, line); the page's column captions travel on
// every row so the part's header can print them.
void ComparativeReport::fillRows() {
    const QList<PrintColumn> columns = printColumns(m_statement);
    const QList<ComparativeLine>& lines = m_statement.lines();
    // part numbers the pages of print columns. Each part takes up to kColumnsPerPage slots, and
    // the last takes only what is left over, so its rows carry fewer numbered fields.
    for (int first = 0, part = 0; first < columns.size(); first += kColumnsPerPage, ++part) {
        const int count = std::min<int>(kColumnsPerPage, static_cast<int>(columns.size()) - first);
        for (const ComparativeLine& l : lines) {
            QVariantMap row;
            row.insert(QStringLiteral("PARTE"), part);
            // Result, expense-total and cost-object lines print with the highlighted set of
            // components, and expense lines are indented by three spaces.
            const bool strong = l.kind == ComparativeLine::Kind::Result ||
                                l.kind == ComparativeLine::Kind::ExpenseTotal ||
                                l.kind == ComparativeLine::Kind::CostObject;
            row.insert(QStringLiteral("DESTAQUE"), strong);
            const QString indent =
                l.kind == ComparativeLine::Kind::Expense ? QStringLiteral("   ") : QString();
            row.insert(QStringLiteral("LINHA"), indent + l.caption);
            for (int i = 0; i < count; ++i) {
                const PrintColumn& pc = columns.at(first + i);
                // Every slot carries the caption of its statement column, so a value, its AV and
                // its AH share a caption and are told apart by TIPO.
                row.insert(field("TITULO", i), m_statement.columnCaption(pc.column));
                QVariant value;
                switch (pc.kind) {
                case PrintColumn::Value:
                    row.insert(field("TIPO", i), QStringLiteral("Valor"));
                    value = l.values.at(pc.column);
                    // Only value slots of lines that have a figure get a FIGURA field; analysis
                    // slots and lines without a figure have none.
                    if (!l.figure.isEmpty())
                        row.insert(field("FIGURA", i), figureInColumn(l.figure, pc.column));
                    break;
                case PrintColumn::Vertical:
                    row.insert(field("TIPO", i), QStringLiteral("AV %"));
                    // An empty analysis leaves value as a null QVariant, so the slot prints blank.
                    if (l.vertical.at(pc.column))
                        value = *l.vertical.at(pc.column);
                    break;
                case PrintColumn::Horizontal:
                    row.insert(field("TIPO", i), QStringLiteral("AH %"));
                    if (l.horizontal.at(pc.column))
                        value = *l.horizontal.at(pc.column);
                    break;
                }
                row.insert(field("VALOR", i), value);
            }
            m_pipeline->appendRow(row);
        }
    }
}

void ComparativeReport::build() {
    Report& r = *m_report;
    Frame::setUpPage(r);
    r.setPipeline(m_pipeline.get());
    r.beforePrint = [this] {
        Frame::beforePrint(*m_report, logoProvider, [this] { return m_header; });
    };
    Frame::buildPageHeader(r);

    // The header and detail bands get one component set per slot of a full part. On the last part,
    // the slots beyond its count are bound to fields its rows never set.
    const int slots =
        std::min<int>(kColumnsPerPage, static_cast<int>(printColumns(m_statement).size()));
    ReportGroup* g = r.addGroup(QStringLiteral("ppGroupParte"), QStringLiteral("PARTE"));
    // Grouping on PARTE with a new page per group starts each part of columns on its own page; its
    // header is reprinted on following pages and the group is kept together.
    g->setNewPage(true);
    g->setReprintHeaderOnNewPage(true);
    g->setKeepTogether(true);
    ReportBand* h = g->header();
    h->setName(QStringLiteral("ppGroupHeaderParte"));
    h->setHeight(kHeaderHeight);
    Frame::hrule(h, QStringLiteral("ppLineCabecalhoTopo"), 0, 0, Frame::kWidth);
    Frame::label(h, QStringLiteral("ppLblComparativo"), splitTitle(m_statement.split()), 1.118, 1.0,
                 kCaptionWidth - 2, 8, true);
    for (int i = 0; i < slots; ++i) {
        auto* title = h->add<ReportDBText>(field("ppDBTitulo", i));
        title->setGeometry(columnLeft(i), 1.0, kColumnWidth, Frame::lineHeight(7));
        title->setField(m_pipeline.get(), field("TITULO", i));
        title->setFont(7, true);
        title->setAlignment(Qt::AlignRight);
        // A period that is not a whole month, quarter or year is captioned
        // with both of its dates, wider than the column.
        title->setShrinkToFit(true);
        auto* kind = h->add<ReportDBText>(field("ppDBTipo", i));
        kind->setGeometry(columnLeft(i), 4.3, kColumnWidth, Frame::lineHeight(7));
        kind->setField(m_pipeline.get(), field("TIPO", i));
        kind->setFont(7, true);
        kind->setAlignment(Qt::AlignRight);
    }
    Frame::hrule(h, QStringLiteral("ppLineCabecalhoBase"), 0, kHeaderHeight - 0.4, Frame::kWidth);

    // Plain and highlighted lines: the detail shows the pair that fits the row.
    ReportBand* d = r.detail();
    d->setName(QStringLiteral("ppDetailComparativo"));
    d->setHeight(kLineHeight);
    // The two sets sit at the same positions and differ only in boldness; exactly one set is
    // visible for any row.
    for (const bool strong : {false, true}) {
        const QString suffix = strong ? QStringLiteral("Destaque") : QString();
        auto* caption = d->add<ReportDBText>(QStringLiteral("ppDBLinha") + suffix);
        caption->setGeometry(1.118, 0.265, kCaptionWidth - 2, Frame::lineHeight(7));
        caption->setField(m_pipeline.get(), QStringLiteral("LINHA"));
        caption->setFont(7, strong);
        for (int i = 0; i < slots; ++i) {
            auto* value = d->add<ReportDBText>(field("ppDBValor", i) + suffix);
            value->setGeometry(columnLeft(i), 0.265, kColumnWidth, Frame::lineHeight(7));
            value->setField(m_pipeline.get(), field("VALOR", i));
            value->setFont(7, strong);
            value->setAlignment(Qt::AlignRight);
            value->setDisplayFormat(kMoney);
        }
    }
    MemoryPipeline* p = m_pipeline.get();
    // Before each row prints, the set matching the row's DESTAQUE is shown and the other hidden,
    // and both sets' value components receive that slot's FIGURA text. The callback captures the
    // band and pipeline pointers and the slot count, not this.
    d->beforePrint = [d, p, slots] {
        const bool strong = p->fieldValue(QStringLiteral("DESTAQUE")).toBool();
        for (const bool highlighted : {false, true}) {
            const QString suffix = highlighted ? QStringLiteral("Destaque") : QString();
            d->findComponent(QStringLiteral("ppDBLinha") + suffix)
                ->setVisible(highlighted == strong);
            for (int i = 0; i < slots; ++i) {
                ReportComponent* value = d->findComponent(field("ppDBValor", i) + suffix);
                value->setVisible(highlighted == strong);
                value->setFigure(p->fieldValue(field("FIGURA", i)).toString());
            }
        }
    };
    ReportBand* f = g->footer();
    f->setName(QStringLiteral("ppGroupFooterParte"));
    // A short footer closes each part with a rule.
    f->setHeight(1);
    Frame::hrule(f, QStringLiteral("ppLineRodapeParte"), 0, 0.3, Frame::kWidth);

    Frame::buildPageFooter(r);
}

} // namespace karve::reports

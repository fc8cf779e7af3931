// The printed comparative statement laid out into pages and dumped as text,
// compared with the files in golden/ (KARVE_UPDATE_GOLDEN=1 rewrites them).
#include "ComparativePeriods.h"
#include "ComparativeReport.h"
#include "ComparativeStatement.h"
#include "IncomeStatementFigures.h"
#include "IncomeStatementHeader.h"

#include "FixtureSql.h"
#include "FormatSettings.h"
#include "GoldenText.h"
#include "Report.h"
#include "ReportDocument.h"
#include "ReportTextDevice.h"

#include <QtTest>

using karve::ReportDocument;
using karve::ReportDrawItem;
using karve::reports::ComparativePeriods;
using karve::reports::ComparativeReport;
using karve::reports::ComparativeStatement;
using karve::reports::IncomeStatementFigures;
using karve::reports::IncomeStatementHeader;
using karve::reports::PeriodSplit;
using karve::reports::QueryRows;
using karve::reports::StatementPeriod;
using karve::test::FixtureSql;

namespace {

// A column's figures: sales and costs that grow with n, two expense accounts
// (the second only in even columns).
IncomeStatementFigures column(const StatementPeriod& period, int n) {
    // Builds one column from n, so each column can be checked by hand. For n=2: sales 2000, cost
    // 1200, gross profit 800, updated profit 800-10+5-1=794, energy 50, net profit 794-200-50=544.
    IncomeStatementFigures f;
    f.period = period;
    const double sales = 1000.0 * n;
    const double cost = 600.0 * n;
    f.queries[IncomeStatementFigures::Relatorio] =
        QueryRows{QStringLiteral("Qr_Relatorio"),
                  {QStringLiteral("VALOR_TOTAL_VENDA"), QStringLiteral("SALDO"),
                   QStringLiteral("LUCRO_BRUTO")},
                  {{sales, cost, sales - cost}}};
    f.queries[IncomeStatementFigures::Recebimentos] =
        QueryRows{QStringLiteral("Qr_Recebimentos"),
                  {QStringLiteral("ACRESCIMO"), QStringLiteral("DESCONTO")},
                  {{2.5 * n, 10.0}}};
    f.queries[IncomeStatementFigures::Pagamento] =
        QueryRows{QStringLiteral("Qr_Pagamento"),
                  {QStringLiteral("PAGAMENTO_ACRESCIMO"), QStringLiteral("PAGAMENTO_DESCONTO")},
                  {{1.0, 0.0}}};
    // Updated profit is gross profit, minus the client discount of 10, plus client interest of
    // 2.5n, minus the payment interest of 1.0, matching the three queries above.
    const double updated = sales - cost - 10.0 + 2.5 * n - 1.0;
    f.queries[IncomeStatementFigures::LucroBrutoAtualizado] =
        QueryRows{QStringLiteral("Qr_LucroBrutoAtualizado"),
                  {QStringLiteral("LUCRO_BRUTO"), QStringLiteral("LUCRO_BRUTO_ATUALIZADO")},
                  {{sales - cost, updated}}};
    // The columns are the account code, account name, two empty cost-object fields, the account's
    // own value and the column's expense total.
    QueryRows expenses{QStringLiteral("Qr_DespesaContabil"),
                       {QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("CONTA_CONTABIL"),
                        QStringLiteral("CODIGO_OBJETO_CUSTO"),
                        QStringLiteral("DESCRICAO_OBJETO_CUSTO"), QStringLiteral("VALOR"),
                        QStringLiteral("VALOR_TOTAL")},
                       {}};
    // Energy exists only for even n, so in odd columns account 301 has no row at all. The layout
    // must still print it there as 0,00.
    const double energy = n % 2 == 0 ? 50.0 : 0.0;
    // VALOR_TOTAL holds the column's whole expense total (200 plus energy) and repeats it on each
    // row.
    expenses.rows << QVariantList{
        300, QStringLiteral("Aluguel"), QVariant(), QVariant(), 200.0, 200.0 + energy};
    if (energy > 0)
        expenses.rows << QVariantList{
            301, QStringLiteral("Energia"), QVariant(), QVariant(), energy, 200.0 + energy};
    f.queries[IncomeStatementFigures::DespesaContabil] = expenses;
    // Net profit is the updated profit less both expenses; for n=1 that is 391.5-200-0=191.5.
    f.queries[IncomeStatementFigures::LucroLiquido] = QueryRows{QStringLiteral("Qr_LucroLiquido"),
                                                                {QStringLiteral("LUCRO_LIQUIDO")},
                                                                {{updated - 200.0 - energy}}};
    return f;
}

// Gives the fixed header fields; only the period text changes from row to row.
IncomeStatementHeader header(const QString& period) {
    IncomeStatementHeader h;
    h.empresaLocal = QStringLiteral(" <Todas>");
    h.empresa = QStringLiteral("Matriz Ltda");
    h.periodo = period;
    h.relativo = QStringLiteral("Vencimento");
    h.dataBase = QStringLiteral("31/12/2024");
    h.contaContabil = QStringLiteral(" - <Todas>");
    h.almoxarifado = QStringLiteral("10");
    h.tipoGrupo = QStringLiteral("Produtos");
    h.familia = QStringLiteral(" - <Todas>");
    h.grupo = QStringLiteral("0 - <Todos>");
    h.nomeUsuario = QStringLiteral("KARVE");
    return h;
}

// Builds one column per period from ComparativePeriods, with n counting from 1. When the split has
// a total, it adds one more column for the whole chosen period with the next n. That total comes
// from column(), not from a sum of the periods. For the year by month it is column 13 with sales
// 13000, which the figure test expects.
ComparativeStatement statement(const QString& from, const QString& to, PeriodSplit split) {
    const StatementPeriod chosen{FixtureSql::day(from), FixtureSql::day(to)};
    QList<IncomeStatementFigures> columns;
    int n = 1;
    for (const StatementPeriod& p : ComparativePeriods::periods(chosen, split))
        columns << column(p, n++);
    const bool total = ComparativePeriods::hasTotal(split);
    if (total)
        columns << column(chosen, n);
    ComparativeStatement s;
    s.setFigures(columns, split, total);
    return s;
}

// Keeps only the text items of one page, so the checks below can search for captions and headings
// by exact string.
QStringList texts(const ReportDocument& doc, int page) {
    QStringList out;
    for (const ReportDrawItem& i : doc.page(page).items) {
        if (i.kind == ReportDrawItem::Kind::Text)
            out << i.text;
    }
    return out;
}

} // namespace

class TestComparativeLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Fixes the separators before each test so figures print as 1.000,00 on any machine; cleanup
    // restores the system setting so later tests are unaffected.
    void init() {
        karve::FormatSettings::setDecimalSeparator(QLatin1Char(','));
        karve::FormatSettings::setThousandSeparator(QLatin1Char('.'));
    }
    void cleanup() { karve::FormatSettings::resetToSystem(); }

    void golden_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("split");
        QTest::addColumn<int>("pages");
        // The pages column is the page count the layout must produce for that split.
        QTest::newRow("comparative_quarters") << "2024-01-01"
                                              << "2024-06-30" << int(PeriodSplit::Quarter) << 1;
        // Twelve months, the total and its vertical analysis: fourteen
        // columns over two pages.
        QTest::newRow("comparative_year_by_month") << "2024-01-01"
                                                   << "2024-12-31" << int(PeriodSplit::Month) << 2;
        // A leap-year February, so the chosen period ends on the 29th.
        QTest::newRow("comparative_previous_year")
            << "2024-02-01"
            << "2024-02-29" << int(PeriodSplit::PreviousYear) << 1;
    }
    void golden() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, split);
        QFETCH(int, pages);
        // The int split from the data table is cast back to PeriodSplit.
        const ComparativeStatement s = statement(from, to, static_cast<PeriodSplit>(split));
        ComparativeReport report(s);
        report.setHeader(header(from + QStringLiteral(" a ") + to), false, false);
        // A fixed print date and time keeps the dumped text, and so the golden comparison,
        // independent of the clock.
        report.report().setPrintDateTime(FixtureSql::day(QStringLiteral("2025-01-02")) + 0.5);
        const auto doc = report.report().generate();
        // isComplete must hold before the page count and texts are checked.
        QVERIFY(doc->isComplete());
        QCOMPARE(doc->pageCount(), pages);
        // Every page carries the statement's header and every line caption.
        for (int p = 0; p < doc->pageCount(); ++p) {
            const QStringList t = texts(*doc, p);
            QVERIFY(t.contains(QStringLiteral("Demonstrativo do Resultado do Exercício")));
            QVERIFY(t.contains(QStringLiteral("Vendas")));
            QVERIFY(t.contains(QStringLiteral("   301 - Energia")));
            QVERIFY(t.contains(QStringLiteral("LUCRO LIQUIDO NO PERÍODO")));
        }
        // The data tag names the golden file. mismatch returns an empty string on a match, and
        // otherwise a description that QVERIFY2 prints.
        const QString diff = karve::test::GoldenText::mismatch(
            karve::ReportTextDevice::toText(*doc), QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The months run on across pages: the first page ends with August, the
    // second starts with September and ends with the total's share of sales.
    void columnsSplitAcrossPages() {
        // The same twelve-month statement as the golden row, built without a header, to check only
        // how the columns fall onto pages.
        const ComparativeStatement s = statement(QStringLiteral("2024-01-01"),
                                                 QStringLiteral("2024-12-31"), PeriodSplit::Month);
        ComparativeReport report(s);
        const auto doc = report.report().generate();
        QCOMPARE(doc->pageCount(), 2);
        const QStringList first = texts(*doc, 0);
        const QStringList second = texts(*doc, 1);
        QVERIFY(first.contains(QStringLiteral("jan/2024")));
        QVERIFY(first.contains(QStringLiteral("ago/2024")));
        QVERIFY(!first.contains(QStringLiteral("set/2024")));
        QVERIFY(second.contains(QStringLiteral("set/2024")));
        QVERIFY(second.contains(QStringLiteral("Total")));
        // The vertical-analysis heading appears once on the second page, for the total column
        // only.
        QCOMPARE(second.count(QStringLiteral("AV %")), 1);
        QVERIFY(!second.contains(QStringLiteral("jan/2024")));
    }

    // Each value of a line with documents is named with its column: the
    // periods by number, the whole period as the total; the analysis
    // columns and the results are not figures.
    void figuresAreNamedWithTheirColumn() {
        // Gathers every draw item that carries a figure index from all pages, keyed by the
        // document's figure key, so each printed value can be looked up by line and column.
        const ComparativeStatement s = statement(QStringLiteral("2024-01-01"),
                                                 QStringLiteral("2024-12-31"), PeriodSplit::Month);
        ComparativeReport report(s);
        const auto doc = report.report().generate();
        QMap<QString, QString> figures;
        for (int p = 0; p < doc->pageCount(); ++p) {
            for (const ReportDrawItem& i : doc->page(p).items) {
                // Items with a negative figure index are captions, headings, analysis cells or
                // results, and are left out.
                if (i.figure >= 0)
                    figures.insert(doc->figureKey(i.figure), i.text);
            }
        }
        // Period 1 sales are 1000*1, printed with the separators set in init.
        QCOMPARE(figures.value(QStringLiteral("sales@period=1")), QStringLiteral("1.000,00"));
        QCOMPARE(figures.value(QStringLiteral("sales@period=12")), QStringLiteral("12.000,00"));
        QCOMPARE(figures.value(QStringLiteral("sales@period=total")), QStringLiteral("13.000,00"));
        // Cost for period 2 is 600*2=1200.
        QCOMPARE(figures.value(QStringLiteral("cost-of-goods-sold@period=2")),
                 QStringLiteral("1.200,00"));
        // Client interest for period 2 is 2.5*2=5.
        QCOMPARE(figures.value(QStringLiteral("client-interest@period=2")), QStringLiteral("5,00"));
        QCOMPARE(figures.value(QStringLiteral("expense:account=300@period=3")),
                 QStringLiteral("200,00"));
        // An account absent from a column still prints there (0,00), and is named.
        QCOMPARE(figures.value(QStringLiteral("expense:account=301@period=1")),
                 QStringLiteral("0,00"));
        // 13 columns of 8 figure lines: nothing else.
        QCOMPARE(figures.size(), 13 * 8);
        // No key may start with LUCRO: the profit result lines are printed but not named as
        // figures.
        for (const QString& key : figures.keys())
            QVERIFY2(!key.startsWith(QStringLiteral("LUCRO")), qPrintable(key));
    }
};

// Runs with a full application object.
QTEST_MAIN(TestComparativeLayout)
#include "tst_comparativelayout.moc"

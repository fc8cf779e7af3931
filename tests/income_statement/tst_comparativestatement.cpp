// The comparative statement over a small fixture database: every column is
// the single run of its period, the analysis columns, and the workbook.
#include "ComparativeColumnLimit.h"
#include "ComparativeExport.h"
#include "ComparativePeriods.h"
#include "ComparativeStatement.h"
#include "IncomeStatementData.h"
#include "IncomeStatementFigures.h"
#include "IncomeStatementParameters.h"
#include "IncomeStatementWorkbook.h"

#include "DateTimeValue.h"
#include "DecimalSum.h"
#include "Exception.h"
#include "FixtureSql.h"
#include "PeriodFixture.h"
#include "ServerTestDatabase.h"
#include "TestDatabase.h"
#include "XlsxReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using karve::reports::ComparativeColumnLimit;
using karve::reports::ComparativeExport;
using karve::reports::ComparativeLine;
using karve::reports::ComparativePeriods;
using karve::reports::ComparativeStatement;
using karve::reports::IncomeStatementData;
using karve::reports::IncomeStatementFigures;
using karve::reports::IncomeStatementParameters;
using karve::reports::IncomeStatementWorkbook;
using karve::reports::PeriodSplit;
using karve::reports::QueryRows;
using karve::reports::StatementPeriod;
using karve::test::FixtureSql;

namespace {

// Fixes the parameters every case shares: company 1, warehouse 10 and a base date of 2024-12-31,
// against which the fixture's expected figures hold. Only the period and whether expenses go under
// cost objects vary.
IncomeStatementParameters parameters(const QString& from, const QString& to, bool costObjects) {
    IncomeStatementParameters p;
    p.company = 1;
    p.from = FixtureSql::day(from);
    p.to = FixtureSql::day(to);
    p.baseDate = FixtureSql::day(QStringLiteral("2024-12-31"));
    p.warehouses = {10};
    p.costObjects = costObjects;
    return p;
}

// Takes the parameters by value and replaces only their period, so every other setting matches the
// comparative run's. The figures read are tagged with that period.
IncomeStatementFigures singleRun(IncomeStatementParameters p, const StatementPeriod& period) {
    p.from = period.from;
    p.to = period.to;
    IncomeStatementData data;
    data.run(p);
    return IncomeStatementFigures::read(data, period);
}

// Dates travel as double values; this turns one into an ISO date for messages and for comparison
// with the data tables.
QString day(double value) {
    return karve::DateTimeValue::toDate(value).toString(Qt::ISODate);
}

// Gives the from/to form the data rows use, e.g. 2024-02-01/2024-02-29.
QString periodText(const StatementPeriod& p) {
    return day(p.from) + QLatin1Char('/') + day(p.to);
}

// A comparative column holds exactly what a single run of its period reads:
// all six queries, every row and field.
void sameAsSingleRun(const IncomeStatementFigures& column, const IncomeStatementParameters& params,
                     bool* someRows) {
    // A QVERIFY2 in this helper returns only from the helper, so callers check
    // QTest::currentTestFailed after each call. someRows is ORed across calls, letting a caller
    // confirm that some query had rows and the equality was not between empty results.
    const IncomeStatementFigures single = singleRun(params, column.period);
    for (int q = 0; q < IncomeStatementFigures::QueryCount; ++q) {
        const QueryRows& got = column.queries[static_cast<size_t>(q)];
        const QueryRows& want = single.queries[static_cast<size_t>(q)];
        // The failure message names the period and the query that differ.
        const QByteArray where =
            (periodText(column.period) + QLatin1Char(' ') + want.name).toUtf8();
        QVERIFY2(got.fields == want.fields, where.constData());
        QVERIFY2(got.rows == want.rows, where.constData());
        *someRows = *someRows || !got.rows.isEmpty();
    }
}

// Returns the first line with that caption, or null when none matches.
const ComparativeLine* lineNamed(const ComparativeStatement& s, const QString& caption) {
    for (const ComparativeLine& l : s.lines()) {
        if (l.caption == caption)
            return &l;
    }
    return nullptr;
}

// Fills only two queries by hand: one Relatorio row whose sales and gross profit both equal the
// given sales, and a LucroLiquido row holding the net result. This lets buildLines be tested
// without a database.
IncomeStatementFigures figures(double sales, double net) {
    IncomeStatementFigures f;
    f.queries[IncomeStatementFigures::Relatorio] =
        QueryRows{QStringLiteral("Qr_Relatorio"),
                  {QStringLiteral("VALOR_TOTAL_VENDA"), QStringLiteral("SALDO"),
                   QStringLiteral("LUCRO_BRUTO")},
                  {{sales, 0.0, sales}}};
    f.queries[IncomeStatementFigures::LucroLiquido] =
        QueryRows{QStringLiteral("Qr_LucroLiquido"), {QStringLiteral("LUCRO_LIQUIDO")}, {{net}}};
    return f;
}

} // namespace

class TestComparativeStatement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void periods_data();
    void periods();
    void columnLimit_data();
    void columnLimit();
    void columnsEqualSingleRuns_data();
    void columnsEqualSingleRuns();
    void wholePeriodAddsItsPartsExactly_data();
    void wholePeriodAddsItsPartsExactly();
    void previousYearAcrossLeapDay();
    void previousYearOfWholeMonths_data();
    void previousYearOfWholeMonths();
    void analysis_data();
    void analysis();
    void accountInOneMonthOnly_data();
    void accountInOneMonthOnly();
    void linesNameTheirFigures_data();
    void linesNameTheirFigures();
    void jsonAndCsv();
    void workbookReadBack();
};

// The same cases run on the PostgreSQL server (KARVE_TEST_ENGINE=postgres).
void TestComparativeStatement::initTestCase() {
    // When the PostgreSQL engine is asked for but no server URI is set, the whole class is
    // skipped, since QSKIP in initTestCase skips every test function.
    if (karve::test::ServerTestDatabase::wanted() &&
        karve::test::ServerTestDatabase::uri().isEmpty())
        QSKIP("KARVE_TEST_PG_URI is not set: no PostgreSQL server to run on");
}

void TestComparativeStatement::periods_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("split");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("firstCaption");

    // January is cut at the 15th and March at the 10th. A cut month's caption gives both of its
    // dates.
    QTest::newRow("months cut at both ends")
        << "2024-01-15"
        << "2024-03-10" << int(PeriodSplit::Month)
        << QStringList{"2024-01-15/2024-01-31", "2024-02-01/2024-02-29", "2024-03-01/2024-03-10"}
        << "15/01/2024 a 31/01/2024";
    // A whole month is captioned by month and year, as jan/2025.
    QTest::newRow("a whole year by month")
        << "2025-01-01"
        << "2025-12-31" << int(PeriodSplit::Month)
        << QStringList{"2025-01-01/2025-01-31", "2025-02-01/2025-02-28", "2025-03-01/2025-03-31",
                       "2025-04-01/2025-04-30", "2025-05-01/2025-05-31", "2025-06-01/2025-06-30",
                       "2025-07-01/2025-07-31", "2025-08-01/2025-08-31", "2025-09-01/2025-09-30",
                       "2025-10-01/2025-10-31", "2025-11-01/2025-11-30", "2025-12-01/2025-12-31"}
        << "jan/2025";
    // Quarters follow the calendar: February to March is the rest of the first quarter, then the
    // whole second, then July to August.
    QTest::newRow("quarters") << "2024-02-01"
                              << "2024-08-31" << int(PeriodSplit::Quarter)
                              << QStringList{"2024-02-01/2024-03-31", "2024-04-01/2024-06-30",
                                             "2024-07-01/2024-08-31"}
                              << "01/02/2024 a 31/03/2024";
    // A whole year is captioned by the year alone; 2024 is cut at June.
    QTest::newRow("years") << "2023-01-01"
                           << "2024-06-30" << int(PeriodSplit::Year)
                           << QStringList{"2023-01-01/2023-12-31", "2024-01-01/2024-06-30"}
                           << "2023";
    // A single leap day still gives one column.
    QTest::newRow("one day") << "2024-02-29"
                             << "2024-02-29" << int(PeriodSplit::Month)
                             << QStringList{"2024-02-29/2024-02-29"} << "29/02/2024 a 29/02/2024";
    // The previous-year column comes first and the chosen period last. A whole February maps to
    // the whole previous February, which ends on the 28th.
    QTest::newRow("previous year, leap day")
        << "2024-02-01"
        << "2024-02-29" << int(PeriodSplit::PreviousYear)
        << QStringList{"2023-02-01/2023-02-28", "2024-02-01/2024-02-29"}
        << "01/02/2023 a 28/02/2023";
    // 29 February 2023 does not exist, so the earlier period starts on the 28th.
    QTest::newRow("previous year from a leap day")
        << "2024-02-29"
        << "2024-03-31" << int(PeriodSplit::PreviousYear)
        << QStringList{"2023-02-28/2023-03-31", "2024-02-29/2024-03-31"}
        << "28/02/2023 a 31/03/2023";
}

void TestComparativeStatement::periods() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, split);
    QFETCH(QStringList, expected);
    QFETCH(QString, firstCaption);
    // The split travels through the data table as an int and is cast back to PeriodSplit here.
    const StatementPeriod chosen{FixtureSql::day(from), FixtureSql::day(to)};
    const auto s = static_cast<PeriodSplit>(split);
    QStringList got;
    const QList<StatementPeriod> periods = ComparativePeriods::periods(chosen, s);
    for (const StatementPeriod& p : periods)
        got << periodText(p);
    QCOMPARE(got, expected);
    // Only the first period's caption is checked, since the first period is the one each row makes
    // cut or whole.
    QCOMPARE(ComparativePeriods::caption(periods.first(), s), firstCaption);
}

void TestComparativeStatement::columnLimit_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("split");
    QTest::addColumn<qint64>("count");
    // 2015 to 2024 by month is 120, exactly the limit. Moved to the 15th and the 10th, the range
    // touches 121 months, January 2015 to January 2025.
    QTest::newRow("ten years by month, the most")
        << "2015-01-01"
        << "2024-12-31" << int(PeriodSplit::Month) << qint64(120);
    QTest::newRow("ten years by month, cut at both ends")
        << "2015-01-15"
        << "2025-01-10" << int(PeriodSplit::Month) << qint64(121);
    // 1900 to 2099 is 200 years: 2400 months or 800 quarters. Even the 200 years split by year
    // stay over the limit.
    QTest::newRow("a mistyped year by month")
        << "1900-01-01"
        << "2099-12-31" << int(PeriodSplit::Month) << qint64(2400);
    // 20 November to 5 January touches the fourth quarter of 2023 and the first of 2024, so 2.
    QTest::newRow("quarters across a year's end")
        << "2023-11-20"
        << "2024-01-05" << int(PeriodSplit::Quarter) << qint64(2);
    QTest::newRow("quarters over centuries")
        << "1900-03-31"
        << "2099-10-01" << int(PeriodSplit::Quarter) << qint64(800);
    QTest::newRow("years") << "1900-12-31"
                           << "2099-01-01" << int(PeriodSplit::Year) << qint64(200);
    // A previous-year comparison has two columns however long the period is.
    QTest::newRow("previous year of a long period")
        << "1900-01-01"
        << "2099-12-31" << int(PeriodSplit::PreviousYear) << qint64(2);
}

// The columns are counted from the dates alone and agree with the periods
// the split gives; beyond the limit the run is refused before anything is
// read, with a message that names the limit and the count.
void TestComparativeStatement::columnLimit() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, split);
    QFETCH(qint64, count);
    const StatementPeriod chosen{FixtureSql::day(from), FixtureSql::day(to)};
    const auto s = static_cast<PeriodSplit>(split);
    // periodCount works from the dates alone. The periods list is built only up to 1000, so the
    // 2400-month case is counted but never listed.
    QCOMPARE(ComparativeColumnLimit::periodCount(chosen, s), count);
    if (count <= 1000)
        QCOMPARE(ComparativePeriods::periods(chosen, s).size(), count);
    const std::optional<QString> refusal = ComparativeColumnLimit::refusal(chosen, s);
    // A refusal exists exactly when the count exceeds kMaxPeriods. Its message must hold 120 with
    // spaces around it, as well as the count itself.
    QCOMPARE(refusal.has_value(), count > ComparativeColumnLimit::kMaxPeriods);
    if (!refusal)
        return;
    QVERIFY2(refusal->contains(QStringLiteral(" 120 ")), qPrintable(*refusal));
    QVERIFY2(refusal->contains(QString::number(count)), qPrintable(*refusal));
    // The statement itself refuses it too, with the same text, before any reading.
    ComparativeStatement statement;
    // run must throw the same text as refusal, showing that the statement checks the limit before
    // reading.
    IncomeStatementParameters p = parameters(from, to, false);
    try {
        statement.run(p, s);
        QFAIL("ran");
    } catch (const karve::Exception& e) {
        QCOMPARE(e.message(), *refusal);
    }
    // No column is left behind by the refused run.
    QVERIFY(statement.columns().isEmpty());
}

void TestComparativeStatement::columnsEqualSingleRuns_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("split");
    QTest::addColumn<bool>("costObjects");
    QTest::newRow("months") << "2024-01-01"
                            << "2024-03-31" << int(PeriodSplit::Month) << false;
    // The dates fall mid-month, so the first and last months are cut, and expenses are read under
    // cost objects.
    QTest::newRow("months by cost object") << "2024-01-10"
                                           << "2024-03-20" << int(PeriodSplit::Month) << true;
    QTest::newRow("quarters") << "2024-01-01"
                              << "2024-06-30" << int(PeriodSplit::Quarter) << false;
    // Read in several statements, every one within what both engines accept.
    QTest::newRow("ten years by month, the most columns")
        << "2015-01-01"
        << "2024-12-31" << int(PeriodSplit::Month) << true;
}

// Every column, the whole period's included, holds exactly what a single run
// of its period reads: all six queries, every row and field.
void TestComparativeStatement::columnsEqualSingleRuns() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, split);
    QFETCH(bool, costObjects);
    karve::test::TestDatabase db;
    karve::test::PeriodFixture::load(db);
    const IncomeStatementParameters params = parameters(from, to, costObjects);
    ComparativeStatement statement;
    // run fills one column per period and, for a split, a last one over the whole period.
    statement.run(params, static_cast<PeriodSplit>(split));
    // A split has a whole-period column, so hasTotal holds. periodCount counts only the periods,
    // not that column.
    QVERIFY(statement.hasTotal());
    const QList<StatementPeriod> periods =
        ComparativePeriods::periods({params.from, params.to}, static_cast<PeriodSplit>(split));
    QCOMPARE(statement.periodCount(), periods.size());
    // The last column covers the whole chosen period.
    QCOMPARE(statement.columns().last().period, (StatementPeriod{params.from, params.to}));
    bool someRows = false;
    // A long comparative is read in runs of periods: its columns on either
    // side of each run's end stand for the others.
    QList<qsizetype> compared;
    // With up to 30 columns, all are compared. Beyond that, columns 0, 24, 25, 49 and so on are
    // taken, plus the last. For ten years by month, 121 columns, that gives 0, 24, 25, 49, 50, 74,
    // 75, 99, 100 and 120.
    const qsizetype count = statement.columns().size();
    for (qsizetype c = 0; c < count; ++c)
        if (count <= 30 || c % 25 == 0 || c % 25 == 24 || c == count - 1)
            compared << c;
    for (const qsizetype c : compared) {
        sameAsSingleRun(statement.columns().at(c), params, &someRows);
        // A failed comparison stops here, so only its first mismatch is reported.
        if (QTest::currentTestFailed())
            return;
    }
    // Guards against a pass where every query compared empty with empty.
    QVERIFY(someRows);
    // The whole period is its own run, not the sum of the columns: closing
    // stock is not additive.
    const ComparativeLine* sales = lineNamed(statement, QStringLiteral("Vendas"));
    QVERIFY(sales);
    // Sales add up, unlike closing stock, so the whole column's sales must equal the sum over the
    // period columns. periodCount keeps the whole column out of that sum.
    double sum = 0;
    for (int c = 0; c < statement.periodCount(); ++c)
        sum += sales->values.at(c);
    QCOMPARE(sales->values.last(), sum);
}

// Amounts of many digits, so that a month's sum rounded to a double is not
// its exact decimal, and documents at times of day that fall between two
// months (after 23:59:59 of a month's last day for billing and purchases,
// after its first instant for receipts and due dates): no month reads them,
// the whole period does.
QStringList roundingAndGapRows() {
    // Each entry gives an id, a date expression for FixtureSql::withDates, and an amount with many
    // decimal digits.
    QStringList out;
    const struct {
        int id;
        const char* date;
        const char* value;
    } rows[] = {{101, "{2024-01-10}", "1000000.12345678"},
                {102, "{2024-01-11}", "0.000000001234567"},
                {103, "{2024-02-10}", "1001089.87411114"},
                {104, "{2024-02-11}", "0.000000002887457"},
                {105, "{2024-01-31}+0.999995", "3.33333333333333"},
                {106, "{2024-03-31}+0.5", "0.000000000777777"},
                {107, "{2024-03-31}+0.999995", "4.44444444444444"},
                {108, "{2024-04-10}", "3000000.55555555"},
                {109, "{2024-04-11}", "0.000000004444444"}};
    // Each id gets four rows: a billing line, an incoming invoice, and its item, all three at the
    // entry's date and amount, plus a receipt whose acrescimo1 and desconto1 both hold the amount.
    // The receipt keeps only the day part of the date, except id 105, which gets +0.5 on 31
    // January.
    for (const auto& r : rows) {
        const QString id = QString::number(r.id);
        const QString date = QString::fromLatin1(r.date);
        const QString value = QString::fromLatin1(r.value);
        out << QStringLiteral("insert into karve_ven.v_relacao_faturamento (sequencial_linha, "
                              "codigo_empresa, data_faturamento, categoria_saida, "
                              "operacao_categoria, situacao_nota, codigo_produto, "
                              "codigo_material, quantidade_unitaria, quantidade_peso, "
                              "quantidade_devolvida, valor_produto_item) values (%1, 1, %2, 1, "
                              "'V', 'N', '7', 1000, 1, 1, 0, %3)")
                   .arg(id, date, value)
            << QStringLiteral("insert into karve_mat.nota_entrada (sequencial_nota_entrada, "
                              "codigo_empresa, codigo_fornecedor, sequencial_categoria_entrada, "
                              "data_entrada, situacao) values (%1, 1, 1, 4, %2, 'F')")
                   .arg(id, date)
            << QStringLiteral("insert into karve_mat.item_entrada (sequencial_nota_entrada, "
                              "codigo_material, quantidade, valor_mercadoria) values (%1, 1000, "
                              "1, %2)")
                   .arg(id, value)
            << QStringLiteral("insert into karve_fin.recebimento_titulo "
                              "(sequencial_titulo_receber, data, acrescimo1, desconto1) values "
                              "(1, %1, %2, %2)")
                   .arg(date.section(QLatin1Char('+'), 0, 0) +
                            (r.id == 105 ? QStringLiteral("+0.5") : QString()),
                        value);
    }
    // An expense due at noon of January's last day: due after January's
    // bound, before February's.
    out << QStringLiteral("insert into karve_fin.titulo_pagar (sequencial_titulo_pagar, "
                          "codigo_empresa, codigo_empresa_local, codigo_especie, valor, "
                          "data_vencimento, data_emissao, data_criacao, origem, "
                          "situacao_aprovacao) values (120, 1, 1, 1, 60, {2024-01-31}+0.5, "
                          "{2024-01-31}, {2024-01-31}, 'M', 'A')")
        << QStringLiteral("insert into karve_fin.custo_titulo_pagar (sequencial_titulo_pagar, "
                          "codigo_empenho, codigo_objeto_custo, valor) values (120, 300, 1, 60)")
        << QStringLiteral("insert into karve_fin.pagamento_titulo (sequencial_titulo_pagar, data, "
                          "valor, valor_liquido) values (120, {2024-02-01}, 60, 60)");
    // Nine ids make 36 rows, plus the three rows of expense 120.
    return out;
}

void TestComparativeStatement::wholePeriodAddsItsPartsExactly_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("split");
    QTest::addColumn<QChar>("dateRule");
    // Each row sets a different dateRule letter on the parameters. The payment-dates row runs
    // through April, so that ids 108 and 109 are read as well.
    QTest::newRow("months, due dates") << "2024-01-01"
                                       << "2024-03-31" << int(PeriodSplit::Month) << QChar('V');
    QTest::newRow("months, payment dates") << "2024-01-01"
                                           << "2024-04-30" << int(PeriodSplit::Month) << QChar('B');
    QTest::newRow("quarters") << "2024-01-01"
                              << "2024-06-30" << int(PeriodSplit::Quarter) << QChar('E');
}

// The whole period's column adds the same terms as a single run of it, to
// the last bit, although its sums come from its parts': neither the months'
// rounded sums added up (exactly or not) nor the months alone, without the
// instants between them, would give it.
void TestComparativeStatement::wholePeriodAddsItsPartsExactly() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, split);
    QFETCH(QChar, dateRule);
    karve::test::TestDatabase db;
    karve::test::PeriodFixture::load(db);
    for (const QString& sql : roundingAndGapRows())
        db.exec(FixtureSql::withDates(sql));
    // Cost objects are on, so the expense rows under a cost object are read. The row's dateRule is
    // stored as a single Latin-1 character.
    IncomeStatementParameters params = parameters(from, to, true);
    params.dateRule = dateRule.toLatin1();
    ComparativeStatement statement;
    statement.run(params, static_cast<PeriodSplit>(split));
    QVERIFY(statement.hasTotal());
    bool someRows = false;
    // Every column, the whole period's included, must match its single run; the first mismatch
    // ends the test function.
    for (const IncomeStatementFigures& column : statement.columns()) {
        sameAsSingleRun(column, params, &someRows);
        if (QTest::currentTestFailed())
            return;
    }
    // The fixture does tell the ways apart: the months' sales, purchases
    // and receipts added as printed are not the whole period's.
    const IncomeStatementFigures& whole = statement.columns().last();
    // Adds the named field over all rows of one query of a column, converting each value to
    // double.
    const auto figure = [](const IncomeStatementFigures& f, IncomeStatementFigures::QueryIndex q,
                           const char* field) {
        double sum = 0;
        const QueryRows& rows = f.query(q);
        for (int r = 0; r < rows.rows.size(); ++r)
            sum += rows.value(r, QString::fromLatin1(field)).toDouble();
        return sum;
    };
    const struct {
        IncomeStatementFigures::QueryIndex query;
        const char* field;
    } figures[] = {{IncomeStatementFigures::Relatorio, "VENDA_VALOR"},
                   {IncomeStatementFigures::Relatorio, "COMPRA_VALOR"},
                   {IncomeStatementFigures::Recebimentos, "ACRESCIMO"}};
    // For each of the three figures, the period columns' values are added exactly in a DecimalSum
    // and converted to a double once. The result must still differ from the whole column's figure,
    // which shows the fixture's rounding and between-month rows matter.
    for (const auto& f : figures) {
        karve::DecimalSum months;
        for (int c = 0; c < statement.periodCount(); ++c)
            months.add(figure(statement.columns().at(c), f.query, f.field));
        double added = 0;
        QVERIFY(months.toDouble(&added));
        QVERIFY2(added != figure(whole, f.query, f.field), f.field);
    }
}

void TestComparativeStatement::previousYearOfWholeMonths_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("expected");
    // Whole months map to the same whole months: the leap day belongs to
    // February 2024 whichever way the comparison goes.
    QTest::newRow("February of a common year") << "2025-02-01"
                                               << "2025-02-28"
                                               << "2024-02-01/2024-02-29";
    QTest::newRow("February of a leap year") << "2024-02-01"
                                             << "2024-02-29"
                                             << "2023-02-01/2023-02-28";
    // March to the next February is twelve whole months, so shifted back a year its end moves to
    // 29 February 2024.
    QTest::newRow("months ending in February") << "2024-03-01"
                                               << "2025-02-28"
                                               << "2023-03-01/2024-02-29";
    // A whole quarter maps to the same quarter a year earlier.
    QTest::newRow("a whole quarter") << "2025-01-01"
                                     << "2025-03-31"
                                     << "2024-01-01/2024-03-31";
    // Anything else keeps the plain shift of each day.
    QTest::newRow("ending on the last day, not starting on the first") << "2025-02-10"
                                                                       << "2025-02-28"
                                                                       << "2024-02-10/2024-02-28";
    // Starting on the 1st but ending on the 27th is not a set of whole months, so each day simply
    // moves back a year.
    QTest::newRow("starting on the first, ending mid-month") << "2025-02-01"
                                                             << "2025-02-27"
                                                             << "2024-02-01/2024-02-27";
    // There is no 29 February 2023, so the shifted start lands on the 28th.
    QTest::newRow("from a leap day") << "2024-02-29"
                                     << "2024-03-31"
                                     << "2023-02-28/2023-03-31";
}

void TestComparativeStatement::previousYearOfWholeMonths() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, expected);
    const StatementPeriod chosen{FixtureSql::day(from), FixtureSql::day(to)};
    const QList<StatementPeriod> periods =
        ComparativePeriods::periods(chosen, PeriodSplit::PreviousYear);
    QCOMPARE(periods.size(), 2);
    QCOMPARE(periodText(periods.at(0)), expected);
    // The chosen period is the second column, unchanged.
    QCOMPARE(periods.at(1), chosen);
}

void TestComparativeStatement::previousYearAcrossLeapDay() {
    karve::test::TestDatabase db;
    karve::test::PeriodFixture::load(db);
    const IncomeStatementParameters params =
        parameters(QStringLiteral("2024-02-01"), QStringLiteral("2024-02-29"), false);
    ComparativeStatement statement;
    statement.run(params, PeriodSplit::PreviousYear);
    // A previous-year comparison has no whole-period column.
    QVERIFY(!statement.hasTotal());
    QCOMPARE(statement.columns().size(), 2);
    const IncomeStatementFigures& earlier = statement.columns().at(0);
    QCOMPARE(periodText(earlier.period), QStringLiteral("2023-02-01/2023-02-28"));
    // What happened on 28/02/2023 counts in the earlier column; the leap-day
    // sale in the chosen one.
    QCOMPARE(earlier.sales(), 400.0);
    // The expected sales of 400 and 500 and expenses of 70 come from the period fixture's rows for
    // these two Februaries.
    QCOMPARE(statement.columns().at(1).sales(), 500.0);
    QCOMPARE(earlier.totalExpenses(), 70.0);
    // The earlier column is also compared row by row with a single run of February 2023.
    const IncomeStatementFigures single = singleRun(params, earlier.period);
    for (int q = 0; q < IncomeStatementFigures::QueryCount; ++q)
        QVERIFY(earlier.queries[static_cast<size_t>(q)].rows ==
                single.queries[static_cast<size_t>(q)].rows);
    const ComparativeLine* sales = lineNamed(statement, QStringLiteral("Vendas"));
    // The first column has nothing before it, so its horizontal is empty. The second's is (500 -
    // 400) / 400 = 25 %.
    QCOMPARE(sales->horizontal.at(0), std::nullopt);
    QCOMPARE(*sales->horizontal.at(1), 25.0);
}

void TestComparativeStatement::analysis_data() {
    QTest::addColumn<QList<double>>("sales");
    QTest::addColumn<QList<double>>("net");
    QTest::addColumn<bool>("withTotal");
    QTest::addColumn<QList<double>>("vertical");   // NaN: empty
    QTest::addColumn<QList<double>>("horizontal"); // NaN: empty
    // NaN marks an expected empty cell, since a list of doubles cannot hold an absent value.
    const double e = std::nan("");
    // The vertical is net over sales: 50 of 200 is 25, and with sales of 0 there is nothing to
    // divide by. The horizontal compares with the previous column: 50 after 50 is 0.
    QTest::newRow("sales 0 leave the vertical empty")
        << QList<double>{0, 200} << QList<double>{50, 50} << false << QList<double>{e, 25}
        << QList<double>{e, 0};
    // A previous net of 0 gives no horizontal; the verticals are 0 of 100 and 30 of 100.
    QTest::newRow("a previous 0 leaves the horizontal empty")
        << QList<double>{100, 100} << QList<double>{0, 30} << false << QList<double>{0, 30}
        << QList<double>{e, e};
    // From -40 to -10 the change of 30 is taken against 40, the previous figure's size, giving 75
    // % with a positive sign.
    QTest::newRow("a loss that shrinks is a gain")
        << QList<double>{100, 100} << QList<double>{-40, -10} << false << QList<double>{-40, -10}
        << QList<double>{e, 75};
    // With a total, the last column is the whole period. The verticals are 10 % each, the
    // horizontal from 10 to 30 is 200 %, and the total gets no horizontal.
    QTest::newRow("the whole period has no horizontal")
        << QList<double>{100, 300, 400} << QList<double>{10, 30, 40} << true
        << QList<double>{10, 10, 10} << QList<double>{e, 200, e};
}

void TestComparativeStatement::analysis() {
    QFETCH(QList<double>, sales);
    QFETCH(QList<double>, net);
    QFETCH(bool, withTotal);
    QFETCH(QList<double>, vertical);
    QFETCH(QList<double>, horizontal);
    QList<IncomeStatementFigures> columns;
    for (int c = 0; c < sales.size(); ++c)
        columns << figures(sales.at(c), net.at(c));
    // buildLines is static and works on figures alone. The last line it gives is the net result.
    const QList<ComparativeLine> lines = ComparativeStatement::buildLines(columns, withTotal);
    const ComparativeLine& result = lines.last();
    QCOMPARE(result.caption, QStringLiteral("LUCRO LIQUIDO NO PERÍODO"));
    QCOMPARE(result.values, net);
    for (int c = 0; c < sales.size(); ++c) {
        // An expected NaN must match an empty cell; any other expected value must match a present
        // cell holding exactly that number.
        QCOMPARE(result.vertical.at(c).has_value(), !std::isnan(vertical.at(c)));
        if (result.vertical.at(c))
            QCOMPARE(*result.vertical.at(c), vertical.at(c));
        QCOMPARE(result.horizontal.at(c).has_value(), !std::isnan(horizontal.at(c)));
        if (result.horizontal.at(c))
            QCOMPARE(*result.horizontal.at(c), horizontal.at(c));
    }
    // Sales against themselves: 100 % wherever there are sales.
    QCOMPARE(lines.first().vertical.at(0).has_value(), sales.at(0) != 0);
}

// Each line with documents of its own names its figure as the command line
// does, whatever type the engine gave the codes; results and sums do not.
void TestComparativeStatement::linesNameTheirFigures_data() {
    QTest::addColumn<QVariant>("account");
    QTest::addColumn<QVariant>("object");
    QTest::addColumn<QString>("figure");
    // A double of 1000000.0 must be named 1000000, not in exponent form, and a cost object of 2.0
    // must be named 2.
    QTest::newRow("account as a double")
        << QVariant(1000000.0) << QVariant() << "expense:account=1000000";
    QTest::newRow("account as an integer, under its cost object")
        << QVariant(qint64(510)) << QVariant(2.0) << "expense:account=510,cost-object=2";
    QTest::newRow("no account") << QVariant() << QVariant() << "expense:no-account";
}

void TestComparativeStatement::linesNameTheirFigures() {
    QFETCH(QVariant, account);
    QFETCH(QVariant, object);
    QFETCH(QString, figure);
    // The expense row carries one account and one cost object. A null object also leaves its
    // description null.
    IncomeStatementFigures f = figures(1000, 10);
    f.queries[IncomeStatementFigures::DespesaContabil] =
        QueryRows{QStringLiteral("Qr_DespesaContabil"),
                  {QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("CONTA_CONTABIL"),
                   QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("DESCRICAO_OBJETO_CUSTO"),
                   QStringLiteral("VALOR"), QStringLiteral("VALOR_TOTAL")},
                  {{account, QStringLiteral("Conta"), object,
                    object.isNull() ? QVariant() : QVariant(QStringLiteral("Loja")), 5.0, 5.0}}};
    QStringList named;
    // Only the figure names are collected, for a single column without a total.
    for (const ComparativeLine& l : ComparativeStatement::buildLines({f}, false))
        named << l.figure;
    // The expected list is the fixed lines, with blanks where a line is a result or a sum. A cost
    // object adds one blank line for the object ahead of the account's line, followed by the
    // account's figure and two blank lines.
    QCOMPARE(named, (QStringList{"sales", "cost-of-goods-sold", "", "client-discounts",
                                 "client-interest", "supplier-discounts", "supplier-interest", ""}
                     << (object.isNull() ? QStringList{} : QStringList{""})
                     << QStringList{figure, "", ""}));
}

void TestComparativeStatement::accountInOneMonthOnly_data() {
    QTest::addColumn<bool>("costObjects");
    QTest::addColumn<QString>("caption");
    // In both ways of listing expenses, the account line carries the same caption.
    QTest::newRow("accounts") << false << QStringLiteral("301 - Energia");
    QTest::newRow("under cost objects") << true << QStringLiteral("301 - Energia");
}

void TestComparativeStatement::accountInOneMonthOnly() {
    QFETCH(bool, costObjects);
    QFETCH(QString, caption);
    karve::test::TestDatabase db;
    karve::test::PeriodFixture::load(db);
    ComparativeStatement statement;
    statement.run(
        parameters(QStringLiteral("2024-01-01"), QStringLiteral("2024-03-31"), costObjects),
        PeriodSplit::Month);
    const ComparativeLine* energy = lineNamed(statement, caption);
    QVERIFY(energy);
    // Energy has 100 only in February, so its whole-period column is 100.
    QCOMPARE(energy->values, (QList<double>{0, 100, 0, 100}));
    QCOMPARE(energy->horizontal.at(1), std::nullopt); // from 0
    // March against February gives (0 - 100) / 100 = -100 %.
    QCOMPARE(*energy->horizontal.at(2), -100.0);
    const ComparativeLine* rent = lineNamed(statement, QStringLiteral("300 - Aluguel"));
    QCOMPARE(rent->values, (QList<double>{200, 0, 150, 350}));
    const ComparativeLine* total = lineNamed(statement, QStringLiteral("TOTAL DAS DESPESAS"));
    // The total adds rent and energy column by column: 200 + 0, 0 + 100, 150 + 0, and 350 + 100 =
    // 450 for the whole period.
    QCOMPARE(total->values, (QList<double>{200, 100, 150, 450}));
    // The cost object's line sums its accounts and comes before them.
    const ComparativeLine* object = lineNamed(statement, QStringLiteral("1 - Loja"));
    QCOMPARE(object != nullptr, costObjects);
    if (object) {
        QCOMPARE(object->values, total->values);
        // The lines sit in one list, so comparing their addresses compares their order.
        QVERIFY(object < rent && object < energy);
    }
}

void TestComparativeStatement::jsonAndCsv() {
    karve::test::TestDatabase db;
    karve::test::PeriodFixture::load(db);
    ComparativeStatement statement;
    statement.run(parameters(QStringLiteral("2024-01-01"), QStringLiteral("2024-03-31"), false),
                  PeriodSplit::Month);
    QJsonParseError error{};
    const QJsonObject root =
        QJsonDocument::fromJson(ComparativeExport::json(statement), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray periods = root.value(QStringLiteral("periods")).toArray();
    // There are three months; the total is not in periods but under its own key, with dates in
    // dd/MM/yyyy.
    QCOMPARE(periods.size(), 3);
    QCOMPARE(periods.at(1).toObject().value(QStringLiteral("from")).toString(),
             QStringLiteral("01/02/2024"));
    QCOMPARE(periods.at(1).toObject().value(QStringLiteral("to")).toString(),
             QStringLiteral("29/02/2024"));
    const QJsonObject total = root.value(QStringLiteral("total")).toObject();
    QCOMPARE(total.value(QStringLiteral("to")).toString(), QStringLiteral("31/03/2024"));
    // The total's net result in the JSON must match the last column's.
    QCOMPARE(total.value(QStringLiteral("Qr_LucroLiquido"))
                 .toArray()
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("LUCRO_LIQUIDO"))
                 .toDouble(),
             statement.columns().last().netResult());
    const QJsonArray lines = root.value(QStringLiteral("lines")).toArray();
    QCOMPARE(lines.size(), statement.lines().size());
    const QJsonObject first = lines.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("line")).toString(), QStringLiteral("Vendas"));
    // Each line has four values, three months and the total. The horizontal is null for January,
    // which has nothing before it, and for the total.
    QCOMPARE(first.value(QStringLiteral("values")).toArray().size(), 4);
    QVERIFY(first.value(QStringLiteral("horizontal")).toArray().at(0).isNull());
    QVERIFY(first.value(QStringLiteral("horizontal")).toArray().at(3).isNull());

    const QStringList csv =
        QString::fromUtf8(ComparativeExport::csv(statement)).split(QLatin1Char('\n'));
    // The CSV header lists the value columns, then one AV % column per value column, then one AH %
    // column per month after the first, ending with March.
    QVERIFY(csv.at(0).startsWith(QStringLiteral(
        "Linha,01/01/2024 a 31/01/2024,01/02/2024 a 29/02/2024,01/03/2024 a 31/03/2024,Total,"
        "AV % 01/01/2024 a 31/01/2024")));
    QVERIFY(csv.at(0).endsWith(QStringLiteral("AH % 01/03/2024 a 31/03/2024")));
    // Caption, 4 values, 4 vertical, 2 horizontal.
    QCOMPARE(csv.at(1).split(QLatin1Char(',')).size(), 11);
    // Sales of 1000, 500 and -300 add to 1200 for the total, and every column's vertical for sales
    // is 100.
    QVERIFY(csv.at(1).startsWith(QStringLiteral("Vendas,1000,500,-300,1200,100,100,100,100,")));
}

void TestComparativeStatement::workbookReadBack() {
    karve::test::TestDatabase db;
    karve::test::PeriodFixture::load(db);
    ComparativeStatement statement;
    statement.run(parameters(QStringLiteral("2024-01-01"), QStringLiteral("2024-03-31"), false),
                  PeriodSplit::Month);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dre.xlsx"));
    IncomeStatementWorkbook::Options options;
    // empresa and periodo fill the header block; the company is read back from B4 of the first
    // sheet.
    options.header.empresa = QStringLiteral("Matriz");
    options.header.periodo = QStringLiteral("01/01/2024 a 31/03/2024");
    IncomeStatementWorkbook::write(path, statement, options);
    karve::test::XlsxReader book(path);
    QVERIFY2(book.ok(), qPrintable(book.error()));
    QCOMPARE(book.sheetNames(),
             (QStringList{QStringLiteral("Demonstrativo"), QStringLiteral("Grupos")}));
    QCOMPARE(book.cell(0, QStringLiteral("B4")).value, QStringLiteral("Matriz"));
    // The lines start under the column captions, after the parameter block.
    int row = 1;
    // Looks in column A for the first line, Vendas, within 60 rows. The row above it holds the
    // column captions: B for January and E for the total.
    while (row < 60 &&
           book.cell(0, QStringLiteral("A%1").arg(row)).value != QStringLiteral("Vendas"))
        ++row;
    QCOMPARE(book.cell(0, QStringLiteral("B%1").arg(row - 1)).value, QStringLiteral("jan/2024"));
    QCOMPARE(book.cell(0, QStringLiteral("E%1").arg(row - 1)).value, QStringLiteral("Total"));
    // Columns B to E hold the three months and the total, in the order of the statement's values.
    const QString columns = QStringLiteral("BCDE");
    for (const ComparativeLine& l : statement.lines()) {
        QCOMPARE(book.cell(0, QStringLiteral("A%1").arg(row)).value, l.caption);
        for (int c = 0; c < 4; ++c) {
            const auto cell = book.cell(0, columns.at(c) + QString::number(row));
            QCOMPARE(cell.type, QStringLiteral("n"));
            QCOMPARE(cell.format, IncomeStatementWorkbook::kMoney);
            // To the cent, as printed.
            QCOMPARE(std::round(cell.number() * 100), std::round(l.values.at(c) * 100));
        }
        // Vertical analysis of January (column F), empty where there are no sales.
        const auto vertical = book.cell(0, QStringLiteral("F%1").arg(row));
        // An empty type means no cell was written, which is expected exactly where January has no
        // vertical.
        QCOMPARE(vertical.type.isEmpty(), !l.vertical.at(0).has_value());
        ++row;
    }
    // The group sheet: the whole period's rows and their total.
    const QueryRows& groups = statement.columns().last().query(IncomeStatementFigures::Relatorio);
    // The expected last row of the group sheet is 3, plus one row per group of the whole period,
    // plus one total row. Column K of that total row holds the whole period's sales.
    QCOMPARE(book.lastRow(1), 3 + static_cast<int>(groups.rows.size()) + 1);
    const auto totalSales = book.cell(1, QStringLiteral("K%1").arg(book.lastRow(1)));
    QCOMPARE(totalSales.type, QStringLiteral("n"));
    QCOMPARE(totalSales.number(), statement.columns().last().sales());
}

// No widgets are needed, so the application runs without a GUI.
QTEST_GUILESS_MAIN(TestComparativeStatement)
#include "tst_comparativestatement.moc"

// income-statement with --periods, --compare and --format xlsx, run as a
// program on the period fixture.
#include "PeriodFixture.h"
#include "TestDatabase.h"
#include "ToolRun.h"
#include "XlsxReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Result = karve::test::ToolRun;

// Runs the income-statement program, whose path the build supplies as INCOME_STATEMENT_EXE, and
// returns its exit code with its captured standard output and error.
Result runTool(const QStringList& arguments) {
    return Result::run(QStringLiteral(INCOME_STATEMENT_EXE), arguments);
}

// These are the arguments every run shares: the fixture database's folder, company 1 and the
// period in dd/MM/yyyy. No base date is passed, which periodsEqualTheirSingleRuns relies on.
QStringList base(const karve::test::TestDatabase& db, const QString& from, const QString& to) {
    return {QStringLiteral("--db"),   db.folder(), QStringLiteral("--company"), QStringLiteral("1"),
            QStringLiteral("--from"), from,        QStringLiteral("--to"),      to};
}

// qFatal stops the whole test program on output that is not JSON, so no later check runs against
// an empty object.
QJsonObject json(const Result& r) {
    QJsonParseError error{};
    const QJsonObject root = QJsonDocument::fromJson(r.out, &error).object();
    if (error.error != QJsonParseError::NoError)
        qFatal("not JSON: %s", qPrintable(error.errorString()));
    return root;
}

// The six query results every column and every single run carry. A comparative column must equal a
// single run in each of them.
const char* const kQueries[] = {"Qr_Relatorio",       "Qr_Recebimentos",
                                "Qr_Pagamento",       "Qr_LucroBrutoAtualizado",
                                "Qr_DespesaContabil", "Qr_LucroLiquido"};

} // namespace

class TestComparativeCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The fixture is loaded once into m_db and shared by all test functions, which only read it
    // through the program.
    void initTestCase() { karve::test::PeriodFixture::load(m_db); }
    void badInput_data();
    void badInput();
    void tooManyColumns();
    void periodsEqualTheirSingleRuns_data();
    void periodsEqualTheirSingleRuns();
    void csvLines();
    void workbookOfASingleRun();
    void pdfOfTheComparison();

private:
    karve::test::TestDatabase m_db;
};

void TestComparativeCli::badInput_data() {
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown split") << QStringList{"--periods", "week"} << "--periods";
    QTest::newRow("unknown comparison") << QStringList{"--compare", "budget"} << "--compare";
    QTest::newRow("both") << QStringList{"--periods", "month", "--compare", "previous-year"}
                          << "exclude";
    QTest::newRow("workbook to standard output") << QStringList{"--format", "xlsx"} << "--output";
}

// Each bad argument set must exit with code 2 and put the row's expected word on standard error:
// the offending option, or "exclude" when both splits are given. Nothing may be written to
// standard output.
void TestComparativeCli::badInput() {
    QFETCH(QStringList, extra);
    QFETCH(QString, message);
    const Result r =
        runTool(base(m_db, QStringLiteral("01/01/2024"), QStringLiteral("31/03/2024")) + extra);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    QVERIFY(r.out.isEmpty());
}

// A mistyped year asks for thousands of columns: refused before the
// database is read, in the module's language, and no file is written.
void TestComparativeCli::tooManyColumns() {
    // The temporary directory is removed with its contents when the test function ends.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dre.xlsx"));
    // 1900 to 2099 by month is 200 years of 12 months, 2400 columns, against the limit of 120 that
    // the message names.
    const Result r =
        runTool(base(m_db, QStringLiteral("01/01/1900"), QStringLiteral("31/12/2099")) +
                QStringList{"--periods", "month", "--format", "xlsx", "--output", file});
    QCOMPARE(r.exitCode, 2);
    const QString err = QString::fromUtf8(r.err);
    QVERIFY2(err.contains(QStringLiteral("no máximo 120 colunas")), r.err.constData());
    QVERIFY2(err.contains(QStringLiteral("daria 2400")), r.err.constData());
    // The refusal happens before the output file is created.
    QVERIFY(!QFile::exists(file));
    // Ten years by month is within it.
    const Result within =
        runTool(base(m_db, QStringLiteral("01/01/2015"), QStringLiteral("31/12/2024")) +
                QStringList{"--periods", "month"});
    // 2015 to 2024 is exactly 120 months, the limit itself, so the run succeeds. The total sits
    // under its own key and is not counted in periods.
    QVERIFY2(within.exitCode == 0, within.err.constData());
    QCOMPARE(json(within).value(QStringLiteral("periods")).toArray().size(), 120);
}

void TestComparativeCli::periodsEqualTheirSingleRuns_data() {
    QTest::addColumn<QStringList>("split");
    QTest::addColumn<QStringList>("periods"); // from-to of each period
    QTest::addColumn<bool>("total");
    // January to March 2024 by month gives three columns plus a total; February ends on the 29th
    // of the leap year.
    QTest::newRow("month") << QStringList{"--periods", "month"}
                           << QStringList{"01/01/2024-31/01/2024", "01/02/2024-29/02/2024",
                                          "01/03/2024-31/03/2024"}
                           << true;
    // The whole range is one quarter, so there is one column plus a total over the same dates.
    QTest::newRow("quarter") << QStringList{"--periods", "quarter"}
                             << QStringList{"01/01/2024-31/03/2024"} << true;
    // A comparison has two columns, the same dates a year earlier coming first, and no total.
    QTest::newRow("previous year")
        << QStringList{"--compare", "previous-year"}
        << QStringList{"01/01/2023-31/03/2023", "01/01/2024-31/03/2024"} << false;
}

// Without a base date each column's is its own end, as in a single run of it.
void TestComparativeCli::periodsEqualTheirSingleRuns() {
    QFETCH(QStringList, split);
    QFETCH(QStringList, periods);
    QFETCH(bool, total);
    const Result r =
        runTool(base(m_db, QStringLiteral("01/01/2024"), QStringLiteral("31/03/2024")) + split);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QJsonObject root = json(r);
    const QJsonArray got = root.value(QStringLiteral("periods")).toArray();
    QCOMPARE(got.size(), periods.size());
    QCOMPARE(root.contains(QStringLiteral("total")), total);
    // The total, when present, is appended as the last column, and its expected range is the whole
    // period.
    QList<QJsonObject> columns;
    for (const QJsonValue& v : got)
        columns << v.toObject();
    if (total)
        columns << root.value(QStringLiteral("total")).toObject();
    QStringList expected = periods;
    if (total)
        expected << QStringLiteral("01/01/2024-31/03/2024");
    for (int c = 0; c < columns.size(); ++c) {
        const QJsonObject& column = columns.at(c);
        // Dates use slashes, so the only '-' in each expected entry separates from and to.
        const QString from = expected.at(c).section(QLatin1Char('-'), 0, 0);
        const QString to = expected.at(c).section(QLatin1Char('-'), 1, 1);
        QCOMPARE(column.value(QStringLiteral("from")).toString(), from);
        QCOMPARE(column.value(QStringLiteral("to")).toString(), to);
        // Each column is checked by running the program again over just that column's dates and
        // comparing all six queries, value for value.
        const Result single = runTool(base(m_db, from, to));
        QVERIFY2(single.exitCode == 0, single.err.constData());
        const QJsonObject want = json(single);
        for (const char* name : kQueries)
            QVERIFY2(column.value(QLatin1String(name)) == want.value(QLatin1String(name)),
                     qPrintable(expected.at(c) + QLatin1Char(' ') + QLatin1String(name)));
    }
    // Every line carries one value, one vertical and one horizontal entry per column, the total
    // included.
    const QJsonArray lines = root.value(QStringLiteral("lines")).toArray();
    QVERIFY(!lines.isEmpty());
    for (const QJsonValue& l : lines) {
        const QJsonObject line = l.toObject();
        QCOMPARE(line.value(QStringLiteral("values")).toArray().size(), columns.size());
        QCOMPARE(line.value(QStringLiteral("vertical")).toArray().size(), columns.size());
        QCOMPARE(line.value(QStringLiteral("horizontal")).toArray().size(), columns.size());
    }
}

// With --output the CSV goes to the file. Its header starts with the line column and the first
// month's caption, and its first data line is sales.
void TestComparativeCli::csvLines() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dre.csv"));
    const Result r =
        runTool(base(m_db, QStringLiteral("01/01/2024"), QStringLiteral("31/03/2024")) +
                QStringList{"--periods", "month", "--format", "csv", "--output", file});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QVERIFY(rows.at(0).startsWith(QStringLiteral("Linha,01/01/2024 a 31/01/2024,")));
    QVERIFY(rows.at(1).startsWith(QStringLiteral("Vendas,")));
}

// Without --periods or --compare the program makes a single run, and its workbook still has two
// sheets.
void TestComparativeCli::workbookOfASingleRun() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dre.xlsx"));
    const Result r =
        runTool(base(m_db, QStringLiteral("01/01/2024"), QStringLiteral("31/01/2024")) +
                QStringList{"--format", "xlsx", "--output", file});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    karve::test::XlsxReader book(file);
    QVERIFY2(book.ok(), qPrintable(book.error()));
    QCOMPARE(book.sheetNames().size(), 2);
    const Result single =
        runTool(base(m_db, QStringLiteral("01/01/2024"), QStringLiteral("31/01/2024")));
    // The expected net result is taken from a JSON single run over the same month.
    const double net = json(single)
                           .value(QStringLiteral("Qr_LucroLiquido"))
                           .toArray()
                           .at(0)
                           .toObject()
                           .value(QStringLiteral("LUCRO_LIQUIDO"))
                           .toDouble();
    // One value column for one period, and no analysis columns.
    int row = 1;
    // Searches column A of the first sheet for the net-result caption within the first 80 rows. If
    // the caption is absent, the row stops at 80 and the checks below fail.
    while (row < 80 && book.cell(0, QStringLiteral("A%1").arg(row)).value !=
                           QStringLiteral("LUCRO LIQUIDO NO PERÍODO"))
        ++row;
    const auto cell = book.cell(0, QStringLiteral("B%1").arg(row));
    QCOMPARE(cell.type, QStringLiteral("n"));
    QCOMPARE(cell.number(), net);
    // An empty type in C means no cell was written there: a single period has no analysis columns.
    QVERIFY(book.cell(0, QStringLiteral("C%1").arg(row)).type.isEmpty());
}

void TestComparativeCli::pdfOfTheComparison() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dre.pdf"));
    // A year by month, twelve columns, written as PDF. Only the file's "%PDF-" signature is
    // checked.
    const Result r =
        runTool(base(m_db, QStringLiteral("01/01/2024"), QStringLiteral("31/12/2024")) +
                QStringList{"--periods", "month", "--format", "pdf", "--output", file});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");
}

// No widgets are used, so the application is created without a GUI.
QTEST_GUILESS_MAIN(TestComparativeCli)
#include "tst_comparativecli.moc"

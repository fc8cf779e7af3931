// income-statement --detail, run as a program on the period fixture: the
// documents behind one figure as JSON, CSV or a workbook, adding up to the
// figure the statement prints; bad input refused before anything is written.
#include "PeriodFixture.h"
#include "TestDatabase.h"
#include "ToolRun.h"
#include "XlsxReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Result = karve::test::ToolRun;

// Starts the income-statement program at the path compiled in as INCOME_STATEMENT_EXE and returns
// its exit code, standard output and standard error for the checks below.
Result runTool(const QStringList& arguments) {
    return Result::run(QStringLiteral(INCOME_STATEMENT_EXE), arguments);
}

// Parses a program's output as a JSON object. A parse error ends the whole test run through qFatal
// rather than failing just one row, because no check after it could mean anything.
QJsonObject json(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonObject root = QJsonDocument::fromJson(bytes, &error).object();
    if (error.error != QJsonParseError::NoError)
        qFatal("not JSON: %s", qPrintable(error.errorString()));
    return root;
}

} // namespace

// QtTest runs these slots in declaration order. It calls initTestCase once before the others, so
// every test shares one loaded database and one temporary folder.
class TestDetailCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void badInput_data();
    void badInput();
    void jsonAddsUpToTheFigure_data();
    void jsonAddsUpToTheFigure();
    void csvAndWorkbook();

private:
    // Builds the arguments every run needs: the fixture database folder, company 1 and a date
    // range written day/month/year.
    QStringList base(const QString& from, const QString& to) const;

    // Filled once by initTestCase and read by every run through its folder.
    karve::test::TestDatabase m_db;
    // Holds the files the program writes. Because QTemporaryDir removes itself by default, nothing
    // outlives the test object.
    QTemporaryDir m_dir;
};

// Both steps must succeed before any data-driven test, since every run points at m_db and some
// write into m_dir.
void TestDetailCli::initTestCase() {
    QVERIFY(m_dir.isValid());
    karve::test::PeriodFixture::load(m_db);
}

QStringList TestDetailCli::base(const QString& from, const QString& to) const {
    return {
        QStringLiteral("--db"),   m_db.folder(), QStringLiteral("--company"), QStringLiteral("1"),
        QStringLiteral("--from"), from,          QStringLiteral("--to"),      to};
}

// Each row pairs extra arguments with a fragment the error text must contain. The quarter from
// 01/01 to 31/03 split by month gives three columns, so --period 4 is out of range and --period 0
// is refused too.
void TestDetailCli::badInput_data() {
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown figure") << QStringList{"--detail", "revenue"} << "Valid figures";
    QTest::newRow("group of a statement line")
        << QStringList{"--detail", "client-interest:group=1"} << "Valid figures";
    QTest::newRow("period without a detail") << QStringList{"--period", "1"} << "--detail";
    QTest::newRow("period of a single run")
        << QStringList{"--detail", "sales", "--period", "1"} << "comparative";
    QTest::newRow("comparative without a period")
        << QStringList{"--detail", "sales", "--periods", "month"} << "--period N";
    QTest::newRow("period out of range")
        << QStringList{"--detail", "sales", "--periods", "month", "--period", "4"}
        << "out of range (columns 1 to 3, or total)";
    QTest::newRow("period zero") << QStringList{"--detail", "sales",    "--periods",
                                                "month",    "--period", "0"}
                                 << "--period";
    QTest::newRow("total of a comparison without one")
        << QStringList{"--detail", "sales", "--compare", "previous-year", "--period", "total"}
        << "no total";
    QTest::newRow("printed pages")
        << QStringList{"--detail", "sales", "--format", "pdf"} << "json, csv or xlsx";
    QTest::newRow("a group the statement does not print")
        << QStringList{"--detail", "sales:group=999"} << "prints no such figure";
    // The expected error for account 301 in the January column must name expense:account=300.
    QTest::newRow("an account the statement does not print")
        << QStringList{"--detail", "expense:account=301", "--periods", "month", "--period", "1"}
        << "expense:account=300";
}

// Exit code 2 with the message on stderr, empty stdout and no output file shows each bad input is
// refused before anything is written, even though --output is given.
void TestDetailCli::badInput() {
    QFETCH(QStringList, extra);
    QFETCH(QString, message);
    const QString output = m_dir.filePath(QStringLiteral("never.json"));
    const Result r = runTool(base(QStringLiteral("01/01/2024"), QStringLiteral("31/03/2024")) +
                             extra + QStringList{QStringLiteral("--output"), output});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    QVERIFY(r.out.isEmpty());
    QVERIFY(!QFile::exists(output));
}

void TestDetailCli::jsonAddsUpToTheFigure_data() {
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("statementLine"); // where the statement prints the figure
    QTest::newRow("sales of the quarter") << QStringList{"--detail", "sales"} << "sales";
    QTest::newRow("February's energy account")
        << QStringList{"--detail", "expense:account=301", "--periods", "month", "--period", "2"}
        << "expense";
    QTest::newRow("the whole period's client interest")
        << QStringList{"--detail", "client-interest", "--periods", "month", "--period", "total"}
        << "interest";
}

// Without --format the program writes JSON to stdout. extra.at(1) is the figure spec after
// --detail, so figure.what must repeat it exactly, account suffix included.
void TestDetailCli::jsonAddsUpToTheFigure() {
    QFETCH(QStringList, extra);
    const Result r =
        runTool(base(QStringLiteral("01/01/2024"), QStringLiteral("31/03/2024")) + extra);
    QCOMPARE(r.exitCode, 0);
    const QJsonObject root = json(r.out);
    const QJsonObject figure = root.value(QStringLiteral("figure")).toObject();
    QCOMPARE(figure.value(QStringLiteral("what")).toString(), extra.at(1));
    const QJsonArray rows = root.value(QStringLiteral("rows")).toArray();
    QVERIFY(!rows.isEmpty());
    double sum = 0;
    for (const QJsonValue& row : rows)
        sum += row.toObject().value(QStringLiteral("valor")).toDouble();
    const double value = figure.value(QStringLiteral("value")).toDouble();
    // A zero figure would make the relative tolerance below zero, so it would demand an exact
    // match; the fixture figures are expected to be non-zero.
    QVERIFY(value != 0);
    // The rows' valor fields must add up to the figure within one part in a billion, allowing for
    // rounding in floating-point sums.
    QVERIFY2(qAbs(sum - value) < 1e-9 * qAbs(value), qPrintable(QString::number(sum)));
    QVERIFY(qAbs(root.value(QStringLiteral("sum")).toDouble() - value) < 1e-9 * qAbs(value));
    // The options echoed in the JSON must include the Data Base entry.
    QVERIFY(root.value(QStringLiteral("options")).toObject().contains(QStringLiteral("Data Base")));
}

// Runs the half year from 01/01 to 30/06 as JSON first. Its row count and sum are the reference
// the CSV and the workbook must match.
void TestDetailCli::csvAndWorkbook() {
    const QStringList args = base(QStringLiteral("01/01/2024"), QStringLiteral("30/06/2024")) +
                             QStringList{QStringLiteral("--detail"), QStringLiteral("sales")};
    const Result js = runTool(args);
    QCOMPARE(js.exitCode, 0);
    const QJsonObject root = json(js.out);
    const qsizetype rows = root.value(QStringLiteral("rows")).toArray().size();
    const double sum = root.value(QStringLiteral("sum")).toDouble();

    const Result csv =
        runTool(args + QStringList{QStringLiteral("--format"), QStringLiteral("csv")});
    QCOMPARE(csv.exitCode, 0);
    // After trimming the final newline, the lines are the header, one per document and a Total
    // foot line, hence rows + 2.
    const QList<QByteArray> lines = csv.out.trimmed().split('\n');
    QCOMPARE(lines.size(), rows + 2);
    QVERIFY(lines.first().startsWith("empresa,filial,data,"));
    QVERIFY(lines.last().startsWith("Total,"));
    QCOMPARE(lines.last().split(',').last().toDouble(), sum);
    // The March return subtracts: its numbers are negative numbers, not texts.
    QList<QByteArray> returns;
    // A leading apostrophe (",'-") would mark the value as text for spreadsheet programs, so only
    // a bare ",-" passes.
    for (const QByteArray& line : lines)
        if (line.contains("Devolu"))
            returns << line;
    QCOMPARE(returns.size(), 1);
    QVERIFY2(returns.first().contains(",-") && !returns.first().contains(",'-"),
             returns.first().constData());

    // A workbook: numbers as numbers, the sum on the foot line.
    const QString path = m_dir.filePath(QStringLiteral("detalhe.xlsx"));
    const Result xlsx =
        runTool(args + QStringList{QStringLiteral("--format"), QStringLiteral("xlsx"),
                                   QStringLiteral("--output"), path});
    QCOMPARE(xlsx.exitCode, 0);
    karve::test::XlsxReader book(path);
    QVERIFY2(book.ok(), qPrintable(book.error()));
    // The Total foot sits on the first sheet's last row, so data rows run from last - rows to last
    // - 1. For example, 5 rows with the total on row 8 put the first document on row 3.
    const int last = book.lastRow(0);
    QCOMPARE(book.cell(0, QStringLiteral("A%1").arg(last)).value, QStringLiteral("Total"));
    // Column P is the value: twelve leading columns, then group, quantity, weight.
    const karve::test::XlsxReader::Cell foot = book.cell(0, QStringLiteral("P%1").arg(last));
    // Type n is a numeric cell in the workbook format, not a shared string.
    QCOMPARE(foot.type, QStringLiteral("n"));
    QVERIFY(qAbs(foot.number() - sum) < 1e-9 * qAbs(sum));
    const karve::test::XlsxReader::Cell first =
        book.cell(0, QStringLiteral("P%1").arg(last - rows));
    QCOMPARE(first.type, QStringLiteral("n"));
    // Column C is the data column from the CSV header, and it must also be stored as a number.
    QCOMPARE(book.cell(0, QStringLiteral("C%1").arg(last - rows)).type, QStringLiteral("n"));
}

// Generates a main that runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestDetailCli)
#include "tst_detailcli.moc"

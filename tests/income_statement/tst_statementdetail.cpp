// The drill-down: the documents behind every printed figure add up to it, on
// the demo data under the option sets the statement tests use, single and
// comparative; and a small fixture's details hold exactly the rows worked
// out by hand.
#include "ComparativePeriods.h"
#include "ComparativeStatement.h"
#include "DetailFigure.h"
#include "DetailRowSource.h"
#include "IncomeStatementData.h"
#include "IncomeStatementFigures.h"
#include "IncomeStatementParameters.h"
#include "StatementDetail.h"

#include "Database.h"
#include "DateTimeValue.h"
#include "Exception.h"
#include "FixtureSql.h"
#include "PgServerDatabase.h"
#include "PostgresConnectionInfo.h"
#include "Query.h"
#include "ServerConnection.h"
#include "ServerTestDatabase.h"
#include "Session.h"
#include "SqlQuote.h"
#include "StandInDatabase.h"
#include "StandInEngineBinding.h"
#include "StatementFixture.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

using karve::reports::ComparativePeriods;
using karve::reports::ComparativeStatement;
using karve::reports::DetailFigure;
using karve::reports::DetailPeriod;
using karve::reports::DetailRowSource;
using karve::reports::IncomeStatementData;
using karve::reports::IncomeStatementFigures;
using karve::reports::IncomeStatementParameters;
using karve::reports::PeriodSplit;
using karve::reports::StatementDetail;
using karve::reports::StatementPeriod;
using karve::test::FixtureSql;

namespace {

bool serverWanted() {
    return karve::test::ServerTestDatabase::wanted();
}

// Turns a calendar date into the double form that the parameters' from, to and baseDate fields
// compare against.
double day(int y, int m, int d) {
    return karve::DateTimeValue::fromDate(QDate(y, m, d));
}

// Runs a query and collects its first column as integers in row order; an empty result gives an
// empty list.
QList<qint64> numbers(const QString& sql) {
    karve::db::Query q;
    q.setSqlText(sql);
    q.open();
    QList<qint64> out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0)->asInteger();
    return out;
}

// Every row of a detail, read as the window reads it, in pieces.
struct ReadDetail {
    // Each row keeps every column as fetched, so handComputedRows can rebuild the cells by
    // position.
    QList<QVariantList> rows;
    // Summed at the source's amountColumn, so it can be checked against both the printed figure
    // and the source's own sum.
    double amount = 0; // the amount column added in row order
    double quantity = 0;
    double weight = 0;
};

// Fetches every row of a detail in batches and sums the amount, quantity and weight columns as it
// goes.
ReadDetail readAll(DetailRowSource& source) {
    ReadDetail out;
    // Quantity and weight stay at -1 when the detail has no such column, and their sums then stay
    // 0.
    int quantity = -1;
    int weight = -1;
    for (int c = 0; c < source.columns().size(); ++c) {
        if (source.columns().at(c).name == QLatin1String("quantidade"))
            quantity = c;
        if (source.columns().at(c).name == QLatin1String("peso"))
            weight = c;
    }
    // The loop ends only when atEnd turns true, so it relies on fetch advancing the source on each
    // call.
    while (!source.atEnd()) {
        // Batches of 97 rows, so a detail longer than one batch is read across several fetch
        // calls.
        const QList<QVariantList> rows = source.fetch(97);
        for (const QVariantList& row : rows) {
            out.amount += row.at(source.amountColumn()).toDouble();
            if (quantity >= 0)
                out.quantity += row.at(quantity).toDouble();
            if (weight >= 0)
                out.weight += row.at(weight).toDouble();
        }
        // Rows are appended batch by batch, so their order is the source's order.
        out.rows << rows;
    }
    return out;
}

// Relative comparison with a floor of 1: near zero the tolerance is an absolute 1e-9, while at
// 1000 it is 1e-6, so 1000 and 1000.0000005 count as equal.
bool close(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// The quantity and weight a group figure prints beside its value.
std::pair<const char*, const char*> measureFields(DetailFigure::Kind kind) {
    // Maps a figure's kind to the statement's quantity and weight field names for that kind.
    switch (kind) {
    case DetailFigure::Kind::Sales:
        return {"VENDA_QUANTIDADE", "VENDA_PESO"};
    case DetailFigure::Kind::Purchases:
        return {"COMPRA_QUANTIDADE", "COMPRA_PESO"};
    case DetailFigure::Kind::OpeningStock:
        return {"QUANTIDADE_ESTOQUE_INICIAL", "PESO_ESTOQUE_INICIAL"};
    // Every kind not listed falls to the closing-stock fields.
    default:
        return {"QUANTIDADE_ESTOQUE_FINAL", "PESO_ESTOQUE_FINAL"};
    }
}

// Sums one measure over the statement's Relatorio rows, either for the figure's one group or, when
// it names none, for all of them.
double groupMeasure(const IncomeStatementFigures& f, const DetailFigure& figure, bool weight) {
    const auto fields = measureFields(figure.kind);
    const QString field = QString::fromLatin1(weight ? fields.second : fields.first);
    const karve::reports::QueryRows& rows = f.query(IncomeStatementFigures::Relatorio);
    double sum = 0;
    // A figure with no group adds every row; otherwise only rows whose CODIGO_GRUPO equals its
    // code, e.g. "sales:group=10" sums only group 10.
    for (int r = 0; r < rows.rows.size(); ++r)
        if (!figure.group ||
            rows.value(r, QStringLiteral("CODIGO_GRUPO")).toLongLong() == *figure.group)
            sum += rows.value(r, field).toDouble();
    return sum;
}

// Every printed figure of one run against its detail; returns how many were checked.
int sweep(const IncomeStatementParameters& params, const IncomeStatementFigures& figures,
          const DetailPeriod& period, const QString& where) {
    // Returns -1 as soon as one figure fails, so callers can stop instead of adding to a count.
    int checked = 0;
    // Each figure is a copy, so setting its period below leaves the list from printedIn unchanged.
    for (DetailFigure figure : DetailFigure::printedIn(figures)) {
        // The detail must read the same column the figures came from; DetailPeriod{} is the
        // single-statement case.
        figure.period = period;
        const std::optional<double> value = figure.valueIn(figures);
        const QString what = where + QLatin1Char(' ') + figure.text();
        // A figure listed as printed but with no value counts as a failure.
        if (!value) {
            QTest::qFail(qPrintable(what + QStringLiteral(": printed but not found")), __FILE__,
                         __LINE__);
            return -1;
        }
        // The detail is opened with the same parameters the statement ran with, so both read the
        // same data.
        std::unique_ptr<DetailRowSource> source = StatementDetail::open(params, figure);
        const ReadDetail read = readAll(*source);
        // Three checks: every counted row was fetched, the fetched amounts add to the printed
        // value, and the source's own foot sum does too.
        const bool ok = read.rows.size() == source->rowCount() && close(read.amount, *value) &&
                        close(source->sum(), *value);
        bool measuresOk = true;
        // Only group figures print a quantity and a weight, so only they are checked against the
        // statement's measures.
        if (ok && figure.isGroupKind())
            measuresOk = close(read.quantity, groupMeasure(figures, figure, false)) &&
                         close(read.weight, groupMeasure(figures, figure, true));
        // qFail records the failure but does not leave this function, so the explicit return -1
        // below is what stops the sweep.
        if (!ok || !measuresOk) {
            QTest::qFail(qPrintable(QStringLiteral("%1: figure %2, rows %3 of %4 add up to %5 "
                                                   "(foot %6), quantity %7, weight %8")
                                        .arg(what)
                                        .arg(*value, 0, 'f', 6)
                                        .arg(read.rows.size())
                                        .arg(source->rowCount())
                                        .arg(read.amount, 0, 'f', 6)
                                        .arg(source->sum(), 0, 'f', 6)
                                        .arg(read.quantity)
                                        .arg(read.weight)),
                         __FILE__, __LINE__);
            return -1;
        }
        ++checked;
    }
    return checked;
}

} // namespace

// Builds one demo database for the whole class in initTestCase and connects to it only inside the
// slots that read it.
class TestStatementDetail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void figureText_data();
    void figureText();
    void badFigure_data();
    void badFigure();
    void periodOutOfRange();
    void sweepSingle_data();
    void sweepSingle();
    void sweepComparative_data();
    void sweepComparative();
    void handComputedRows_data();
    void handComputedRows();

private:
    IncomeStatementParameters demoParameters(const QStringList& options) const;
    void connectDemo();
    void disconnectDemo();

    QTemporaryDir m_dir;
    // Passed as-is to StandInEngineBinding::openConnection in both modes.
    QString m_location; // a folder or a server URI
    // Empty unless a server database was created, which tells cleanupTestCase whether there is
    // anything to drop.
    QString m_scratchName;
    // Zero means not connected; disconnectDemo closes the handle only when it is nonzero.
    quintptr m_handle = 0;
    std::unique_ptr<karve::db::Database> m_database;
    // Codes read once from the demo data; demoParameters picks options from them by position.
    QList<qint64> m_warehouses, m_groups, m_accounts, m_categories, m_families;
};

// Creates the demo data on a server or in a folder, reads the code lists the option sets need,
// then disconnects.
void TestStatementDetail::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Server mode without a URI skips the whole class rather than failing it.
    if (serverWanted() && karve::test::ServerTestDatabase::uri().isEmpty())
        QSKIP("KARVE_TEST_PG_URI is not set: no PostgreSQL server to run on");
    // Points the XDG config location into the temporary folder, so any configuration looked up
    // there comes from this run.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    // Same password as options.rolePassword below.
    qputenv("KARVE_ROLE_PASSWORD", "senha-do-detalhe");
    karve::standin::StandInDatabase::CreateOptions options;
    options.content = karve::standin::StandInDatabase::Content::Demo;
    options.asOf = day(2025, 12, 31);
    options.rolePassword = QStringLiteral("senha-do-detalhe");
    if (serverWanted()) {
        const QString admin = karve::test::ServerTestDatabase::uri();
        // The process id in the name keeps concurrent runs on one server from sharing a database.
        m_scratchName = QStringLiteral("karve_detalhe_%1").arg(QCoreApplication::applicationPid());
        karve::test::ServerConnection server(admin);
        QVERIFY2(server.ok(), qPrintable(server.error()));
        const QString quoted = karve::SqlQuote::identifier(m_scratchName);
        // Drops a database of that name left from an earlier run, ignoring the result, so CREATE
        // DATABASE can succeed.
        server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted));
        QVERIFY2(server.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING "
                                            "'UTF8'")
                                 .arg(quoted)),
                 qPrintable(server.error()));
        // The admin URI with only the database name swapped for the scratch one.
        m_location = karve::db::PostgresConnectionInfo::parse(admin).withDatabase(m_scratchName);
        karve::pgserver::PgServerDatabase::create(m_location, options);
    } else {
        m_location = m_dir.filePath(QStringLiteral("demo"));
        karve::standin::StandInDatabase::create(m_location, options);
    }
    // The connection exists only to read the code lists; each reading slot connects again itself.
    connectDemo();
    m_warehouses = numbers(QStringLiteral("SELECT codigo_almoxarifado FROM karve_mat.almoxarifado "
                                          "WHERE codigo_empresa = 1 AND ativo = 1 ORDER BY 1"));
    m_groups = numbers(QStringLiteral("SELECT codigo_grupo FROM karve_mat.grupo ORDER BY 1"));
    m_accounts = numbers(QStringLiteral("SELECT codigo_empenho FROM karve_ger.empenho ORDER BY 1"));
    m_categories = numbers(QStringLiteral(
        "SELECT sequencial_categoria_entrada FROM karve_mat.categoria_nota_entrada ORDER BY 1"));
    m_families = numbers(QStringLiteral("SELECT codigo_familia FROM karve_mat.familia ORDER BY 1"));
    // demoParameters reads m_warehouses.at(1), m_groups.at(1), m_accounts.at(2),
    // m_categories.at(0) and m_families.at(0), so these minimums keep those indexes in range.
    QVERIFY(m_warehouses.size() >= 2 && m_groups.size() >= 4 && m_accounts.size() >= 4 &&
            m_categories.size() >= 2 && !m_families.isEmpty());
    // Leaves no connection open between slots.
    disconnectDemo();
}

// Disconnects, then drops the scratch database in server mode.
void TestStatementDetail::cleanupTestCase() {
    // disconnectDemo resets m_handle to 0, so after a slot has already disconnected this call
    // closes nothing.
    disconnectDemo();
    // Folder mode has no database to drop; the folder goes with m_dir.
    if (m_scratchName.isEmpty())
        return;
    karve::test::ServerConnection server(karve::test::ServerTestDatabase::uri());
    server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                    .arg(karve::SqlQuote::identifier(m_scratchName)));
}

// Opens a handle on the demo location and lets a Database named "Data_Base" adopt it.
void TestStatementDetail::connectDemo() {
    m_handle = karve::host::StandInEngineBinding::openConnection(m_location);
    m_database = std::make_unique<karve::db::Database>();
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->adoptHandle(m_handle);
}

// The Database is destroyed before its adopted handle is closed, then the handle is cleared.
void TestStatementDetail::disconnectDemo() {
    m_database.reset();
    if (m_handle)
        karve::db::Session::defaultSession().closeConnection(m_handle);
    m_handle = 0;
}

// Builds the demo run's parameters: company 1, all of 2025, base date 31 December, every active
// warehouse, then applies each option word in order.
IncomeStatementParameters TestStatementDetail::demoParameters(const QStringList& options) const {
    IncomeStatementParameters p;
    p.company = 1;
    p.from = day(2025, 1, 1);
    p.to = day(2025, 12, 31);
    p.baseDate = p.to;
    p.warehouses = m_warehouses;
    // Words apply in order: "quarter" changes only from and to, so the base date stays 31 December
    // unless "early-base" is also given.
    for (const QString& o : options) {
        if (o == QLatin1String("cost-objects"))
            p.costObjects = true;
        else if (o == QLatin1String("bank"))
            p.bankMovements = true;
        else if (o.startsWith(QLatin1String("rule=")))
            p.dateRule = o.at(5).toLatin1();
        else if (o.startsWith(QLatin1String("type=")))
            p.groupType = o.at(5).toLatin1();
        else if (o == QLatin1String("exclude"))
            p = [&] {
                IncomeStatementParameters q = p;
                q.excludedGroups = {m_groups.at(1)};
                // The "account" word picks the second account, so it and the excluded ones never
                // name the same account.
                q.excludedAccounts = {m_accounts.at(0), m_accounts.at(2)};
                return q;
            }();
        else if (o == QLatin1String("categories"))
            p.categories = {m_categories.at(0)};
        else if (o == QLatin1String("one-warehouse"))
            p.warehouses = {m_warehouses.at(1)};
        else if (o == QLatin1String("family"))
            p.family = static_cast<double>(m_families.at(0));
        else if (o == QLatin1String("group"))
            p.group = static_cast<double>(m_groups.at(0));
        else if (o == QLatin1String("account"))
            p.account = static_cast<double>(m_accounts.at(1));
        else if (o == QLatin1String("branch"))
            p.branch = 1;
        else if (o == QLatin1String("early-base"))
            p.baseDate = day(2025, 6, 30);
        else if (o == QLatin1String("quarter")) {
            p.from = day(2025, 4, 1);
            p.to = day(2025, 6, 30);
        } else
            qFatal("unknown option set word %s", qPrintable(o));
    }
    // Any unknown word has already aborted through qFatal.
    return p;
}

void TestStatementDetail::figureText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");
    // Pairs of what is parsed and what text() gives back.
    QTest::newRow("a group's sales") << "sales:group=10"
                                     << "sales:group=10";
    QTest::newRow("every group's sales") << "sales"
                                         << "sales";
    // The parsed name is case-insensitive: "Closing-Stock" prints back as "closing-stock".
    QTest::newRow("closing stock") << "Closing-Stock:group=7"
                                   << "closing-stock:group=7";
    QTest::newRow("client line") << "client-interest"
                                 << "client-interest";
    QTest::newRow("an account") << "expense:account=510"
                                << "expense:account=510";
    QTest::newRow("an account under a cost object") << "expense:account=510,cost-object=2"
                                                    << "expense:account=510,cost-object=2";
    // "no-account" and "cost-object=none" name expenses without an account and without a cost
    // object.
    QTest::newRow("without account nor cost object") << "expense:no-account,cost-object=none"
                                                     << "expense:no-account,cost-object=none";
    QTest::newRow("every expense") << "expenses"
                                   << "expenses";
}

// Checks that text() prints the expected form and that parsing it again gives an equal figure.
void TestStatementDetail::figureText() {
    QFETCH(QString, text);
    QFETCH(QString, printed);
    const DetailFigure f = DetailFigure::parse(text);
    QCOMPARE(f.text(), printed);
    QCOMPARE(DetailFigure::parse(f.text()), f);
}

void TestStatementDetail::badFigure_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    // Each row pairs a bad text with a phrase its error message must contain.
    QTest::newRow("unknown name") << "revenue"
                                  << "unknown figure";
    QTest::newRow("empty") << ""
                           << "unknown figure";
    QTest::newRow("group of a line") << "client-discounts:group=1"
                                     << "takes no options";
    QTest::newRow("not a code") << "sales:group=ten"
                                << "not a code";
    QTest::newRow("negative code") << "purchases:group=-1"
                                   << "not a code";
    QTest::newRow("repeated option") << "sales:group=1,group=2"
                                     << "unknown or repeated";
    // A bare "expense" names no account, so it is refused with "needs account".
    QTest::newRow("expense alone") << "expense"
                                   << "needs account";
    // An account code and no-account together count as a repeated option.
    QTest::newRow("account twice") << "expense:account=1,no-account"
                                   << "unknown or repeated";
}

// parse must throw karve::Exception; any message must also list the accepted forms, checked by two
// of them.
void TestStatementDetail::badFigure() {
    QFETCH(QString, text);
    QFETCH(QString, problem);
    try {
        DetailFigure::parse(text);
        // Reached only if parse accepted the text.
        QFAIL("accepted");
    } catch (const karve::Exception& e) {
        QVERIFY2(e.message().contains(problem), qPrintable(e.message()));
        // The message names what would have been understood.
        QVERIFY2(e.message().contains(QStringLiteral("opening-stock")) &&
                     e.message().contains(QStringLiteral("expense:account=N")),
                 qPrintable(e.message()));
    }
}

// Splits 1 January to 30 June 2025 by month, giving six columns numbered from 1.
void TestStatementDetail::periodOutOfRange() {
    IncomeStatementParameters p;
    p.from = day(2025, 1, 1);
    p.to = day(2025, 6, 30);
    p.baseDate = p.to;
    // Column 3 is March.
    const DetailPeriod third{DetailPeriod::Kind::Column, 3};
    const DetailPeriod seventh{DetailPeriod::Kind::Column, 7};
    const DetailPeriod total{DetailPeriod::Kind::Total, 0};
    // With the base date following, column 3 gets 1 to 31 March and a base date of 31 March.
    const IncomeStatementParameters march =
        StatementDetail::parametersFor(p, PeriodSplit::Month, true, third);
    QCOMPARE(march.from, day(2025, 3, 1));
    QCOMPARE(march.to, day(2025, 3, 31));
    QCOMPARE(march.baseDate, day(2025, 3, 31));
    // With baseFollows false, the base date stays at the run's own 30 June.
    QCOMPARE(StatementDetail::parametersFor(p, PeriodSplit::Month, false, third).baseDate, p.to);
    // The total period keeps the run's own start.
    QCOMPARE(StatementDetail::parametersFor(p, PeriodSplit::Month, true, total).from, p.from);
    // Column 7 lies beyond the six months and must throw.
    QVERIFY_THROWS_EXCEPTION(karve::Exception,
                             StatementDetail::parametersFor(p, PeriodSplit::Month, true, seventh));
    // A previous-year split must refuse a total period.
    QVERIFY_THROWS_EXCEPTION(karve::Exception, StatementDetail::parametersFor(
                                                   p, PeriodSplit::PreviousYear, true, total));
}

void TestStatementDetail::sweepSingle_data() {
    QTest::addColumn<QStringList>("options");
    // Each row is a list of demoParameters words.
    QTest::newRow("plain") << QStringList{};
    QTest::newRow("cost objects, bank movements, payment date")
        << QStringList{"cost-objects", "bank", "rule=B"};
    QTest::newRow("issue date, all group types, one warehouse")
        << QStringList{"rule=E", "type=T", "one-warehouse"};
    QTest::newRow("creation date, excluded groups and accounts, a category")
        << QStringList{"rule=C", "exclude", "categories", "bank"};
    QTest::newRow("materials, a family, a branch, an early base date")
        << QStringList{"type=M", "family", "branch", "early-base", "cost-objects"};
    QTest::newRow("one group, one account, one quarter")
        << QStringList{"type=T", "group", "account", "quarter"};
}

void TestStatementDetail::sweepSingle() {
    QFETCH(QStringList, options);
    connectDemo();
    const IncomeStatementParameters p = demoParameters(options);
    IncomeStatementData data;
    data.run(p);
    const IncomeStatementFigures figures =
        IncomeStatementFigures::read(data, StatementPeriod{p.from, p.to});
    data.close();
    // Figures are read and the data closed before any detail opens.
    const int checked = sweep(p, figures, DetailPeriod{}, QStringLiteral("single"));
    disconnectDemo();
    // Passes only if more than eight figures were checked; a failed sweep returns -1 and fails
    // this check too.
    QVERIFY(checked > 8);
}

void TestStatementDetail::sweepComparative_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("split");
    QTest::addColumn<bool>("baseFollows");
    QTest::newRow("quarters with their total, each its own base date")
        << QStringList{"cost-objects", "bank"} << int(PeriodSplit::Quarter) << true;
    QTest::newRow("the previous year, one base date")
        << QStringList{"quarter", "rule=B"} << int(PeriodSplit::PreviousYear) << false;
}

void TestStatementDetail::sweepComparative() {
    QFETCH(QStringList, options);
    QFETCH(int, split);
    QFETCH(bool, baseFollows);
    connectDemo();
    const IncomeStatementParameters p = demoParameters(options);
    // The split travels through the data table as an int and is cast back here.
    const auto s = static_cast<PeriodSplit>(split);
    ComparativeStatement statement;
    statement.run(p, s, baseFollows);
    int checked = 0;
    for (int c = 0; c < statement.columns().size(); ++c) {
        // When there is a total column it is the last one.
        const bool total = statement.hasTotal() && c == statement.columns().size() - 1;
        // Other columns are numbered from 1, so c is 0 for column 1.
        const DetailPeriod period = total ? DetailPeriod{DetailPeriod::Kind::Total, 0}
                                          : DetailPeriod{DetailPeriod::Kind::Column, c + 1};
        // Each column's detail runs with the parameters that column covers, e.g. its own quarter
        // and base date.
        const IncomeStatementParameters columnParams =
            StatementDetail::parametersFor(p, s, baseFollows, period);
        const int n = sweep(columnParams, statement.columns().at(c), period,
                            QStringLiteral("column %1").arg(c + 1));
        // Stops at the first failing column; qFail has already recorded it.
        if (n < 0)
            break;
        checked += n;
    }
    disconnectDemo();
    // Needs more than sixteen checked figures over all columns.
    QVERIFY(checked > 16);
}

void TestStatementDetail::handComputedRows_data() {
    QTest::addColumn<QString>("figure");
    // Each expected row is the document type, then every non-date cell after the almoxarifado
    // column, joined with '|'.
    QTest::addColumn<QStringList>("expected"); // TIPO_DOCUMENTO|numbers after the leading columns
    QTest::addColumn<double>("sum");
    // Group 200: a billed line of 3 units, weight 30, value 90, less a return of 1, 10 and 20,
    // giving 90 - 20 = 70.
    QTest::newRow("sales: a billed line less a return")
        << "sales:group=200" << QStringList{"Venda|200|3|30|90", "Devolução|200|-1|-10|-20"}
        << 70.0;
    // The value terms are goods 100, IPI 10 and item discount -5, giving 105.
    QTest::newRow("purchases: each term of the value")
        << "purchases:group=200" << QStringList{"Nota de entrada|200|5|5|100|10|0|0|0|-5|0|105"}
        << 105.0;
    // The stock movement dated 10 December 2023, before the period, supplies quantity 10, weight
    // 100 and value 500.
    QTest::newRow("opening stock: quantity, weight, average cost, value")
        << "opening-stock:group=100" << QStringList{"Estoque|100|10|100|5|500"} << 500.0;
    // desconto1 3 on the receipt plus the rebate instruction's complement of 10 give 13; the
    // rebate row has an empty middle cell.
    QTest::newRow("client discounts: the receipt and the title's rebate")
        << "client-discounts" << QStringList{"Recebimento|100|3", "Abatimento||10"} << 13.0;
    QTest::newRow("client interest")
        << "client-interest" << QStringList{"Recebimento|100|2"} << 2.0;
    // Slip fee 2.5 plus the payment's acrescimo1 of 1.5 give 4.
    QTest::newRow("supplier interest: the payment and the slip fee")
        << "supplier-interest"
        << QStringList{"Tarifa de boleto||2.5", "Pagamento de título|100|1.5"} << 4.0;
    // A payment of 100 on a title of 200 whose share for account 301 is 150 gives 100 × 150 / 200
    // = 75.
    QTest::newRow("a split expense, one share per account")
        << "expense:account=301" << QStringList{"Pagamento de título|301||100|200|150|75"} << 75.0;
    // Both shares: account 300's 100 × 50 / 200 = 25 plus account 301's 75 make 100.
    QTest::newRow("every expense") << "expenses"
                                   << QStringList{"Pagamento de título|300||100|200|50|25",
                                                  "Pagamento de título|301||100|200|150|75"}
                                   << 100.0;
}

void TestStatementDetail::handComputedRows() {
    QFETCH(QString, figure);
    QFETCH(QStringList, expected);
    QFETCH(double, sum);
    // A fresh database per row, so each figure sees only the rows inserted below.
    karve::test::TestDatabase db;
    karve::test::StatementFixture::loadBase(db);
    // The braced dates in these statements are passed through FixtureSql::withDates before
    // running.
    const char* const rows[] = {
        "insert into karve_mat.movimento_estoque (codigo_empresa, codigo_almoxarifado, "
        "codigo_material, data, quantidade, peso, valor) values (1, 10, 1000, {2023-12-10}, 10, "
        "100, 500)",
        "insert into karve_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, "
        "codigo_fornecedor, sequencial_categoria_entrada, numero_nota, serie, data_entrada, "
        "situacao) values (1, 1, 1, 4, 77, '1', {2024-01-12}, 'F')",
        "insert into karve_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
        "codigo_material, quantidade, valor_mercadoria, valor_ipi, valor_desconto_item) "
        "values (1, 1, 2000, 5, 100, 10, 5)",
        // A billed line and a return of the same material.
        "insert into karve_ven.v_relacao_faturamento (sequencial_linha, codigo_empresa, "
        "data_faturamento, categoria_saida, operacao_categoria, situacao_nota, codigo_produto, "
        "codigo_material, quantidade_unitaria, quantidade_peso, valor_produto_item) values (1, 1, "
        "{2024-01-15}, 1, 'V', 'N', '7', 2000, 3, 30, 90)",
        "insert into karve_ven.v_relacao_faturamento (sequencial_linha, codigo_empresa, "
        "data_faturamento, categoria_saida, operacao_categoria, situacao_nota, codigo_produto, "
        "codigo_material, quantidade_unitaria, quantidade_peso, quantidade_devolvida, "
        "peso_devolvido, valor_produto_item) values (2, 1, {2024-01-16}, 1, 'D', 'N', '7', 2000, "
        "0, 0, 1, 10, 20)",
        // A receivable received once in the period, with a partial rebate of 10.
        "insert into karve_fin.instrucao_cobranca (codigo_instrucao, descricao, devolucao, "
        "atualiza_titulo, campo_modificacao) values (9, 'Abat', 0, 1, 'A')",
        "insert into karve_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, "
        "codigo_empresa_local, codigo_especie, numero_titulo, parcela, codigo_cliente, valor, "
        "codigo_tipo_baixa) values (1, 1, 1, 1, 'R-1', 1, 42, 100, 1)",
        "insert into karve_fin.recebimento_titulo (sequencial_recebimento, "
        "sequencial_titulo_receber, data, valor, acrescimo1, desconto1) values (1, 1, "
        "{2024-01-20}, 100, 2, 3)",
        "insert into karve_fin.instrucao_titulo (sequencial_instrucao_titulo, "
        "sequencial_titulo_receber, codigo_instrucao, data, complemento) values (1, 1, 9, "
        "{2024-01-05}, '10')",
        // A supplier title of 200 split 50 and 150 over two accounts, half paid with
        // interest, with a rebate and a slip fee.
        "insert into karve_ger.empenho (codigo_empenho, descricao) values (300, 'Aluguel')",
        "insert into karve_ger.empenho (codigo_empenho, descricao) values (301, 'Energia')",
        "insert into karve_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, "
        "codigo_empresa_local, codigo_especie, codigo_fornecedor, numero_titulo, valor, "
        "abatimento, taxa_boleto, data_vencimento, data_emissao, data_criacao, origem, "
        "situacao_aprovacao) values (5, 1, 1, 1, 1, 'P-5', 200, 1, 2.5, {2024-01-15}, "
        "{2024-01-02}, {2024-01-02}, 'M', 'A')",
        "insert into karve_fin.pagamento_titulo (sequencial_pagamento, sequencial_titulo_pagar, "
        "data, valor, valor_liquido, acrescimo1) values (1, 5, {2024-01-16}, 100, 100, 1.5)",
        "insert into karve_fin.custo_titulo_pagar (sequencial_custo_titulo, "
        "sequencial_titulo_pagar, codigo_empenho, valor) values (1, 5, 300, 50)",
        "insert into karve_fin.custo_titulo_pagar (sequencial_custo_titulo, "
        "sequencial_titulo_pagar, codigo_empenho, valor) values (2, 5, 301, 150)",
    };
    for (const char* sql : rows)
        db.exec(FixtureSql::withDates(QString::fromUtf8(sql)));
    IncomeStatementParameters p;
    p.company = 1;
    p.from = FixtureSql::day(QStringLiteral("2024-01-01"));
    p.to = FixtureSql::day(QStringLiteral("2024-01-31"));
    // The base date is set well after the January period.
    p.baseDate = FixtureSql::day(QStringLiteral("2024-12-31"));
    p.warehouses = {10};

    // The statement prints the figure the detail adds up to.
    IncomeStatementData data;
    data.run(p);
    const IncomeStatementFigures figures =
        IncomeStatementFigures::read(data, StatementPeriod{p.from, p.to});
    data.close();
    const DetailFigure f = DetailFigure::parse(figure);
    // value_or(-1) makes a figure that is not printed fail against the positive sums.
    QCOMPARE(f.valueIn(figures).value_or(-1), sum);

    std::unique_ptr<DetailRowSource> source = StatementDetail::open(p, f);
    const ReadDetail read = readAll(*source);
    // Cells compared start after the almoxarifado column; the loop has no bound, so the column
    // must exist.
    int first = 0;
    while (source->columns().at(first).name != QLatin1String("almoxarifado"))
        ++first;
    QStringList got;
    for (const QVariantList& row : read.rows) {
        // Column 4 is taken as the document type.
        QStringList cells{row.at(4).toString()};
        for (int c = first + 1; c < row.size(); ++c) {
            // Date columns are left out, so the expected strings carry no dates.
            if (source->columns().at(c).date)
                continue;
            // Null prints as an empty cell; 'g' with 12 digits prints 2.5 as "2.5" and 100 as
            // "100".
            cells << (row.at(c).isNull() ? QString()
                                         : QString::number(row.at(c).toDouble(), 'g', 12));
        }
        got << cells.join(QLatin1Char('|'));
    }
    QCOMPARE(got, expected);
    // Exact comparisons, since every value in this fixture is exact in binary floating point.
    QCOMPARE(source->sum(), sum);
    QCOMPARE(read.amount, sum);
    QCOMPARE(source->rowCount(), qint64(expected.size()));
}

QTEST_GUILESS_MAIN(TestStatementDetail)
#include "tst_statementdetail.moc"

#include "Connection.h"
#include "DateTimeValue.h"
#include "Session.h"
#include "SqliteStatement.h"
#include "StandInDatabase.h"
#include "StandInEngineBinding.h"

#include <QDate>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

using karve::standin::SqliteStatement;
using karve::standin::StandInDatabase;

namespace {

// Output of one finished process; exitCode stays -1 unless the process exited normally.
struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the process without waiting, so several can run at once; the caller owns it and must pass
// it to finish.
std::unique_ptr<QProcess> start(const QStringList& arguments) {
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral(INCOME_STATEMENT_EXE), arguments);
    return p;
}

// Waits up to 120 s and then aborts the whole test binary, not just one case, so a hung run cannot
// stall the suite. Output is read only after exit, so the buffers hold everything the process
// wrote.
Result finish(QProcess& p) {
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(120000))
        qFatal("income-statement did not finish");
    // A crash maps to -1, so every caller's exitCode == 0 check fails on it as well.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

Result runAlone(const QStringList& arguments) {
    auto p = start(arguments);
    return finish(*p);
}

// Steps through the statement and collects column 0 as text, in the order the query gives; no rows
// gives an empty list.
QStringList codes(sqlite3* db, const char* sql) {
    QStringList out;
    SqliteStatement st(db, sql);
    while (st.step())
        out << st.columnText(0);
    return out;
}

} // namespace

// Several people run the statement on one database at once: each run must see
// only its own value lists and give the figures it gives alone.
class TestIncomeStatementConcurrency : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void simultaneousRunsKeepTheirOwnLists();
    void readerRunsWhileAnotherConnectionWrites();
    void runsReadOneStateWhileWritesSpanFiles_data();
    void runsReadOneStateWhileWritesSpanFiles();

private:
    QStringList arguments(int variant) const;

    // Removed, with the database in it, when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_db;
    // Filled once by initTestCase and only read afterwards.
    QStringList m_warehouses, m_groups, m_accounts, m_categories;
};

// A fixed demo content and as-of date make every run over 2025 repeatable.
void TestIncomeStatementConcurrency::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("db"));
    StandInDatabase::CreateOptions options;
    options.content = StandInDatabase::Content::Demo;
    options.asOf = karve::DateTimeValue::fromDate(QDate(2025, 12, 31));
    options.rolePassword = QStringLiteral("concorrencia");
    StandInDatabase::create(m_db, options);
    sqlite3* db = StandInDatabase::openRaw(m_db);
    m_warehouses = codes(db, "select codigo_almoxarifado from karve_mat.almoxarifado "
                             "where codigo_empresa = 1 order by 1");
    m_groups = codes(db, "select codigo_grupo from karve_mat.grupo order by 1");
    m_accounts = codes(db, "select codigo_empenho from karve_ger.empenho order by 1");
    m_categories = codes(db, "select sequencial_categoria_entrada "
                             "from karve_mat.categoria_nota_entrada order by 1");
    // The raw handle is closed before any process opens the file.
    QCOMPARE(sqlite3_close(db), SQLITE_OK);
    // arguments takes several distinct codes from each list, and these minimums keep those picks
    // from wrapping onto the same code.
    QVERIFY(m_warehouses.size() >= 2 && m_groups.size() >= 4 && m_accounts.size() >= 4 &&
            m_categories.size() >= 2);
}

// Eight different sets of the four lists (warehouses, accounts and groups left
// out, purchase categories).
QStringList TestIncomeStatementConcurrency::arguments(int variant) const {
    // Takes count codes starting at from, wrapping modulo the list size. For example, with 3
    // warehouses and variant 5, count is 1 + 5 % 3 = 3 and the indexes are 2, 0, 1, so all three
    // appear, joined by commas.
    auto pick = [](const QStringList& all, int from, int count) {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << all.at((from + i) % all.size());
        return out.join(QLatin1Char(','));
    };
    // Dates are in day/month/year form and cover the year of the demo as-of date.
    QStringList args{QStringLiteral("--db"),      m_db,
                     QStringLiteral("--company"), QStringLiteral("1"),
                     QStringLiteral("--from"),    QStringLiteral("01/01/2025"),
                     QStringLiteral("--to"),      QStringLiteral("31/12/2025")};
    args << QStringLiteral("--warehouses")
         << pick(m_warehouses, variant, 1 + variant % m_warehouses.size());
    // Bit 0 of the variant adds excluded groups, bit 1 adds excluded accounts and variant ≥ 4 adds
    // categories, so variants 0 to 7 give each combination once. For example, variant 6 gives
    // accounts and categories but no groups.
    if (variant % 2)
        args << QStringLiteral("--exclude-groups") << pick(m_groups, variant, 1 + variant % 3);
    if (variant % 4 >= 2)
        args << QStringLiteral("--exclude-accounts") << pick(m_accounts, variant, 2);
    if (variant >= 4)
        args << QStringLiteral("--categories") << pick(m_categories, variant, 1);
    return args;
}

void TestIncomeStatementConcurrency::simultaneousRunsKeepTheirOwnLists() {
    constexpr int kRuns = 8;
    // Baseline output of each variant, taken one run at a time before any overlap.
    QList<QByteArray> alone;
    for (int v = 0; v < kRuns; ++v) {
        const Result r = runAlone(arguments(v));
        QVERIFY2(r.exitCode == 0, r.err.constData());
        alone << r.out;
    }
    // The lists must matter, or a mix-up could not show.
    QVERIFY(QSet<QByteArray>(alone.begin(), alone.end()).size() >= kRuns / 2);

    // Two rounds, each starting all eight processes before waiting on any. The later ones keep
    // running while the earlier ones are collected.
    for (int round = 0; round < 2; ++round) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (int v = 0; v < kRuns; ++v)
            running.push_back(start(arguments(v)));
        for (int v = 0; v < kRuns; ++v) {
            const Result r = finish(*running.at(v));
            QVERIFY2(r.exitCode == 0, r.err.constData());
            QVERIFY2(r.out == alone.at(v),
                     qPrintable(QStringLiteral("round %1, run %2 differs from its run alone")
                                    .arg(round)
                                    .arg(v)));
        }
    }
}

void TestIncomeStatementConcurrency::readerRunsWhileAnotherConnectionWrites() {
    const QStringList args = arguments(0);
    const Result before = runAlone(args);
    QVERIFY2(before.exitCode == 0, before.err.constData());

    // Opens a connection separate from any process and takes the write lock at once with begin
    // immediate.
    sqlite3* writer = StandInDatabase::openRaw(m_db);
    SqliteStatement::execute(writer, QStringLiteral("begin immediate"));
    SqliteStatement::execute(writer, QStringLiteral("update karve_ven.v_relacao_faturamento "
                                                    "set valor_produto_item = "
                                                    "valor_produto_item * 2"));
    // The write is uncommitted: the reader sees the figures before it.
    const Result during = runAlone(args);
    // Commits and closes before any check, so a failing check cannot return with the write
    // transaction still open.
    SqliteStatement::execute(writer, QStringLiteral("commit"));
    QCOMPARE(sqlite3_close(writer), SQLITE_OK);
    QVERIFY2(during.exitCode == 0, during.err.constData());
    QCOMPARE(during.out, before.out);

    // After the commit the figures must change, which proves that the doubled values reach the
    // report. They are left doubled, and the following test takes its own before-figures.
    const Result after = runAlone(args);
    QVERIFY2(after.exitCode == 0, after.err.constData());
    QVERIFY(after.out != before.out);
}

namespace {

// Doubles (or halves back) billing, stock and bank movements in one
// transaction over three schema files, through the engine as any writer would.
void scaleAcrossFiles(sqlite3* db, const char* factor) {
    // The factor is pasted as text into all three updates, and the whole begin…commit goes to the
    // engine in one execute call. A call with 2 followed by one with 0.5 brings the figures back,
    // which the tests rely on.
    const QString sql = QStringLiteral("begin;"
                                       "update karve_ven.v_relacao_faturamento "
                                       "set valor_produto_item = valor_produto_item * %1;"
                                       "update karve_mat.movimento_estoque set valor = valor * %1;"
                                       "update karve_fin.movimento_bancario set valor = valor * %1;"
                                       "commit;")
                            .arg(QLatin1String(factor));
    SqliteStatement::execute(db, sql);
}

} // namespace

void TestIncomeStatementConcurrency::runsReadOneStateWhileWritesSpanFiles_data() {
    // Extra arguments appended to variant 0; the second row adds a monthly comparative layout.
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("single") << QStringList();
    QTest::newRow("monthly comparative")
        << QStringList{QStringLiteral("--periods"), QStringLiteral("month")};
}

// A writer commits across schema files at random moments of each run: every
// run gives the figures of the database before a commit or after it, never
// the sales of one state beside the expenses of another.
void TestIncomeStatementConcurrency::runsReadOneStateWhileWritesSpanFiles() {
    QFETCH(QStringList, extra);
    const QStringList args = arguments(0) + extra;
    // The writer goes through the engine connection. The scope guard closes it on every way out of
    // the test, including a failed check.
    const quintptr handle = karve::host::StandInEngineBinding::openConnection(m_db);
    auto closeWriter =
        qScopeGuard([handle] { karve::db::Session::defaultSession().closeConnection(handle); });
    sqlite3* writer = karve::db::Session::defaultSession().findConnection(handle)->sqliteHandle();
    QVERIFY(writer);

    // Records the output of both states, doubled and not. The halving comes before the check, so
    // the database is back in its first state either way.
    const Result before = runAlone(args);
    QVERIFY2(before.exitCode == 0, before.err.constData());
    scaleAcrossFiles(writer, "2");
    const Result after = runAlone(args);
    scaleAcrossFiles(writer, "0.5");
    QVERIFY2(after.exitCode == 0, after.err.constData());
    QVERIFY(after.out != before.out);

    // Tracks which state is committed; the restore guard halves back if the test stops while
    // doubled.
    bool doubled = false;
    auto restore = qScopeGuard([&] {
        if (doubled)
            scaleAcrossFiles(writer, "0.5");
    });
    constexpr int kRuns = 8;
    for (int run = 0; run < kRuns; ++run) {
        auto p = start(args);
        int commits = 0;
        // Each wait times out after a random 1 to 11 ms (the upper bound is exclusive), and every
        // timeout commits a flip, so the commits fall at unpredictable points of the run.
        while (p->state() != QProcess::NotRunning &&
               !p->waitForFinished(QRandomGenerator::global()->bounded(1, 12))) {
            scaleAcrossFiles(writer, doubled ? "0.5" : "2");
            doubled = !doubled;
            ++commits;
        }
        // The process has already ended, so finish only collects its output and exit status.
        const Result r = finish(*p);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // Without commits while it ran, the run would show nothing.
        QVERIFY(commits > 0);
        QVERIFY2(r.out == before.out || r.out == after.out,
                 qPrintable(QStringLiteral("run %1 mixed two states (%2 commits while it ran)")
                                .arg(run)
                                .arg(commits)));
    }
}

QTEST_GUILESS_MAIN(TestIncomeStatementConcurrency)
#include "tst_incomestatementconcurrency.moc"

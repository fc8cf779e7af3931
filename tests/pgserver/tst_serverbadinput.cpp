// The tools against a server as a user meets it when something is wrong: a
// malformed address, a server that is down, a database that is not empty or
// was never made, a connection lost in the middle of a run. Each ends with
// exit 1 and the cause on standard error, leaves the user's files as they
// were, and the next run works once the cause is gone.

#include "PostgresConnectionInfo.h"
#include "ServerConnection.h"
#include "SqlQuote.h"
#include "ToolRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using karve::test::ToolRun;
using Server = karve::test::ServerConnection;

namespace {

const QString kKarveDb = QStringLiteral(KARVE_DB_EXE);
const QString kIncomeStatement = QStringLiteral(INCOME_STATEMENT_EXE);

QString adminUri() {
    return qEnvironmentVariable("KARVE_TEST_PG_URI");
}

QStringList statementArgs(const QString& db, const QString& output) {
    return {QStringLiteral("--db"),      db,
            QStringLiteral("--company"), QStringLiteral("1"),
            QStringLiteral("--from"),    QStringLiteral("01/01/2025"),
            QStringLiteral("--to"),      QStringLiteral("31/12/2025"),
            QStringLiteral("--output"),  output};
}

} // namespace

class TstServerBadInput : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_scratch; // databases this process made
    QString m_demo;        // URI of a database holding the demo data
    QString m_empty;       // URI of an empty database (no schemas)

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A fresh database on the test server, dropped at the end.
    QString scratchDatabase(const QString& suffix) {
        const QString name =
            QStringLiteral("karve_bad_%1_%2").arg(QCoreApplication::applicationPid()).arg(suffix);
        Server admin(adminUri());
        if (!admin.ok())
            qFatal("test server unreachable: %s", qPrintable(admin.error()));
        const QString quoted = karve::SqlQuote::identifier(name);
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted));
        if (!admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'")
                            .arg(quoted)))
            qFatal("cannot create %s: %s", qPrintable(name), qPrintable(admin.error()));
        m_scratch << name;
        return karve::db::PostgresConnectionInfo::parse(adminUri()).withDatabase(name);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The tools read the role password from here instead of the user's own files.
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
        qputenv("KARVE_ROLE_PASSWORD", "senha-dos-testes");
        QVERIFY(QDir().mkpath(path(QStringLiteral("no-server"))));
        QFile script(path(QStringLiteral("one.sql")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("select 1 from dual;\n");
        script.close();
        if (adminUri().isEmpty())
            return;
        m_demo = scratchDatabase(QStringLiteral("demo"));
        const ToolRun made =
            ToolRun::run(kKarveDb, {QStringLiteral("create"), m_demo, QStringLiteral("--demo"),
                                    QStringLiteral("--as-of"), QStringLiteral("31/12/2025")});
        QVERIFY2(made.exitCode == 0, made.err.constData());
        m_empty = scratchDatabase(QStringLiteral("empty"));
    }

    void cleanupTestCase() {
        if (m_scratch.isEmpty())
            return;
        Server admin(adminUri());
        for (const QString& name : std::as_const(m_scratch))
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                           .arg(karve::SqlQuote::identifier(name)));
    }

    // No server is needed to see these fail: the address is wrong or nobody
    // listens at it.
    void unreachableOrMalformedAddress_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("cause");

        const QString down = QStringLiteral("postgresql://karve@/karve?host=%1")
                                 .arg(path(QStringLiteral("no-server")));
        const struct {
            const char* name;
            QString uri;
            QString cause;
        } addresses[] = {
            {"unclosed bracket", QStringLiteral("postgresql://karve@[bad"), QStringLiteral("URI")},
            {"unknown parameter", QStringLiteral("postgresql://karve@/karve?hots=/tmp"),
             QStringLiteral("hots")},
            {"server down", down, QStringLiteral("No such file or directory")},
        };
        const QString output = path(QStringLiteral("never.json"));
        // The window's driver takes its options as one text split at ';'.
        QTest::addRow("income-statement, semicolon in a value")
            << kIncomeStatement
            << statementArgs(QStringLiteral("postgresql://karve@/karve?options=a%3Bb"), output)
            << QStringLiteral("';'");
        for (const auto& a : addresses) {
            QTest::addRow("income-statement, %s", a.name)
                << kIncomeStatement << statementArgs(a.uri, output) << a.cause;
            QTest::addRow("karve-db create, %s", a.name)
                << kKarveDb
                << QStringList{QStringLiteral("create"), a.uri, QStringLiteral("--demo")}
                << a.cause;
            QTest::addRow("karve-db sql, %s", a.name)
                << kKarveDb
                << QStringList{QStringLiteral("sql"), a.uri, path(QStringLiteral("one.sql"))}
                << a.cause;
        }
    }

    void unreachableOrMalformedAddress() {
        QFETCH(QString, tool);
        QFETCH(QStringList, args);
        QFETCH(QString, cause);
        const ToolRun r = ToolRun::run(tool, args, 60000);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(cause), r.err.constData());
        QVERIFY(!QFile::exists(path(QStringLiteral("never.json"))));
    }

    void createRefusesADatabaseThatIsNotEmpty() {
        if (adminUri().isEmpty())
            QSKIP("KARVE_TEST_PG_URI is not set: the server cases are not checked");
        Server demo(m_demo);
        QString before;
        QVERIFY(demo.exec(QStringLiteral("select count(*) from karve_ven.v_relacao_faturamento"),
                          &before));
        const ToolRun r = ToolRun::run(kKarveDb, {QStringLiteral("create"), m_demo,
                                                  QStringLiteral("--scale"), QStringLiteral("1")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("vazio")), r.err.constData());
        QString after;
        QVERIFY(demo.exec(QStringLiteral("select count(*) from karve_ven.v_relacao_faturamento"),
                          &after));
        QCOMPARE(after, before);
    }

    void statementOnADatabaseNeverMade() {
        if (adminUri().isEmpty())
            QSKIP("KARVE_TEST_PG_URI is not set: the server cases are not checked");
        const QString output = path(QStringLiteral("empty.json"));
        const ToolRun r = ToolRun::run(kIncomeStatement, statementArgs(m_empty, output));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("karve-db create")),
                 r.err.constData());
        QVERIFY(!QFile::exists(output));
        // Nothing was left behind that would stop it being made now.
        const ToolRun made = ToolRun::run(kKarveDb, {QStringLiteral("create"), m_empty});
        QVERIFY2(made.exitCode == 0, made.err.constData());
    }

    // A data script with date literals, run by karve-db sql on a fresh
    // stand-in and on a fresh server database, prints the same bytes on both.
    void dateScriptPrintsAlikeOnBothEngines() {
        const QString script = QStringLiteral(KARVE_PG_TEST_DATA "/date_script.sql");
        QFile expectedFile(QStringLiteral(KARVE_PG_TEST_DATA "/date_script.out"));
        QVERIFY(expectedFile.open(QIODevice::ReadOnly));
        const QByteArray expected = expectedFile.readAll();
        const QString folder = path(QStringLiteral("dates"));
        const ToolRun made = ToolRun::run(kKarveDb, {QStringLiteral("create"), folder});
        QVERIFY2(made.exitCode == 0, made.err.constData());
        const ToolRun standIn = ToolRun::run(kKarveDb, {QStringLiteral("sql"), folder, script});
        QVERIFY2(standIn.exitCode == 0, standIn.err.constData());
        QCOMPARE(standIn.out, expected);
        if (adminUri().isEmpty())
            QSKIP("KARVE_TEST_PG_URI is not set: the server side is not checked");
        const QString server = scratchDatabase(QStringLiteral("dates"));
        const ToolRun serverMade = ToolRun::run(kKarveDb, {QStringLiteral("create"), server});
        QVERIFY2(serverMade.exitCode == 0, serverMade.err.constData());
        const ToolRun onServer = ToolRun::run(kKarveDb, {QStringLiteral("sql"), server, script});
        QVERIFY2(onServer.exitCode == 0, onServer.err.constData());
        QCOMPARE(onServer.out, standIn.out);
    }

    // Documents loaded by such a script count in the statement alike on both
    // engines: stock, a split payable and its payment, dated by literals with
    // times of day on the period's edges.
    void statementOverScriptedDataIsTheSameOnBothEngines() {
        const QString script = QStringLiteral(KARVE_PG_TEST_DATA "/statement_script.sql");
        const QStringList asOf = {QStringLiteral("--demo"), QStringLiteral("--as-of"),
                                  QStringLiteral("31/12/2025")};
        const QString plain = path(QStringLiteral("plain"));
        const QString loaded = path(QStringLiteral("loaded"));
        for (const QString& folder : {plain, loaded}) {
            const ToolRun made =
                ToolRun::run(kKarveDb, QStringList{QStringLiteral("create"), folder} + asOf);
            QVERIFY2(made.exitCode == 0, made.err.constData());
        }
        const ToolRun standIn = ToolRun::run(kKarveDb, {QStringLiteral("sql"), loaded, script});
        QVERIFY2(standIn.exitCode == 0, standIn.err.constData());
        QString server;
        if (!adminUri().isEmpty()) {
            server = scratchDatabase(QStringLiteral("scripted"));
            const ToolRun made =
                ToolRun::run(kKarveDb, QStringList{QStringLiteral("create"), server} + asOf);
            QVERIFY2(made.exitCode == 0, made.err.constData());
            const ToolRun onServer =
                ToolRun::run(kKarveDb, {QStringLiteral("sql"), server, script});
            QVERIFY2(onServer.exitCode == 0, onServer.err.constData());
        }
        const QList<QStringList> options = {
            {QStringLiteral("--date-rule"), QStringLiteral("B"), QStringLiteral("--cost-objects")},
            {QStringLiteral("--date-rule"), QStringLiteral("V")},
            {QStringLiteral("--date-rule"), QStringLiteral("C"), QStringLiteral("--periods"),
             QStringLiteral("month")}};
        auto json = [](const QString& db, const QStringList& more) {
            const ToolRun run =
                ToolRun::run(kIncomeStatement,
                             QStringList{QStringLiteral("--db"), db, QStringLiteral("--company"),
                                         QStringLiteral("1"), QStringLiteral("--from"),
                                         QStringLiteral("01/01/2025"), QStringLiteral("--to"),
                                         QStringLiteral("30/06/2025"), QStringLiteral("--format"),
                                         QStringLiteral("json")} +
                                 more);
            if (run.exitCode != 0)
                qWarning("%s", run.err.constData());
            return run.out;
        };
        for (const QStringList& more : options) {
            const QByteArray fromStandIn = json(loaded, more);
            QVERIFY2(!fromStandIn.isEmpty(), qPrintable(more.join(QLatin1Char(' '))));
            // The scripted documents must move the figures, or the check below proves nothing.
            QVERIFY2(fromStandIn != json(plain, more), qPrintable(more.join(QLatin1Char(' '))));
            if (!server.isEmpty())
                QCOMPARE(json(server, more), fromStandIn);
        }
        if (server.isEmpty())
            QSKIP("KARVE_TEST_PG_URI is not set: the server side is not checked");
    }

    // A database made before a built-in existed still runs scripts; karve-db
    // names what it lacks and how to get it, and says nothing on a current one.
    void missingBuiltInsAreNamed() {
        if (adminUri().isEmpty())
            QSKIP("KARVE_TEST_PG_URI is not set: the server cases are not checked");
        const QString script = path(QStringLiteral("one.sql"));
        const ToolRun current = ToolRun::run(kKarveDb, {QStringLiteral("sql"), m_demo, script});
        QCOMPARE(current.exitCode, 0);
        QVERIFY2(current.err.isEmpty(), current.err.constData());
        const QString old = scratchDatabase(QStringLiteral("old"));
        const ToolRun made = ToolRun::run(kKarveDb, {QStringLiteral("create"), old});
        QVERIFY2(made.exitCode == 0, made.err.constData());
        Server server(old);
        QVERIFY2(
            server.exec(QStringLiteral("DROP FUNCTION karve_oracle.last_day(double precision)")),
            qPrintable(server.error()));
        const ToolRun r = ToolRun::run(kKarveDb, {QStringLiteral("sql"), old, script});
        QCOMPARE(r.exitCode, 0);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.contains(QStringLiteral("funções last_day do dialeto")) &&
                     err.contains(QStringLiteral("karve-db create")),
                 r.err.constData());
    }

    // The run is held on a lock in the middle of its statement, its session is
    // ended from outside, and the lock is let go: the file it was to replace
    // keeps its old content, and the next run writes it.
    void connectionLostInTheMiddleOfARun() {
        if (adminUri().isEmpty())
            QSKIP("KARVE_TEST_PG_URI is not set: the server cases are not checked");
        const QString output = path(QStringLiteral("statement.json"));
        {
            QFile old(output);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old content\n");
        }
        Server holder(m_demo);
        QVERIFY2(holder.ok(), qPrintable(holder.error()));
        QVERIFY(holder.exec(QStringLiteral("BEGIN")));
        QVERIFY(holder.exec(
            QStringLiteral("LOCK TABLE karve_ven.v_relacao_faturamento IN ACCESS EXCLUSIVE MODE")));

        // Activity read inside a transaction stays as it was first read.
        Server watcher(m_demo);
        QVERIFY2(watcher.ok(), qPrintable(watcher.error()));
        QProcess run;
        run.start(kIncomeStatement, statementArgs(m_demo, output));
        QVERIFY(run.waitForStarted());
        QString pid;
        QElapsedTimer waited;
        waited.start();
        while (pid.isEmpty() && waited.elapsed() < 60000) {
            QVERIFY(watcher.exec(QStringLiteral("select pid from pg_stat_activity "
                                                "where datname = current_database() "
                                                "and wait_event_type = 'Lock' "
                                                "and pid <> pg_backend_pid()"),
                                 &pid));
            if (pid.isEmpty()) {
                QVERIFY2(run.state() == QProcess::Running, run.readAllStandardError().constData());
                QThread::msleep(50);
            }
        }
        QVERIFY2(!pid.isEmpty(), "the run never reached the locked table");
        QString ended;
        QVERIFY(watcher.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid), &ended));
        QCOMPARE(ended, QStringLiteral("t"));
        QVERIFY(holder.exec(QStringLiteral("ROLLBACK")));

        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 1);
        const QString err = QString::fromUtf8(run.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("terminat")), qPrintable(err));
        QFile kept(output);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old content\n"));
        kept.close();

        const ToolRun again = ToolRun::run(kIncomeStatement, statementArgs(m_demo, output));
        QVERIFY2(again.exitCode == 0, again.err.constData());
        QFile written(output);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("\"Qr_Relatorio\""));
    }
};

QTEST_GUILESS_MAIN(TstServerBadInput)
#include "tst_serverbadinput.moc"

// The karve-db tool as a user runs it: argument errors, where the role
// password comes from and goes to, and refusing to overwrite.

#include "Exception.h"
#include "HostRoutines.h"
#include "Session.h"
#include "SqliteStatement.h"
#include "StandInDatabase.h"
#include "StandInEngineBinding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace karve::standin;

namespace {

// exitCode stays -1 whenever the process did not exit normally.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the KARVE_DB_EXE program with the given environment. It closes stdin after writing the
// input so the tool sees end of input, and waits up to 120 seconds.
Run karveDb(const QStringList& args, const QProcessEnvironment& env,
            const QByteArray& input = QByteArray()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KARVE_DB_EXE), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // An exit code is only reported for a normal exit, so a crash, kill or timeout shows as -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Empty text when set_role accepts the password, else the server's message.
QString setRole(const QString& folder, const QString& password) {
    // The host routines are installed before set_role is called. The password is bound as a
    // parameter rather than written into the SQL text.
    sqlite3* db = StandInDatabase::openRaw(folder);
    HostRoutines::install(db, QStringLiteral("KARVE"));
    QString error;
    try {
        SqliteStatement st(db, "select set_role('KARVE_USER', ?)");
        st.bind(1, password);
        st.step();
    } catch (const karve::Exception& e) {
        error = e.message();
    }
    sqlite3_close(db);
    return error;
}

// What a complete database holds: the rows of every table, its indexes and
// the planner's statistics, schema by schema.
QStringList fingerprint(const QString& folder) {
    // Each line is schema.name followed by the type, and a table also gets its row count. Lines
    // are ordered by type, then name.
    sqlite3* db = StandInDatabase::openRaw(folder);
    QStringList out;
    try {
        for (const char* schema :
             {"karve", "karve_fis", "karve_mat", "karve_ven", "karve_fin", "karve_ger"}) {
            SqliteStatement tables(db, QStringLiteral("select type, name from \"%1\".sqlite_master "
                                                      "where type in ('table', 'index') "
                                                      "order by type, name")
                                           .arg(QLatin1String(schema)));
            while (tables.step()) {
                const QString type = tables.columnText(0);
                const QString name = tables.columnText(1);
                QString line = QStringLiteral("%1.%2 %3").arg(QLatin1String(schema), name, type);
                if (type == QLatin1String("table")) {
                    SqliteStatement count(db, QStringLiteral("select count(*) from \"%1\".\"%2\"")
                                                  .arg(QLatin1String(schema), name));
                    count.step();
                    line += QLatin1Char(' ') + count.columnText(0);
                }
                out << line;
            }
        }
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    return out;
}

} // namespace

class TstKarveDbTool : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Built once by the first killedCreate row and reused by the rows after it, since fields
    // outlive single test functions.
    QStringList m_reference;  // fingerprint of a whole database
    // Sets the indexing moment's threshold: 90% of this size.
    qint64 m_billingSize = 0; // the size of its billing file

    // KARVE_ROLE_PASSWORD is removed so a value from the host cannot reach the tool.
    // XDG_CONFIG_HOME points at a folder inside the temporary directory, so the tool's config file
    // lands there.
    QProcessEnvironment env(const QString& configHome) const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(QStringLiteral("KARVE_ROLE_PASSWORD"));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        return e;
    }

private Q_SLOTS:
    // Every row expects exit code 2, some text on standard error, and no folder x created.
    void badArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown subcommand") << QStringList{"frobnicate"};
        QTest::newRow("create without folder") << QStringList{"create"};
        QTest::newRow("scale not a number") << QStringList{"create", "x", "--scale", "dez"};
        QTest::newRow("scale missing") << QStringList{"create", "x", "--scale"};
        QTest::newRow("demo and scale") << QStringList{"create", "x", "--demo", "--scale", "2"};
        QTest::newRow("bad date") << QStringList{"create", "x", "--as-of", "31/02/2026"};
        QTest::newRow("unknown option") << QStringList{"create", "x", "--quick"};
        QTest::newRow("two folders") << QStringList{"create", "x", "y"};
        // A command line is visible to every local user.
        QTest::newRow("password on the command line")
            << QStringList{"create", "x", "--role-password", "segredo"};
        QTest::newRow("password on the command line, joined")
            << QStringList{"create", "x", "--role-password=segredo"};
        // With nothing written to stdin, the password read is empty, and the tool refuses it.
        QTest::newRow("empty password from stdin")
            << QStringList{"create", "x", "--role-password-stdin"};
    }

    void badArguments() {
        QFETCH(QStringList, args);
        // The placeholders x and y become paths in the temporary directory, matching the existence
        // check below.
        for (QString& a : args)
            if (a == QLatin1String("x") || a == QLatin1String("y"))
                a = m_dir.filePath(a);
        const Run r = karveDb(args, env(m_dir.filePath(QStringLiteral("cfg-bad"))));
        QCOMPARE(r.exitCode, 2);
        QVERIFY(!r.err.isEmpty());
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x"))));
    }

    // The generated password goes to karve/karve-dre.conf under the config home. Its path is
    // printed, and the file is readable and writable by the owner alone. It holds one
    // role_password line of at least 12 characters, which set_role accepts.
    void generatedPasswordGoesToConfig() {
        const QString config = m_dir.filePath(QStringLiteral("cfg"));
        const QString db1 = m_dir.filePath(QStringLiteral("db1"));
        const Run r = karveDb({"create", db1}, env(config));
        QCOMPARE(r.exitCode, 0);
        const QString file = config + QStringLiteral("/karve/karve-dre.conf");
        QVERIFY2(r.out.contains(file), qPrintable(r.out));
        const QFileDevice::Permissions mode = QFile::permissions(file);
        QVERIFY(mode.testFlag(QFileDevice::ReadOwner) && mode.testFlag(QFileDevice::WriteOwner));
        QVERIFY(
            !(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther)));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].startsWith("role_password="));
        // 14 is the length of "role_password=".
        const QString password = QString::fromUtf8(lines[0].mid(14));
        QVERIFY(password.size() >= 12);
        QCOMPARE(setRole(db1, password), QString());

        // A second database without a password reuses the configured one.
        const QString db2 = m_dir.filePath(QStringLiteral("db2"));
        // The second create must reuse the stored password and leave the file at one line.
        QCOMPARE(karveDb({"create", db2, "--demo"}, env(config)).exitCode, 0);
        QCOMPARE(setRole(db2, password), QString());
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().trimmed().split('\n').size(), 1);
    }

    // A password from the environment is used without writing the config file.
    // --role-password-stdin takes precedence over it, and the trailing newline of the input is not
    // part of the password.
    void passwordFromEnvironmentOrStdin() {
        const QString config = m_dir.filePath(QStringLiteral("cfg-env"));
        QProcessEnvironment e = env(config);
        e.insert(QStringLiteral("KARVE_ROLE_PASSWORD"), QStringLiteral("da-variavel"));
        const QString db = m_dir.filePath(QStringLiteral("db-env"));
        QCOMPARE(karveDb({"create", db}, e).exitCode, 0);
        QCOMPARE(setRole(db, QStringLiteral("da-variavel")), QString());
        QVERIFY(!QFile::exists(config + QStringLiteral("/karve/karve-dre.conf")));

        const QString db2 = m_dir.filePath(QStringLiteral("db-opt"));
        QCOMPARE(karveDb({"create", db2, "--role-password-stdin"}, e, "da-entrada\n").exitCode, 0);
        QCOMPARE(setRole(db2, QStringLiteral("da-entrada")), QString());
        QVERIFY(!setRole(db2, QStringLiteral("da-variavel")).isEmpty());
    }

    // The second create on the same folder exits 1, and the first password still works, so nothing
    // was replaced.
    void refusesToOverwrite() {
        const QString config = m_dir.filePath(QStringLiteral("cfg-over"));
        const QString db = m_dir.filePath(QStringLiteral("db-over"));
        QCOMPARE(karveDb({"create", db, "--role-password-stdin"}, env(config), "a").exitCode, 0);
        const Run r = karveDb({"create", db, "--demo", "--role-password-stdin"}, env(config), "b");
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!r.err.isEmpty());
        QCOMPARE(setRole(db, QStringLiteral("a")), QString());
    }

    // The generated password has nowhere to go: no database is made.
    void unwritableConfigurationCreatesNothing() {
        // A plain file stands where the config directory should be, so karve/karve-dre.conf cannot
        // be made.
        QFile blocker(m_dir.filePath(QStringLiteral("cfg-blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString db = m_dir.filePath(QStringLiteral("db-blocked"));
        const Run r = karveDb({"create", db}, env(blocker.fileName()));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("karve-dre.conf")), qPrintable(r.err));
        QVERIFY(!QFile::exists(db));
    }

    // An emptied line does not hide the password after it, and a new one
    // replaces the lines rather than adding another.
    void configuredPasswordLines() {
        // First case: the empty line is skipped and "guardada" after it is used. Second case:
        // "language=pt" is kept and the empty password line is replaced, leaving two lines.
        const QString config = m_dir.filePath(QStringLiteral("cfg-lines"));
        QDir().mkpath(config + QStringLiteral("/karve"));
        const QString file = config + QStringLiteral("/karve/karve-dre.conf");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("role_password=\nrole_password=guardada\n");
        f.close();
        const QString db = m_dir.filePath(QStringLiteral("db-lines"));
        QCOMPARE(karveDb({"create", db}, env(config)).exitCode, 0);
        QCOMPARE(setRole(db, QStringLiteral("guardada")), QString());

        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("language=pt\nrole_password=\n");
        f.close();
        const QString db2 = m_dir.filePath(QStringLiteral("db-lines2"));
        QCOMPARE(karveDb({"create", db2}, env(config)).exitCode, 0);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QByteArray("language=pt"));
        QCOMPARE(setRole(db2, QString::fromUtf8(lines.at(1).mid(14))), QString());
    }

    // A create killed at any moment leaves a folder that every way in refuses,
    // naming karve-db create, or a whole database; create then makes it
    // whole. The moments are seen from outside, as the files appear.
    void killedCreate_data() {
        // folder and karve.db fire when that path exists, filling and indexing fire on the billing
        // file's size, and the empty moment never fires.
        QTest::addColumn<QString>("moment");
        QTest::newRow("as the folder appears") << QStringLiteral("folder");
        QTest::newRow("as the first file appears") << QStringLiteral("karve.db");
        QTest::newRow("while the billing file fills") << QStringLiteral("filling");
        QTest::newRow("while indexes are made") << QStringLiteral("indexing");
        QTest::newRow("never") << QString();
    }
    void killedCreate() {
        QFETCH(QString, moment);
        QProcessEnvironment e = env(m_dir.filePath(QStringLiteral("cfg-killed")));
        e.insert(QStringLiteral("KARVE_ROLE_PASSWORD"), QStringLiteral("morta"));
        // A fixed scale and date make every run comparable with the one reference fingerprint.
        const QStringList demo{QStringLiteral("--scale"), QStringLiteral("1"),
                               QStringLiteral("--as-of"), QStringLiteral("31/12/2025")};
        if (m_reference.isEmpty()) {
            const QString reference = m_dir.filePath(QStringLiteral("db-reference"));
            QCOMPARE(karveDb(QStringList{QStringLiteral("create"), reference} << demo, e).exitCode,
                     0);
            m_reference = fingerprint(reference);
            m_billingSize = QFileInfo(reference + QStringLiteral("/karve_ven.db")).size();
        }
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("db"));
        // For example, a reference billing file of 10,000,000 bytes makes indexing fire above
        // 9,000,000 bytes, while filling fires above 1,048,576 bytes.
        const auto reached = [&] {
            const qint64 billing = QFileInfo(folder + QStringLiteral("/karve_ven.db")).size();
            if (moment == QLatin1String("filling"))
                return billing > 1024 * 1024;
            // The rows are in; the indexes make the file grow to its end.
            if (moment == QLatin1String("indexing"))
                return billing > m_billingSize * 9 / 10;
            return !moment.isEmpty() && QFileInfo::exists(moment == QLatin1String("folder")
                                                              ? folder
                                                              : folder + QLatin1Char('/') + moment);
        };
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(KARVE_DB_EXE),
                QStringList{QStringLiteral("create"), folder} << demo);
        QVERIFY(p.waitForStarted());
        bool killed = false;
        // Bounded: a build that never reaches the moment ends on its own.
        for (int turn = 0; turn < 1000000 && !p.waitForFinished(0); ++turn) {
            if (reached()) {
                p.kill();
                killed = true;
                break;
            }
            QThread::usleep(100);
        }
        // After kill, the process is waited for, so its exit status can be read.
        if (p.state() != QProcess::NotRunning)
            QVERIFY(p.waitForFinished(120000));
        // Not killed, or finished normally before the kill took effect: the run must succeed and
        // match the reference.
        if (!killed || p.exitStatus() == QProcess::NormalExit) {
            QCOMPARE(p.exitCode(), 0);
            QCOMPARE(fingerprint(folder), m_reference);
            return;
        }
        // The database reports itself complete, so the kill came after it was whole.
        if (StandInDatabase::exists(folder)) {
            // Killed after the database was whole.
            QCOMPARE(fingerprint(folder), m_reference);
            return;
        }
        // Every way in refuses it, naming the remedy.
        const Run sql = karveDb({QStringLiteral("sql"), folder}, e, "select 1 x from dual;");
        QCOMPARE(sql.exitCode, 2);
        QVERIFY2(sql.err.contains(QStringLiteral("karve-db create")), qPrintable(sql.err));
        // Once karve.db exists, opening through the engine binding or openRaw must also fail.
        if (QFileInfo::exists(folder + QStringLiteral("/karve.db"))) {
            try {
                karve::host::StandInEngineBinding::openConnection(folder);
                QFAIL("the engine opened a database whose creation did not finish");
            } catch (const karve::Exception& error) {
                QVERIFY2(error.message().contains(QStringLiteral("karve-db create")),
                         qPrintable(error.message()));
            }
            QVERIFY_THROWS_EXCEPTION(karve::Exception, StandInDatabase::openRaw(folder));
        }
        // Create replaces what its stopped run left.
        const Run again = karveDb(QStringList{QStringLiteral("create"), folder} << demo, e);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QCOMPARE(fingerprint(folder), m_reference);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 6);
    }

    // Only the tool's own messages reach standard error.
    void quietOnSuccess() {
        // XDG_RUNTIME_DIR is removed, so any warning a library prints about it would fail the
        // empty stderr checks.
        QProcessEnvironment e = env(m_dir.filePath(QStringLiteral("cfg-quiet")));
        e.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        const QString db = m_dir.filePath(QStringLiteral("db-quiet"));
        const Run created = karveDb({"create", db}, e);
        QCOMPARE(created.exitCode, 0);
        QCOMPARE(created.err, QString());
        const Run r = karveDb({"sql", db}, e, "select 1 x from dual;");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
    }
};

// A QCoreApplication without a GUI is enough to run QProcess.
QTEST_GUILESS_MAIN(TstKarveDbTool)
#include "tst_karve_db_tool.moc"

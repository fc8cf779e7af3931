// The karve-db tool as a user runs it: argument errors, where the role
// password comes from and goes to, and refusing to overwrite.

#include "Exception.h"
#include "HostRoutines.h"
#include "SqliteStatement.h"
#include "StandInDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace karve::standin;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run karveDb(const QStringList& args, const QProcessEnvironment& env,
            const QByteArray& input = QByteArray()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KARVE_DB_EXE), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Empty text when set_role accepts the password, else the server's message.
QString setRole(const QString& folder, const QString& password) {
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

} // namespace

class TstKarveDbTool : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QProcessEnvironment env(const QString& configHome) const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(QStringLiteral("KARVE_ROLE_PASSWORD"));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        return e;
    }

private Q_SLOTS:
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
        QTest::newRow("empty password from stdin")
            << QStringList{"create", "x", "--role-password-stdin"};
    }

    void badArguments() {
        QFETCH(QStringList, args);
        for (QString& a : args)
            if (a == QLatin1String("x") || a == QLatin1String("y"))
                a = m_dir.filePath(a);
        const Run r = karveDb(args, env(m_dir.filePath(QStringLiteral("cfg-bad"))));
        QCOMPARE(r.exitCode, 2);
        QVERIFY(!r.err.isEmpty());
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x"))));
    }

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
        const QString password = QString::fromUtf8(lines[0].mid(14));
        QVERIFY(password.size() >= 12);
        QCOMPARE(setRole(db1, password), QString());

        // A second database without a password reuses the configured one.
        const QString db2 = m_dir.filePath(QStringLiteral("db2"));
        QCOMPARE(karveDb({"create", db2, "--demo"}, env(config)).exitCode, 0);
        QCOMPARE(setRole(db2, password), QString());
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().trimmed().split('\n').size(), 1);
    }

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

    // Only the tool's own messages reach standard error.
    void quietOnSuccess() {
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

QTEST_GUILESS_MAIN(TstKarveDbTool)
#include "tst_karve_db_tool.moc"

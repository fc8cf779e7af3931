// SIGINT or SIGTERM while income-statement reads: the query stops, the file
// named by --output is left exactly as it was, and the exit code tells the
// signal (130, 143). The stand-in is slowed down so the run is still reading.
#include "DateTimeValue.h"
#include "StandInDatabase.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using karve::standin::StandInDatabase;

class TestIncomeStatementSignal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("db"));
        StandInDatabase::CreateOptions options;
        options.content = StandInDatabase::Content::Demo;
        options.asOf = karve::DateTimeValue::fromDate(QDate(2025, 12, 31));
        options.rolePassword = QStringLiteral("sinal");
        StandInDatabase::create(m_db, options);
    }

    void signalLeavesTheOldOutput_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("periods");
        QTest::newRow("SIGINT json") << SIGINT << 130 << "json"
                                     << "";
        QTest::newRow("SIGTERM json") << SIGTERM << 143 << "json"
                                      << "";
        QTest::newRow("SIGINT pdf") << SIGINT << 130 << "pdf"
                                    << "";
        QTest::newRow("SIGTERM xlsx monthly") << SIGTERM << 143 << "xlsx"
                                              << "month";
    }
    void signalLeavesTheOldOutput() {
        QFETCH(int, signal);
        QFETCH(int, exitCode);
        QFETCH(QString, format);
        QFETCH(QString, periods);
        const QString output = m_dir.filePath(QStringLiteral("saida.") + format);
        const QByteArray old = "the previous statement\n";
        {
            QFile f(output);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(old);
        }
        QStringList args{QStringLiteral("--db"),      m_db,
                         QStringLiteral("--company"), QStringLiteral("1"),
                         QStringLiteral("--from"),    QStringLiteral("01/01/2025"),
                         QStringLiteral("--to"),      QStringLiteral("31/12/2025"),
                         QStringLiteral("--format"),  format,
                         QStringLiteral("--output"),  output};
        if (!periods.isEmpty())
            args << QStringLiteral("--periods") << periods;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // About four seconds of reading on the demo database on a quiet
        // machine, so the signal below always falls inside the reading.
        env.insert(QStringLiteral("KARVE_STANDIN_TEST_DELAY_US"), QStringLiteral("3000"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(INCOME_STATEMENT_EXE), args);
        QVERIFY(p.waitForStarted());
        // Well into the reading, far from its end.
        QTest::qWait(700);
        QCOMPARE(p.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(p.processId()), signal);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        QCOMPARE(p.readAllStandardError(), QByteArray()); // no failure to tell
        QFile f(output);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        // Nothing half written beside it.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files),
                 QStringList{QFileInfo(output).fileName()});
        QVERIFY(f.remove());
    }

private:
    QTemporaryDir m_dir;
    QString m_db;
};

QTEST_MAIN(TestIncomeStatementSignal)
#include "tst_incomestatementsignal.moc"

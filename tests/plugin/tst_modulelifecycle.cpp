/*
 * Exercises the module's lifecycle against a test database: start() creates the module, DBSync
 * adopts the host's connection handle and reads its handover rows, ReportEntry opens report
 * windows, and LibExit tears everything down. Each test gets a fresh TestDatabase and a started
 * module. cleanup undoes this in reverse order: LibExit, then clearing both clock overrides, then
 * dropping the database. Handover parameters arrive as karve_session rows whose names start with
 * *BDE*. DBSync turns them into Database1's params and deletes them. Tests that call LibExit
 * themselves call start() again so that cleanup finds a started module.
 */
#include "Database.h"
#include "Exception.h"
#include "LanguageDispatcher.h"
#include "MessageRecorder.h"
#include "ModuleApplication.h"
#include "ModuleLifecycle.h"
#include "Query.h"
#include "Session.h"
#include "StandInEngineBinding.h"
#include "TDataModule_Library.h"
#include "TestDatabase.h"

#include <QTest>
#include <QTimer>

using namespace karve;
using karve::plugin::ModuleLifecycle;

namespace {
// Adds one handover row, with order stored in n_value, which decides the order of the resulting
// params. The name and value are spliced into the SQL text as they are, so callers pass literals
// that contain no quote.
void addSessionRow(test::TestDatabase& db, const QString& name, const QString& value, int order) {
    db.exec(QStringLiteral(
                "insert into karve.karve_session (name, c_value, n_value) values ('%1', '%2', %3)")
                .arg(name, value)
                .arg(order));
}
} // namespace

class TstModuleLifecycle : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> db;

private Q_SLOTS:
    void init() {
        db = std::make_unique<test::TestDatabase>();
        // The fixture's own component stands for the host's; the module has its own alias.
        db->database()->setDatabaseName(QStringLiteral("TestHost"));
        // Every test begins with a started module, and a test that ends it must start it again
        // before returning.
        ModuleLifecycle::start();
    }
    void cleanup() {
        // LibExit runs before the database is dropped, so the module lets go of the host's
        // connection while that connection still exists.
        ModuleLifecycle::LibExit();
        // Passing null removes the clock overrides that the report tests install, so they do not
        // leak into the next test.
        ModuleLifecycle::setServerClock(nullptr);
        ModuleLifecycle::setLocalClock(nullptr);
        db.reset();
    }

    // Offsets are in days, so 0.125 is three hours and `second` is one day divided by 86400. The
    // tolerance includes exactly three hours either way and fails one second beyond it.
    void clockCheck_data() {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("agree");
        const double second = 1.0 / 86400;
        QTest::newRow("equal") << 0.0 << true;
        QTest::newRow("three hours ahead") << 0.125 << true;
        QTest::newRow("three hours behind") << -0.125 << true;
        QTest::newRow("one second more ahead") << 0.125 + second << false;
        QTest::newRow("one second more behind") << -0.125 - second << false;
    }
    void clockCheck() {
        QFETCH(double, offset);
        QFETCH(bool, agree);
        const double local = 46000.5;
        // The server time comes first and the local time second. For example, 46000.625 against
        // 46000.5 differs by 0.125 and still agrees.
        QCOMPARE(ModuleLifecycle::clocksAgree(local + offset, local), agree);
    }

    // "X*BDE*MIDDLE" has the prefix only in the middle and is not taken. "*BDE*A*BDE*" loses only
    // its leading prefix and becomes A. LANGUAGE appears twice, with n_value 2 and 5.
    void handover() {
        addSessionRow(*db, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 2);
        addSessionRow(*db, QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("prod"), 1);
        addSessionRow(*db, QStringLiteral("X*BDE*MIDDLE"), QStringLiteral("no"), 3);
        addSessionRow(*db, QStringLiteral("*BDE*A*BDE*"), QStringLiteral("twice"), 4);
        addSessionRow(*db, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 5);
        ModuleLifecycle::DBSync(db->handle());
        auto* dm = ModuleLifecycle::dataModule();
        // Params follow n_value order (1, 2, 4, 5), and duplicate names are kept, so both LANGUAGE
        // lines appear.
        QCOMPARE(dm->Database1->params().lines(),
                 (QStringList{QStringLiteral("SERVER NAME=prod"), QStringLiteral("LANGUAGE=3"),
                              QStringLiteral("A=twice"), QStringLiteral("LANGUAGE=2")}));
        // The smaller n_value wins a lookup.
        QCOMPARE(dm->siLangDispatcher_Main->activeLanguage(), 3);
        // Database1 is connected through the adopted handle but does not own it.
        QVERIFY(dm->Database1->connected());
        QVERIFY(!dm->Database1->ownsConnection());
        // Every row taken is deleted after reading, so only the middle-prefix row is left.
        QCOMPARE(db->count(QStringLiteral("karve.karve_session where name like '*BDE*%'")), 0);
        QCOMPARE(db->count(QStringLiteral("karve.karve_session")), 1); // the middle one stays
    }

    // DBSync installs the error dialog as the application's exception hook, and LibExit removes
    // the hook along with the dialog. start() at the end restores the state that cleanup expects.
    void syncInstallsTheErrorDialogAsHook() {
        ui::ModuleApplication& app = ui::ModuleApplication::instance();
        app.clearExceptionHook();
        ModuleLifecycle::DBSync(db->handle());
        QVERIFY(app.exceptionHook());
        ModuleLifecycle::LibExit();
        QVERIFY(!app.exceptionHook()); // the hook goes with the error dialog
        ModuleLifecycle::start();
    }

    void noRowsResetsLanguage() {
        addSessionRow(*db, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
        ModuleLifecycle::DBSync(db->handle());
        auto* dm = ModuleLifecycle::dataModule();
        QCOMPARE(dm->siLangDispatcher_Main->activeLanguage(), 3);
        // The rows were deleted by the first sync, so the second one finds none. The params become
        // empty and the language falls back to 1.
        ModuleLifecycle::DBSync(db->handle());
        QVERIFY(dm->Database1->params().lines().isEmpty());
        QCOMPARE(dm->siLangDispatcher_Main->activeLanguage(), 1);
    }

    void languageNotANumber() {
        // A LANGUAGE value that is not a number leaves the language at 1.
        addSessionRow(*db, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("en"), 1);
        ModuleLifecycle::DBSync(db->handle());
        QCOMPARE(ModuleLifecycle::dataModule()->siLangDispatcher_Main->activeLanguage(), 1);
    }

    void foreignHandleRefused() {
        // A second session exists, and the handle still belongs to neither session, so DBSync must
        // refuse it.
        db::Session other(QStringLiteral("Other"));
        try {
            ModuleLifecycle::DBSync(0xdead);
            QFAIL("a handle of no session was adopted");
        } catch (const EDatabaseError& e) {
            QVERIFY(e.message().contains(QStringLiteral("does not belong")));
        }
        // The refused handle leaves Database1 unconnected.
        QVERIFY(!ModuleLifecycle::dataModule()->Database1->connected());
    }

    void modalRefusedWhenClocksDiffer() {
        ModuleLifecycle::DBSync(db->handle());
        ModuleLifecycle::setServerClock([] { return 46000.0; });
        // The local clock is three hours and one second ahead, just outside the tolerance. The
        // modal entry shows the message and opens no window.
        ModuleLifecycle::setLocalClock([] { return 46000.0 + 0.125 + 1.0 / 86400; });
        test::MessageRecorder recorder;
        ModuleLifecycle::ReportEntry(true);
        QCOMPARE(recorder.texts(),
                 QStringList{QStringLiteral(
                     "Data/hora do servidor é muito diferente do computador local.")});
        QVERIFY(ModuleLifecycle::openReportWindows().isEmpty());
    }

    void modalOpensAtThreeHours() {
        ModuleLifecycle::DBSync(db->handle());
        ModuleLifecycle::setServerClock([] { return 46000.0; });
        ModuleLifecycle::setLocalClock([] { return 46000.125; });
        test::MessageRecorder recorder;
        bool shown = false;
        // The window may process events before its modal loop starts; wait
        // until it is on screen, then close it as a user would.
        QTimer closer;
        // Polls every 10 ms from inside the modal loop, so ReportEntry(true) can return once the
        // window is closed.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            const auto windows = ModuleLifecycle::openReportWindows();
            // Waits until exactly one report window exists and is visible.
            if (windows.size() != 1 || !windows.first()->isVisible())
                return;
            shown = true;
            closer.stop();
            windows.first()->close();
        });
        closer.start(10);
        ModuleLifecycle::ReportEntry(true);
        QVERIFY(shown);
        QVERIFY(recorder.texts().isEmpty());
        QVERIFY(ModuleLifecycle::openReportWindows().isEmpty()); // destroyed after closing
    }

    void nonModalIgnoresClocks() {
        ModuleLifecycle::DBSync(db->handle());
        ModuleLifecycle::setServerClock([] { return 46000.0; });
        // The clocks are a whole day apart, yet the non-modal entry does not check them. Each call
        // opens its own window, and the test deletes both windows itself.
        ModuleLifecycle::setLocalClock([] { return 46001.0; });
        test::MessageRecorder recorder;
        ModuleLifecycle::ReportEntry(false);
        ModuleLifecycle::ReportEntry(false);
        QCOMPARE(ModuleLifecycle::openReportWindows().size(), 2);
        QVERIFY(recorder.texts().isEmpty());
        for (QWidget* w : ModuleLifecycle::openReportWindows())
            delete w;
    }

    // start() creates five windows as children of the application window, in this order. Filtering
    // by name keeps the order of children().
    void startCreatesTheLongLivedWindowsInOrder() {
        const QStringList names = {
            QStringLiteral("F_PesquisaGlobal"), QStringLiteral("F_PesquisaGlobal2"),
            QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("F_PesquisaGlobal5Report"),
            QStringLiteral("F_Erro")};
        QStringList found;
        for (QObject* c : ui::ModuleApplication::instance().applicationWindow()->children())
            if (names.contains(c->objectName()))
                found << c->objectName();
        QCOMPARE(found, names);
        QPointer<QObject> first = ModuleLifecycle::pesquisaGlobal5();
        QVERIFY(first);
        ModuleLifecycle::LibExit();
        // LibExit destroys these windows, which nulls the QPointer.
        QVERIFY(!first);
        ModuleLifecycle::start();
    }

    // LibExit without a prior DBSync still destroys the data module.
    void exitWithoutSync() {
        QVERIFY(ModuleLifecycle::dataModule());
        ModuleLifecycle::LibExit();
        QVERIFY(!ModuleLifecycle::dataModule());
        // The host's connection is untouched.
        QCOMPARE(db->count(QStringLiteral("karve.clausula_in")), 0);
        ModuleLifecycle::start();
    }

    void exitLeavesHostConnectionOpen() {
        ModuleLifecycle::DBSync(db->handle());
        ModuleLifecycle::LibExit();
        // After sync and exit, the default session still owns the host's handle.
        QVERIFY(db::Session::defaultSession().owns(db->handle()));
        QCOMPARE(db->count(QStringLiteral("karve.clausula_in")), 0);
        ModuleLifecycle::start();
    }

    // The password comes from the KARVE_ROLE_PASSWORD environment variable. DEFAULT COMPANY
    // becomes the current company that Get_Empresa reports, and a value that is not a number
    // leaves it at 1. current is unused in the failing row.
    void ownConnectionRunsAfterConnect_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("company");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("ok");
        QTest::newRow("right password") << "test-role-password"
                                        << "2" << 2 << true;
        QTest::newRow("company not a number") << "test-role-password"
                                              << "x" << 1 << true;
        QTest::newRow("wrong password") << "nope"
                                        << "2" << 0 << false;
    }
    void ownConnectionRunsAfterConnect() {
        QFETCH(QString, password);
        QFETCH(QString, company);
        QFETCH(int, current);
        QFETCH(bool, ok);
        qputenv("KARVE_ROLE_PASSWORD", password.toUtf8());
        auto* database = ModuleLifecycle::dataModule()->Database1;
        // PATH plus DEFAULT COMPANY makes open() build Database1's own connection instead of
        // adopting one.
        database->setParams(db::ParamList({QStringLiteral("PATH=") + db->folder(),
                                           QStringLiteral("DEFAULT COMPANY=") + company}));
        try {
            database->open();
            QVERIFY(ok);
            QVERIFY(database->ownsConnection());
            db::Query q;
            q.setSqlText(QStringLiteral("select KARVE.PKG_KARVE.Get_Empresa EMPRESA from dual"));
            q.open();
            QCOMPARE(q.field(0)->asInteger(), qint64(current));
        } catch (const EDatabaseError& e) {
            QVERIFY2(!ok, qPrintable(e.message()));
            // The error text must not carry the password that was tried.
            QVERIFY(!e.message().contains(password));
            // The connection stays open; the failure reaches the caller.
            QVERIFY(database->connected());
        }
        // The connection is closed on both paths, and the variable is unset so it does not outlive
        // the row.
        database->close();
        qunsetenv("KARVE_ROLE_PASSWORD");
    }
};

QTEST_MAIN(TstModuleLifecycle)
#include "tst_modulelifecycle.moc"

/*
 * Tests the report window TF_Print_Form5 through a subclass whose preview and print handlers both
 * log the sender and then run an optional per-test callback. The tests check that a click arriving
 * while another is running is refused, and that a throwing callback still clears the busy flag
 * botaoClicado while its message reaches the ModuleApplication exception hook. They also check
 * that the focused control's exit event comes before the handler, how Enter moves focus, language
 * switching through a dispatcher named siLangDispatcher_Main, the fixed window size, and that a
 * failed preview releases F_Preview.
 */
#include "Exception.h"
#include "FormTranslator.h"
#include "LanguageDispatcher.h"
#include "MemoryPipeline.h"
#include "ModuleApplication.h"
#include "Report.h"
#include "ReportBand.h"
#include "TF_Preview.h"
#include "TF_Print_Form5.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace karve;
using karve::printing::TF_Print_Form5;

namespace {

// A report window as the income statement builds one: one handler behind both
// buttons, told apart by the sender.
class SampleReportWindow : public TF_Print_Form5 {
public:
    // Test callback; when it is empty, a click only records its sender.
    std::function<void(QObject*)> run;
    QList<QObject*> senders;
    // Calls the base handler first and records the sender before the callback, so the sender is
    // logged even when the callback throws.
    void B_VisualizaClick(QObject* sender) override {
        TF_Print_Form5::B_VisualizaClick(sender);
        senders << sender;
        // A copy: the handler may replace itself while it runs.
        if (const auto handler = run)
            handler(sender);
    }
    // Print is routed into the preview override, so senders is what tells the two buttons apart.
    void B_ImprimeClick(QObject* sender) override { B_VisualizaClick(sender); }
};

// Records messages from the application exception hook; the hook is set on construction and
// cleared on destruction, including an early return from a failed QCOMPARE.
struct HookRecorder {
    QStringList messages;
    HookRecorder() {
        ui::ModuleApplication::instance().setExceptionHook(
            [this](QObject*, const Exception& e) { messages << e.message(); });
    }
    ~HookRecorder() { ui::ModuleApplication::instance().clearExceptionHook(); }
};

} // namespace

class TstPrintForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Three of the four pairings of first and second button; each second click is made while the
    // first one is still running.
    void reentrantClickIsRefused_data() {
        QTest::addColumn<bool>("firstIsPrint");
        QTest::addColumn<bool>("secondIsPrint");
        QTest::newRow("preview during preview") << false << false;
        QTest::newRow("print during preview") << false << true;
        QTest::newRow("preview during print") << true << false;
    }
    void reentrantClickIsRefused() {
        QFETCH(bool, firstIsPrint);
        QFETCH(bool, secondIsPrint);
        HookRecorder hook;
        SampleReportWindow w;
        QToolButton* first = firstIsPrint ? w.B_Imprime : w.B_Visualiza;
        QToolButton* second = secondIsPrint ? w.B_Imprime : w.B_Visualiza;
        bool flagWhileRunning = false;
        // Clears itself before the nested click, so if that click got through, the callback would
        // not click again.
        w.run = [&](QObject*) {
            // Read inside the handler, because the busy flag must be set while a click is running.
            flagWhileRunning = w.botaoClicado();
            w.run = nullptr;
            second->click(); // arrives through the message loop while this one runs
        };
        first->click();
        QVERIFY(flagWhileRunning);
        // Only the first sender was recorded, so the second click never reached the handler.
        QCOMPARE(w.senders, QList<QObject*>{first});
        QVERIFY(hook.messages.isEmpty()); // refused silently
        // The flag is cleared once the first run ends.
        QVERIFY(!w.botaoClicado());
        second->click(); // after the run: accepted again
        QCOMPARE(w.senders, (QList<QObject*>{first, second}));
    }

    void failingHandlerClearsTheFlag() {
        HookRecorder hook;
        SampleReportWindow w;
        int runs = 0;
        // The first run throws and the second returns, showing that one failure does not leave the
        // window refusing clicks.
        w.run = [&](QObject*) {
            if (++runs == 1)
                throw Exception(QStringLiteral("ORA-01476: divisor is equal to zero"));
        };
        w.B_Imprime->click();
        // The exception goes to the hook instead of escaping from click().
        QCOMPARE(hook.messages, QStringList{"ORA-01476: divisor is equal to zero"});
        QVERIFY(!w.botaoClicado());
        w.B_Imprime->click();
        QCOMPARE(runs, 2);
        // Both clicks reached the override, and the first logged its sender before the throw.
        QCOMPARE(w.senders, (QList<QObject*>{w.B_Imprime, w.B_Imprime}));
        // The second, successful run added no message.
        QCOMPARE(hook.messages.size(), 1);
    }

    void activeControlIsLeftBeforeTheHandler() {
        HookRecorder hook;
        SampleReportWindow w;
        auto* edit = new QLineEdit(w.clientArea());
        QStringList order;
        // onExit fires when focus leaves the edit and must be logged before the handler runs.
        ui::ControlEvents::of(edit).onExit = [&](QObject*) { order << "exit"; };
        w.run = [&](QObject*) { order << "run"; };
        w.show();
        // Focus can be set only in an active window, so the test waits for activation first.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        edit->setFocus();
        QVERIFY(edit->hasFocus());
        w.B_Visualiza->click();
        QCOMPARE(order, (QStringList{"exit", "run"}));
    }

    void enterKey() {
        SampleReportWindow w;
        auto* first = new QLineEdit(w.clientArea());
        auto* second = new QLineEdit(w.clientArea());
        auto* memo = new QPlainTextEdit(w.clientArea());
        second->move(0, 30);
        memo->setGeometry(0, 60, 200, 60);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        first->setFocus();
        // Return in a line edit moves focus to the next edit without changing the text.
        QTest::keyClick(first, Qt::Key_Return);
        QVERIFY(second->hasFocus());
        QVERIFY(first->text().isEmpty());
        memo->setFocus();
        QTest::keyClicks(memo, "a");
        // In a multi-line editor Return stays a line break and focus remains there.
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "b");
        QVERIFY(memo->hasFocus());
        QCOMPARE(memo->toPlainText(), QString("a\nb"));
        // In a grid Enter walks the columns of the row and wraps to the first.
        auto* grid = new QTableWidget(3, 2, w.clientArea());
        // The grid is created after the window was shown, so it needs its own show.
        grid->move(0, 130);
        grid->show();
        grid->setFocus();
        grid->setCurrentCell(1, 0);
        // From column 0, Return moves to column 1; a second Return wraps back to column 0 on the
        // same row 1.
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentColumn(), 1);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentColumn(), 0);
        QCOMPARE(grid->currentRow(), 1);
        QVERIFY(grid->hasFocus());
    }

    // Language codes used here are 1 Portuguese, 2 Spanish and 3 English; 9 is unknown and gives
    // the Portuguese texts. The Portuguese "yes to all" stays in English, and the export button
    // keeps the same text in all rows.
    void languageChangeSwitchesOpenWindows_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("print");
        QTest::addColumn<QString>("exit");
        QTest::addColumn<QString>("exitHint");
        QTest::addColumn<QString>("yesToAll");
        QTest::newRow("Spanish") << 2 << "Reporte"
                                 << "&Ver"
                                 << "&Imprime"
                                 << "&Salir"
                                 << "Cierre la ventana"
                                 << "Sí &a todo";
        QTest::newRow("English") << 3 << "Report"
                                 << "&View"
                                 << "&Print"
                                 << "E&xit"
                                 << "Close the window"
                                 << "Yes to &All";
        QTest::newRow("Portuguese") << 1 << "Relatorio"
                                    << "&Visualiza"
                                    << "&Imprime"
                                    << "&Sair"
                                    << "Fechar a janela"
                                    << "Yes to &All";
        QTest::newRow("unknown reads as Portuguese") << 9 << "Relatorio"
                                                     << "&Visualiza"
                                                     << "&Imprime"
                                                     << "&Sair"
                                                     << "Fechar a janela"
                                                     << "Yes to &All";
    }
    void languageChangeSwitchesOpenWindows() {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, preview);
        QFETCH(QString, print);
        QFETCH(QString, exit);
        QFETCH(QString, exitHint);
        QFETCH(QString, yesToAll);
        // The module's dispatcher, where the data module keeps it.
        auto* dispatcher = new ui::LanguageDispatcher(&ui::ModuleApplication::instance());
        dispatcher->setObjectName(QStringLiteral("siLangDispatcher_Main"));
        dispatcher->setActiveLanguage(3); // a window opened later starts in English
        SampleReportWindow w;
        // Built while English is active, so the window starts with English texts before it is
        // shown.
        QCOMPARE(w.B_Sair->text(), QString("E&xit"));
        w.show();
        // Switching the dispatcher's language retranslates the window that is already open.
        dispatcher->setActiveLanguage(language);
        QCOMPARE(w.windowTitle(), title);
        QCOMPARE(w.B_Visualiza->text(), preview);
        QCOMPARE(w.B_Imprime->text(), print);
        QCOMPARE(w.B_Sair->text(), exit);
        QCOMPARE(w.B_Sair->toolTip(), exitHint);
        QCOMPARE(w.B_Exportar->text(), QString("E&xportar"));
        // Looks up the translation for the key "yes to all" in the given language.
        QCOMPARE(w.siLang_F_Print_Form5->text(QStringLiteral("yes to all"), language), yesToAll);
        delete dispatcher;
        // Without a dispatcher a window keeps its Portuguese texts.
        SampleReportWindow later;
        QCOMPARE(later.B_Visualiza->text(), QString("&Visualiza"));
    }

    // After show, both the minimum and the maximum size equal the size set before, so the border
    // cannot be dragged.
    void borderIsFixed() {
        SampleReportWindow w;
        w.resize(500, 220);
        w.show();
        QCOMPARE(w.minimumSize(), QSize(500, 220));
        QCOMPARE(w.maximumSize(), QSize(500, 220));
    }

    void generationFailureReachesTheHookAndReleasesThePreview() {
        HookRecorder hook;
        Report report;
        MemoryPipeline rows(QList<QVariantMap>{{{"N", 1}}});
        report.setPipeline(&rows);
        report.detail()->setHeight(5);
        // The first generation throws before any page exists.
        report.beforePrint = [] { throw Exception(QStringLiteral("falha ao gerar")); };
        SampleReportWindow w;
        // A QPointer becomes null when the preview is deleted, which the last checks rely on.
        QPointer<printing::TF_Preview> opened;
        w.run = [&](QObject* sender) {
            try {
                w.Preview(sender, &report); // the real modal showing
            } catch (...) {
                // Keeps the global preview pointer, then rethrows so the message still reaches the
                // hook.
                opened = printing::F_Preview;
                throw;
            }
        };
        w.B_Visualiza->click();
        QCOMPARE(hook.messages, QStringList{"falha ao gerar"});
        QVERIFY(!w.botaoClicado());
        QVERIFY(opened);
        // The preview is hidden but still alive until deferred deletes are processed.
        QVERIFY(!opened->isVisible());
        // Processing DeferredDelete events destroys the preview, after which both opened and
        // F_Preview must be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!opened);
        QVERIFY(!printing::F_Preview);
    }
};

QTEST_MAIN(TstPrintForm)
#include "tst_printform.moc"

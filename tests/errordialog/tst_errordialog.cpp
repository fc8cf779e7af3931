/*
 * Tests the TF_Erro error dialog through ShownWindows, which installs a ModalRunner handler that
 * records every modal showing and answers it with Ok instead of blocking, then puts the previous
 * handler back when destroyed. init gives each test a fresh TestDatabase, selects company 1
 * through KARVE.PKG_KARVE.SET_EMPRESA and stores a two-line translation for ORA-01476. The tests
 * cover a message containing CTB_ONLINE, which opens the inconsistency window only when pending
 * rows exist, and the ordinary path, where the server translation fills the memo. They also cover
 * silent aborts, the Enter key, centring on the screen and the text copied to the clipboard.
 */
#include "Exception.h"
#include "ModalRunner.h"
#include "ModuleApplication.h"
#include "Query.h"
#include "TF_Erro.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"
#include "TestDatabase.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

using namespace karve;
using karve::plugin::TF_Erro;
using karve::plugin::TF_ProcessarContabilizacaoInconsistencia;
using karve::printing::ModalRunner;

namespace {

// What the modal showings saw: which windows, and what they held at that moment.
struct ShownWindows {
    // Object names of the shown forms, in showing order.
    QStringList windows;
    // Lines of the last TF_Erro memo, split at each '\n', read while the dialog was showing.
    QStringList memo;
    // Stays -1 if the inconsistency window never appeared; otherwise it is the table's row count
    // at the moment of showing.
    int recordedRows = -1;
    int gridRows = -1;
    // Optional action run inside each showing after the recording; a test can throw from it to
    // fail while the window is open.
    std::function<void(ui::Form*)> during;
    ModalRunner::Handler previous;
    explicit ShownWindows(test::TestDatabase& db) {
        // Captures this and db by reference, so both must outlive every showing; the destructor
        // restores the previous handler.
        previous = ModalRunner::setHandler([this, &db](ui::Form* form) {
            windows << form->objectName();
            if (auto* erro = qobject_cast<TF_Erro*>(form))
                memo = erro->Memo1->toPlainText().split('\n');
            if (auto* w = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(form)) {
                // Counted while the window is open, to prove the server recorded the rows before
                // the window was shown.
                recordedRows = db.count(QStringLiteral("karve_fis.inconsistencia_contabilizacao"));
                gridRows = w->Q_Inconsistencia->recordCount();
            }
            if (during)
                during(form);
            return ui::ModalResult::Ok;
        });
    }
    ~ShownWindows() { ModalRunner::setHandler(previous); }
};

// Inserts rows 1..rows into the pending table, with i reused as sequence, key and document number;
// rows of 0 inserts nothing.
void addPending(test::TestDatabase& db, int rows) {
    for (int i = 1; i <= rows; ++i)
        db.exec(
            QStringLiteral("insert into karve_fis.inconsistencia_pendente (sequencial, "
                           "codigo_empresa, data, chave, especie, documento, descricao_erro) "
                           "values (%1, 1, 46000, %1, 'NF', 'DOC%1', 'conta sem contrapartida')")
                .arg(i));
}

int liveInconsistencyWindows() {
    // Runs pending deleteLater requests first, so a window already released is no longer found
    // among the children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return static_cast<int>(ui::ModuleApplication::instance()
                                .applicationWindow()
                                ->findChildren<TF_ProcessarContabilizacaoInconsistencia*>()
                                .size());
}

} // namespace

class TstErrorDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> db;

private Q_SLOTS:
    // Runs before each test function, so every test starts with the same company and message rows.
    void init() {
        db = std::make_unique<test::TestDatabase>();
        db->exec(QStringLiteral("insert into karve_fis.empresa (codigo_empresa, razao_social) "
                                "values (1, 'comercial teste')"));
        db::Query q;
        q.setSqlText(QStringLiteral("BEGIN KARVE.PKG_KARVE.SET_EMPRESA(:e); END;"));
        q.paramByName(QStringLiteral("e")).setAsFloat(1);
        q.execSql();
        db->exec(QStringLiteral("insert into karve.mensagem_erro (codigo, mensagem) values "
                                "('ORA-01476', 'Divisão por zero.' || char(10) || "
                                "'Verifique os valores informados.')"));
    }
    // Drops the database after each test so rows never carry over.
    void cleanup() { db.reset(); }

    void onlineAccounting_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("pending");
        QTest::newRow("marker inside a server message, rows recorded")
            << "ORA-20001: KARVE_FIS.CTB_ONLINE: lancamento recusado\nORA-06512: at line 1" << 3;
        // The marker alone with no pending rows opens no window but still goes through the cleanup
        // checked below.
        QTest::newRow("nothing recorded: no window") << "CTB_ONLINE" << 0;
    }
    void onlineAccounting() {
        QFETCH(QString, message);
        QFETCH(int, pending);
        addPending(*db, pending);
        ShownWindows shown(*db);
        TF_Erro erro;
        // Calls Translate directly, without the application's exception hook.
        erro.Translate(nullptr, Exception(message));
        // The window only with rows, and only after the server recorded them.
        if (pending > 0) {
            QCOMPARE(shown.windows, QStringList{"F_ProcessarContabilizacaoInconsistencia"});
            QCOMPARE(shown.recordedRows, pending);
            QCOMPARE(shown.gridRows, pending);
        } else {
            QVERIFY(shown.windows.isEmpty());
        }
        // Cleared afterwards on the server, window released, error dialog untouched.
        QCOMPARE(db->count(QStringLiteral("karve_fis.inconsistencia_contabilizacao")), 0);
        QCOMPARE(db->count(QStringLiteral("karve_fis.inconsistencia_pendente")), 0);
        QCOMPARE(liveInconsistencyWindows(), 0);
        // The marker path leaves the technical message empty, so the ordinary dialog was not
        // filled.
        QVERIFY(erro.sMensagemTecnica.isEmpty());
    }

    void onlineAccountingCleansUpAfterAFailure() {
        addPending(*db, 2);
        ShownWindows shown(*db);
        // Throws while the window is showing, to check that the tables are still emptied and the
        // window released.
        shown.during = [](ui::Form*) { throw EDatabaseError(QStringLiteral("falha na grade")); };
        TF_Erro erro;
        try {
            erro.Translate(nullptr, Exception(QStringLiteral("xx CTB_ONLINE xx")));
            // Reached only if Translate did not let the exception through.
            QFAIL("the failure should leave the hook");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.message(), QString("falha na grade"));
        }
        QCOMPARE(db->count(QStringLiteral("karve_fis.inconsistencia_contabilizacao")), 0);
        QCOMPARE(db->count(QStringLiteral("karve_fis.inconsistencia_pendente")), 0);
        QCOMPARE(liveInconsistencyWindows(), 0);
    }

    void normalPath_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("memo");
        QTest::newRow("server translation, two lines")
            << "ORA-01476: divisor is equal to zero"
            << QStringList{"Divisão por zero.", "Verifique os valores informados."};
        // The marker is matched case-sensitively, so this message takes the ordinary path and gets
        // the ORA-01476 translation.
        QTest::newRow("lower-case marker is an ordinary failure")
            << "ctb_online ORA-01476: divisor is equal to zero"
            << QStringList{"Divisão por zero.", "Verifique os valores informados."};
        // With no mensagem_erro row for this code, the memo shows the raw message.
        QTest::newRow("unknown code: the message itself")
            << "ORA-00942: table or view does not exist"
            << QStringList{"ORA-00942: table or view does not exist"};
    }
    void normalPath() {
        QFETCH(QString, message);
        QFETCH(QStringList, memo);
        // One pending row that must survive, proving the online-accounting statements did not run.
        addPending(*db, 1);
        ShownWindows shown(*db);
        TF_Erro erro;
        ui::ModuleApplication& app = ui::ModuleApplication::instance();
        // Routes exceptions from guard through this dialog; the hook is cleared afterwards so
        // later tests do not see it.
        app.setExceptionHook(erro.hook());
        app.guard(nullptr, [&] { throw EDatabaseError(message); });
        app.clearExceptionHook();
        QCOMPARE(shown.windows, QStringList{"F_Erro"});
        QCOMPARE(shown.memo, memo);
        QCOMPARE(erro.sMensagemTecnica, message);
        // The online-accounting statements did not run.
        QCOMPARE(db->count(QStringLiteral("karve_fis.inconsistencia_pendente")), 1);
    }

    void silentAbortShowsNothing() {
        ShownWindows shown(*db);
        TF_Erro erro;
        ui::ModuleApplication& app = ui::ModuleApplication::instance();
        app.setExceptionHook(erro.hook());
        // The hook must show nothing for an Abort, so the windows list stays empty.
        app.guard(nullptr, [] { karve::Abort(); });
        app.clearExceptionHook();
        QVERIFY(shown.windows.isEmpty());
    }

    void enterClosesWithOk() {
        ShownWindows shown(*db);
        ui::ModalResult result = ui::ModalResult::None;
        shown.during = [&](ui::Form* form) {
            // Only TF_Erro is shown in this test, so the form is cast to that type.
            auto* erro = static_cast<TF_Erro*>(form);
            form->show();
            erro->Memo1->setFocus();
            // Return in the memo must close the dialog with Ok instead of adding a line break.
            QTest::keyClick(erro->Memo1, Qt::Key_Return);
            result = form->modalResult();
        };
        TF_Erro erro;
        erro.Translate(nullptr, Exception(QStringLiteral("ORA-01476")));
        QCOMPARE(result, ui::ModalResult::Ok);
        QVERIFY(!erro.isVisible());
    }

    // Each memo line ends with one line break, also when the text ends with one.
    void copiedTextAddsNoEmptyLine() {
        ShownWindows shown(*db);
        TF_Erro erro;
        // The text already ends in '\n', yet the expected output has one CRLF per line, then
        // exactly two CRLFs before the technical header.
        erro.Memo1->setPlainText(QStringLiteral("Primeira\nSegunda\n"));
        erro.sMensagemTecnica = QStringLiteral("ORA-00001");
        erro.Copiarinformaestcnicas1->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("****** Mensagem Exibida ******\r\n"
                                "Primeira\r\n"
                                "Segunda\r\n"
                                "\r\n"
                                "\r\n"
                                "****** Mensagem Técnica ******\r\n"
                                "ORA-00001\r\n"));
    }

    void centredOnTheScreen() {
        // Owned by a hidden window in a corner, as at module start.
        QWidget owner;
        // The owner sits in the top-left corner; the dialog must still centre on the screen's
        // available area.
        owner.setGeometry(0, 0, 50, 50);
        TF_Erro erro(&owner);
        erro.show();
        const QPoint centre = erro.screen()->availableGeometry().center();
        // Allows 2 pixels in total between the two centres for rounding.
        QVERIFY((erro.geometry().center() - centre).manhattanLength() <= 2);
        erro.hide();
    }

    void copyTechnicalInformation() {
        ShownWindows shown(*db);
        TF_Erro erro;
        // Same layout as the copy test above, with the memo filled by the server translation and
        // the original message as the technical part.
        erro.Translate(nullptr, Exception(QStringLiteral("ORA-01476: divisor is equal to zero")));
        erro.Copiarinformaestcnicas1->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("****** Mensagem Exibida ******\r\n"
                                "Divisão por zero.\r\n"
                                "Verifique os valores informados.\r\n"
                                "\r\n"
                                "\r\n"
                                "****** Mensagem Técnica ******\r\n"
                                "ORA-01476: divisor is equal to zero\r\n"));
    }
};

QTEST_MAIN(TstErrorDialog)
#include "tst_errordialog.moc"

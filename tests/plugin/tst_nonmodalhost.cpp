/*
 * Checks that a host with no window of its own keeps its QApplication::exec() loop running while a
 * search dialog opened by the module's non-modal report window closes, and that the loop ends once
 * the report window closes. init seeds a user-company link, company 1 and one entry category, then
 * starts and syncs the module. cleanup runs pending deferred deletes before LibExit.
 */
#include "Database.h"
#include "LastWindowWatch.h"
#include "ModuleApplication.h"
#include "ModuleLifecycle.h"
#include "TF_PesquisaMultiplaSelecao5.h"
#include "TF_RDemonstrativoResultadoExercicio.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace karve;
using karve::plugin::ModuleLifecycle;
using karve::reports::TF_RDemonstrativoResultadoExercicio;

// A host without a window of its own runs its event loop while the module's
// non-modal report window is open: closing a dialog that the window opened
// must not end it, closing the window must.
class TstNonModalHost : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> db;

private Q_SLOTS:
    void init() {
        db = std::make_unique<test::TestDatabase>();
        db->database()->setDatabaseName(QStringLiteral("TestHost"));
        db->exec(QStringLiteral("insert into karve.usuario_empresa (usuario, codigo_empresa) "
                                "values ('KARVE', 1)"));
        db->exec(QStringLiteral(
            "insert into karve_fis.empresa (codigo_empresa, razao_social) values (1, 'Alfa')"));
        db->exec(QStringLiteral("insert into karve_mat.categoria_nota_entrada "
                                "(sequencial_categoria_entrada, descricao) values (4, 'Compra')"));
        ModuleLifecycle::start();
        ModuleLifecycle::DBSync(db->handle());
    }
    void cleanup() {
        // Objects queued for deletion are destroyed before LibExit, so none outlive the module.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModuleLifecycle::LibExit();
        db.reset();
    }

    void searchDialogsDoNotEndTheHost_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("accept");
        // The categories dialog is tried with both OK and cancel, and the warehouses dialog with
        // cancel only.
        QTest::newRow("categories, OK") << "Btn_CategoriaCompra" << true;
        QTest::newRow("categories, cancel") << "Btn_CategoriaCompra" << false;
        QTest::newRow("warehouses, cancel") << "Btn_PesquisaAlmoxarifado" << false;
    }
    void searchDialogsDoNotEndTheHost() {
        QFETCH(QString, button);
        QFETCH(bool, accept);
        host::LastWindowWatch watch;
        ModuleLifecycle::ReportEntry(false);
        const QList<QWidget*> windows = ModuleLifecycle::openReportWindows();
        QCOMPARE(windows.size(), 1);
        QPointer<TF_RDemonstrativoResultadoExercicio> w =
            qobject_cast<TF_RDemonstrativoResultadoExercicio*>(windows.first());
        QVERIFY(QTest::qWaitForWindowExposed(w));

        bool dialogShown = false;
        bool visibleAfterDialog = false;
        bool loopRanAfterDialog = false;
        // Runs when the window opens a multiple-selection dialog. The single-shot connection
        // answers the dialog's shown signal once, either by selecting everything and pressing OK
        // or by cancelling.
        w->aoAbrirMultiplaSelecao = [&](search::TF_PesquisaMultiplaSelecao5* d) {
            QObject::connect(
                d, &ui::Form::shown, d,
                [&, d] {
                    dialogShown = true;
                    if (accept) {
                        d->B_SelecionarTudo->click();
                        d->B_OK->click();
                    } else {
                        d->B_Cancela->click();
                    }
                },
                Qt::SingleShotConnection);
        };
        // The zero timer makes the click happen inside exec(). Fifty milliseconds after the dialog
        // closes, the inner timer records whether the window is still visible and then presses
        // Sair.
        QTimer::singleShot(0, w, [&] {
            w->findChild<QToolButton*>(button)->click();
            // Give the loop every chance to end before the window is closed.
            QTimer::singleShot(50, w, [&] {
                loopRanAfterDialog = true;
                visibleAfterDialog = w->isVisible();
                w->B_Sair->click();
            });
        });
        // A check that fails must not leave the loop running for ever.
        QTimer guard;
        guard.setSingleShot(true);
        // Exit code 1 comes only from the 30-second guard, so code 0 means the loop ended by
        // itself.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(30000);
        const int code = QApplication::exec();
        QCOMPARE(code, 0);
        QVERIFY(dialogShown);
        QVERIFY2(loopRanAfterDialog, "the host's loop ended when the dialog closed");
        QVERIFY(visibleAfterDialog);
        QVERIFY(!host::LastWindowWatch::anyWindowVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Once deferred deletes have run, the closed window no longer exists.
        QVERIFY(w.isNull()); // closing the window released it
    }
};

QTEST_MAIN(TstNonModalHost)
#include "tst_nonmodalhost.moc"

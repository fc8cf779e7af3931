/*
 * Tests the multiple-selection search dialog by driving its modal loop. Each test fills
 * karve_mat.grupo with four groups, creates a fresh dialog, and calls open with a driver callback.
 * ModalDriver runs that callback once the dialog is shown, and the callback clicks or types as a
 * user would. Open returns a pointer to the list of chosen codes, or null when the user cancels.
 * cleanup releases the dialog and waits for the QPointer to clear before it drops the database.
 */
#include "Exception.h"
#include "ModalDriver.h"
#include "ModuleApplication.h"
#include "TF_PesquisaMultiplaSelecao5.h"
#include "TestDatabase.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace karve;
using karve::search::TF_PesquisaMultiplaSelecao5;

namespace {
const QString kGrupos = QStringLiteral("select codigo_grupo \"Código\", nome \"Descrição\" from "
                                       "karve_mat.grupo order by codigo_grupo");

} // namespace

class TstPesquisaMultipla : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> db;
    // QPointer clears itself when release finally deletes the dialog, which lets cleanup wait for
    // that deletion instead of holding a dangling pointer.
    QPointer<TF_PesquisaMultiplaSelecao5> dlg;

    // The driver must be registered before Open is called, because Open blocks in the dialog's
    // modal loop until the driver clicks something.
    std::unique_ptr<QStringList> open(std::function<void()> driver) {
        test::ModalDriver::whenShown(dlg, std::move(driver));
        return dlg->Open(kGrupos, 1, 2, 3, search::pgWordSearchMultiplaSelecao, QString());
    }

private Q_SLOTS:
    void init() {
        db = std::make_unique<test::TestDatabase>();
        // i runs 1 to 4, which gives the codes 10, 20, 30 and 40 and the names G10 to G40.
        for (int i = 1; i <= 4; ++i)
            db->exec(
                QStringLiteral("insert into karve_mat.grupo (codigo_familia, codigo_grupo, nome) "
                               "values (1, %1, 'G%1')")
                    .arg(i * 10));
        dlg = new TF_PesquisaMultiplaSelecao5();
    }
    void cleanup() {
        // Released as the callers do: after its pending events.
        if (dlg)
            dlg->release();
        // QTRY_VERIFY keeps processing events until the deferred deletion has happened, so the
        // database is dropped only after the dialog is gone.
        QTRY_VERIFY(dlg.isNull());
        db.reset();
    }

    void cancelGivesNoList() {
        QVERIFY(!open([this] { dlg->B_Cancela->click(); }));
    }

    void okWithNothingSelectedGivesEmptyList() {
        auto list = open([this] { dlg->B_OK->click(); });
        QVERIFY(list);
        QVERIFY(list->isEmpty());
    }

    // Rows 2 and 0 are selected in that order, yet the list reads 10 then 30, so results follow
    // row order and not click order.
    void selectedRowsComeInResultOrder() {
        auto list = open([this] {
            dlg->DBGrid1->setRowSelected(2, true);
            dlg->DBGrid1->setRowSelected(0, true);
            dlg->B_OK->click();
        });
        QCOMPARE(*list, QStringList({"10", "30"}));
    }

    void selectAllGivesEveryRow() {
        auto list = open([this] {
            dlg->B_SelecionarTudo->click();
            // After selecting all four rows the current bookmark is 3, the zero-based last row,
            // and Return in the grid confirms.
            QCOMPARE(dlg->QueryConsulta->bookmark(), 3); // the last row is current
            QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
        });
        QCOMPARE(*list, QStringList({"10", "20", "30", "40"}));
    }

    // With only one row selected (row 1, code 20), the result is the current row instead: bookmark
    // 3, code 40.
    void oneSelectedRowTakesTheCurrentRow() {
        auto list = open([this] {
            dlg->DBGrid1->setRowSelected(1, true);
            dlg->QueryConsulta->gotoBookmark(3);
            dlg->B_OK->click();
        });
        QCOMPARE(*list, QStringList({"40"}));
    }

    // A search run after selecting all rows leaves no row selected, so OK then gives an empty
    // list.
    void searchClearsSelection() {
        int afterSearch = -1;
        auto list = open([&] {
            dlg->B_SelecionarTudo->click();
            dlg->Word_Search->setText(QStringLiteral("g"));
            QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
            afterSearch = dlg->DBGrid1->selectedCount();
            dlg->B_OK->click();
        });
        QCOMPARE(afterSearch, 0);
        QVERIFY(list->isEmpty());
    }

    // The driver never clicks OK. The search that narrows the grid to G30 returns code 30 on its
    // own.
    void oneRowSearchReturnsThatRow() {
        auto list = open([this] {
            dlg->Word_Search->setText(QStringLiteral("g3"));
            QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        });
        QCOMPARE(*list, QStringList({"30"}));
    }

    // No driver is registered here, so the test relies on Open throwing EDatabaseError for the bad
    // statement before it waits for input.
    void failingStatementLeaves() {
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 dlg->Open(QStringLiteral("select x from nowhere"), 1, 1, 1,
                                           search::pgSingleMultiplaSelecao, QString()));
    }
};

QTEST_MAIN(TstPesquisaMultipla)
#include "tst_pesquisamultipla.moc"

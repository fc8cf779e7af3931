/*
 * Tests the report search dialog through its parametrosPesquisa settings. Each test inserts four
 * groups, with Beta (code 20) the only inactive one. It then sets Sql and the selection options,
 * registers a ModalDriver callback and calls Open, which blocks until the callback confirms or
 * cancels. tick checks a row's box in the grid model, and values reads one column of every Query
 * record. Several tests also check that Open puts parametrosPesquisa back to its defaults whether
 * it confirms, cancels or fails.
 */
#include "Exception.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "ModuleApplication.h"
#include "TF_PesquisaGlobal5Report.h"
#include "TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace karve;
using karve::search::TF_PesquisaGlobal5Report;

namespace {
// Column 0, sel, carries the tick state that values("sel") reads back as "0" or "1". The ativo
// column is expected to end up hidden in the grid.
const QString kSel = QStringLiteral("select 0 sel, codigo_grupo, nome, ativo from karve_mat.grupo "
                                    "order by codigo_grupo");

} // namespace

class TstPesquisaReport : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> db;
    // The test owns the dialog outright and destroys it in cleanup.
    std::unique_ptr<TF_PesquisaGlobal5Report> dlg;
    // Filled by the exception hook that init installs, and emptied at each init.
    QStringList hookMessages;

    // A row is ticked by setting Qt::Checked through CheckStateRole on column 0 of the grid's
    // query model, as a click on the box would.
    void tick(int row) {
        auto* model = dlg->DBGrid1->queryModel();
        QVERIFY(model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole));
    }
    // Looks up the column index by name and reads every record by row through valueAt, so the
    // result does not depend on which row is current.
    QStringList values(const char* column) {
        QStringList r;
        const int c = dlg->Query->fieldByName(QLatin1String(column))->index();
        for (int row = 0; row < dlg->Query->recordCount(); ++row)
            r << dlg->Query->valueAt(row, c).toString();
        return r;
    }

private Q_SLOTS:
    void init() {
        db = std::make_unique<test::TestDatabase>();
        // Each tuple is codigo_familia, codigo_grupo, nome, ativo. Only Beta has ativo 0.
        const char* rows[] = {"(1, 10, 'Alfa', 1)", "(1, 20, 'Beta', 0)", "(1, 30, 'Gama', 1)",
                              "(1, 40, 'Delta', 1)"};
        for (const char* r : rows)
            db->exec(QStringLiteral("insert into karve_mat.grupo (codigo_familia, codigo_grupo, "
                                    "nome, ativo) values ") +
                     QLatin1String(r));
        dlg = std::make_unique<TF_PesquisaGlobal5Report>();
        // An empty search text makes the opening search match every row, as the LIKE '%%' in
        // searchTextLayout shows.
        dlg->Word_Search->clear();
        hookMessages.clear();
        ui::ModuleApplication::instance().setExceptionHook(
            [this](QObject*, const Exception& e) { hookMessages << e.message(); });
    }
    void cleanup() {
        // The hook is removed before the dialog is destroyed, so nothing can report into
        // hookMessages during teardown.
        ui::ModuleApplication::instance().clearExceptionHook();
        dlg.reset();
        db.reset();
    }

    // Only active rows are shown by default: 10, 30 and 40. The field chooser lists only
    // codigo_grupo and nome. Rows 2 and 0 (codes 40 and 10) are ticked in that order, yet the list
    // comes back in row order.
    void opensFilteredToActiveAndTicksReturnInOrder() {
        dlg->parametrosPesquisa.Sql = kSel;
        dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
        QStringList shownCodes;
        QStringList chooser;
        bool activeHidden = false;
        test::ModalDriver::whenShown(dlg.get(), [&] {
            shownCodes = values("codigo_grupo");
            for (int i = 0; i < dlg->ComboBox1->count(); ++i)
                chooser << dlg->ComboBox1->itemText(i);
            activeHidden = dlg->DBGrid1->isColumnHidden(3);
            tick(2);
            tick(0);
            dlg->B_OK->click();
        });
        auto list = dlg->Open();
        QCOMPARE(shownCodes, QStringList({"10", "30", "40"}));
        QCOMPARE(chooser, QStringList({"codigo_grupo", "nome"}));
        QVERIFY(activeHidden);
        QCOMPARE(*list, QStringList({"10", "40"}));
        // Back at the defaults.
        QVERIFY(dlg->parametrosPesquisa.Sql.isEmpty());
        QVERIFY(!dlg->parametrosPesquisa.utilizaMultiplasSelecao);
        QCOMPARE(dlg->parametrosPesquisa.DefaultOperator.toInt(), 3);
    }

    // Row indexes count the filtered rows 10, 30 and 40. Row 0 is ticked, then a double-click on
    // row 2 ticks code 40 and confirms.
    void doubleClickTicksAndConfirms() {
        dlg->parametrosPesquisa.Sql = kSel;
        dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
        test::ModalDriver::whenShown(dlg.get(), [&] {
            tick(0);
            dlg->Query->gotoBookmark(2);
            const QRect cell = dlg->DBGrid1->visualRect(dlg->DBGrid1->model()->index(2, 2));
            QTest::mouseDClick(dlg->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        });
        auto list = dlg->Open();
        QCOMPARE(*list, QStringList({"10", "40"}));
    }

    void nothingTickedGivesEmptyList() {
        dlg->parametrosPesquisa.Sql = kSel;
        dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
        test::ModalDriver::whenShown(dlg.get(), [&] { dlg->B_OK->click(); });
        auto list = dlg->Open();
        QVERIFY(list);
        QVERIFY(list->isEmpty());
    }

    // No driver is registered. With a single matching row, Open returns that row even though it
    // was never ticked.
    void oneRowResultReturnsItUnticked() {
        dlg->parametrosPesquisa.Sql = QStringLiteral(
            "select 0 sel, codigo_grupo, nome from karve_mat.grupo where codigo_grupo = 30");
        dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
        auto list = dlg->Open(); // the opening search confirms at once
        QCOMPARE(*list, QStringList({"30"}));
    }

    // Without multiple selection, confirming an empty result gives a list holding one null string,
    // not an empty list.
    void singleSelectionEmptyResultGivesOneEmptyText() {
        dlg->parametrosPesquisa.Sql =
            QStringLiteral("select codigo_grupo, nome from karve_mat.grupo where codigo_grupo < 0");
        test::ModalDriver::whenShown(dlg.get(), [&] { dlg->B_OK->click(); });
        auto list = dlg->Open();
        QCOMPARE(*list, QStringList({QString()}));
    }

    // Escape in the grid cancels, so Open returns null, and ResultField goes back from 2 to 1.
    void cancelGivesNoListAndResets() {
        dlg->parametrosPesquisa.Sql = kSel;
        dlg->parametrosPesquisa.ResultField = 2;
        test::ModalDriver::whenShown(dlg.get(),
                                     [&] { QTest::keyClick(dlg->DBGrid1, Qt::Key_Escape); });
        QVERIFY(!dlg->Open());
        QCOMPARE(dlg->parametrosPesquisa.ResultField.toInt(), 1);
    }

    // Checking Inativos shows all four rows. Unchecking Ativos then leaves only code 20.
    // Unchecking Inativos as well shows an information message, and the rows stay as they were.
    void activeInactiveBoxes() {
        test::MessageRecorder recorder;
        dlg->parametrosPesquisa.Sql = kSel;
        dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
        QStringList both;
        QStringList inactiveOnly;
        QStringList afterMessage;
        test::ModalDriver::whenShown(dlg.get(), [&] {
            dlg->chkInativos->click();
            both = values("codigo_grupo");
            dlg->chkAtivos->click();
            inactiveOnly = values("codigo_grupo");
            dlg->chkInativos->click(); // neither: the message, no search
            afterMessage = values("codigo_grupo");
            dlg->B_Cancela->click();
        });
        dlg->Open();
        QCOMPARE(both, QStringList({"10", "20", "30", "40"}));
        QCOMPARE(inactiveOnly, QStringList({"20"}));
        QCOMPARE(afterMessage, inactiveOnly);
        QCOMPARE(recorder.texts(),
                 QStringList({"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"}));
        QCOMPARE(recorder.messages.at(0).kind, ui::MessageKind::Information);
        // Leaves the active box checked, as it was when the test started.
        dlg->chkAtivos->setChecked(true);
    }

    // With row 1 current, select-all ticks all three active rows and keeps row 1 current.
    // Clearing, ticking row 0 and inverting gives 0, 1, 1. A search started with F3 then clears
    // every tick.
    void selectAllClearInvertAndSearchClears() {
        dlg->parametrosPesquisa.Sql = kSel;
        dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
        QStringList all, inverted, afterSearch;
        int currentKept = -1;
        test::ModalDriver::whenShown(dlg.get(), [&] {
            dlg->Query->gotoBookmark(1);
            dlg->b_SelecionarTodos->click();
            all = values("sel");
            currentKept = dlg->Query->bookmark();
            dlg->b_DesmarcarTodos->click();
            tick(0);
            dlg->b_InverterSelecao->click();
            inverted = values("sel");
            dlg->Word_Search->setText(QStringLiteral("a"));
            QTest::keyClick(dlg->Word_Search, Qt::Key_F3);
            afterSearch = values("sel");
            dlg->B_Cancela->click();
        });
        dlg->Open();
        QCOMPARE(all, QStringList({"1", "1", "1"}));
        QCOMPARE(currentKept, 1);
        QCOMPARE(inverted, QStringList({"0", "1", "1"}));
        QCOMPARE(afterSearch, QStringList({"0", "0", "0"}));
    }

    // With all rows shown, the current row 0 is white on (10, 36, 106). Inactive Beta in row 1 is
    // red, and active row 2 is black.
    void inactiveRowsAreRed() {
        dlg->parametrosPesquisa.Sql = kSel;
        QColor currentText, currentBack, inactive, active;
        test::ModalDriver::whenShown(dlg.get(), [&] {
            dlg->chkInativos->click(); // all rows
            auto* m = dlg->DBGrid1->queryModel();
            currentText = m->data(m->index(0, 1), Qt::ForegroundRole).value<QColor>();
            currentBack = m->data(m->index(0, 1), Qt::BackgroundRole).value<QColor>();
            inactive = m->data(m->index(1, 1), Qt::ForegroundRole).value<QColor>();
            active = m->data(m->index(2, 1), Qt::ForegroundRole).value<QColor>();
            dlg->B_Cancela->click();
        });
        dlg->Open();
        QCOMPARE(currentText, QColor(Qt::white));
        QCOMPARE(currentBack, QColor(10, 36, 106));
        QCOMPARE(inactive, QColor(Qt::red));
        QCOMPARE(active, QColor(Qt::black));
    }

    // Operator 99 makes the opening search fail on the server. The EDatabaseError leaves Open, and
    // DefaultField is reset to 2 and Sql to empty.
    void failingOpeningSearchLeavesAndResets() {
        dlg->parametrosPesquisa.Sql = kSel;
        dlg->parametrosPesquisa.DefaultOperator = 99; // no operator: the server refuses
        dlg->parametrosPesquisa.DefaultField = 1;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, dlg->Open());
        QCOMPARE(dlg->parametrosPesquisa.DefaultField.toInt(), 2);
        QVERIFY(dlg->parametrosPesquisa.Sql.isEmpty());
    }

    // The caller's SQL is wrapped as derived table T, with a WHERE on the default field using an
    // empty pattern. The active filter is appended after the ORDER BY marker line.
    void searchTextLayout() {
        dlg->parametrosPesquisa.Sql = kSel;
        QStringList text;
        test::ModalDriver::whenShown(dlg.get(), [&] {
            text = dlg->Query->sql();
            dlg->B_Cancela->click();
        });
        dlg->Open();
        const QStringList expected{"SELECT T.*  FROM (",
                                   kSel,
                                   ") T ",
                                   "/* Clausula WHERE */",
                                   "WHERE Upper(\"codigo_grupo\") LIKE '%%' ",
                                   "/* Clausula ORDER BY */",
                                   " AND \"ATIVO\" = 1 "};
        QCOMPARE(text, expected);
    }
};

QTEST_MAIN(TstPesquisaReport)
#include "tst_pesquisareport.moc"

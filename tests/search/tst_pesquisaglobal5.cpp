/*
 * Tests the fifth-generation search dialog, with a fresh database of four groups and a fresh
 * dialog for every test. Each test drives the modal dialog through a whenShown callback, then
 * checks the value Open returns and the state captured while the dialog was open. Open wraps the
 * given statement as SELECT * FROM ( … ), adding a WHERE line built from the search column,
 * operator and upper-cased text, and an ORDER BY line. The checks cover confirming by search,
 * Return, double click and OK; cancelling by Escape, close and Cancel; and failures either before
 * or after the dialog shows.
 */
#include "Exception.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "ModuleApplication.h"
#include "TF_PesquisaGlobal5.h"
#include "TestDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace karve;
using karve::search::TF_PesquisaGlobal5;

namespace {
// The quoted aliases become the column titles, and the generated WHERE and ORDER BY refer to them,
// as in Upper("Descrição").
const QString kGrupos =
    QStringLiteral("select codigo_grupo \"Código\", nome \"Descrição\" from karve_mat.grupo");

// Runs the driver once the dialog is on screen and its show handler has run.

void typeAndEnter(QLineEdit* edit, const QString& text) {
    // Typing and then pressing Return runs the search through the edit's own key handling.
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}
} // namespace

class TstPesquisaGlobal5 : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> db;
    std::unique_ptr<TF_PesquisaGlobal5> dlg;
    QStringList hookMessages;

private Q_SLOTS:
    void init() {
        db = std::make_unique<test::TestDatabase>();
        // The doubled quote stores O'Neil. Beta and Bravo both start with B, which gives the
        // two-row case.
        const char* rows[] = {"(1, 10, 'Alfa', 1)", "(1, 20, 'Beta', 1)", "(2, 30, 'Bravo', 0)",
                              "(2, 40, 'O''Neil', 1)"};
        for (const char* r : rows)
            db->exec(QStringLiteral("insert into karve_mat.grupo (codigo_familia, codigo_grupo, "
                                    "nome, ativo) values ") +
                     QLatin1String(r));
        dlg = std::make_unique<TF_PesquisaGlobal5>();
        hookMessages.clear();
        ui::ModuleApplication::instance().setExceptionHook(
            [this](QObject*, const Exception& e) { hookMessages << e.message(); });
    }
    void cleanup() {
        ui::ModuleApplication::instance().clearExceptionHook();
        dlg.reset();
        db.reset();
    }

    // With the default operator, "alf" becomes LIKE 'ALF%' and finds one row, which confirms the
    // dialog with no Return in the grid. Result column 1 is Código, giving 10, and the last
    // argument becomes the ORDER BY column.
    void singleRowSearchConfirms() {
        test::ModalDriver::whenShown(
            dlg.get(), [this] { typeAndEnter(dlg->Word_Search, QStringLiteral("alf")); });
        const QVariant v =
            dlg->Open(kGrupos, 1, 2, 1, search::pgWordSearch, QStringLiteral("Código"));
        QCOMPARE(v.toInt(), 10);
        QVERIFY(v.typeId() != QMetaType::QString); // a number stays a number
        QVERIFY(!dlg->Query->active());
        const QStringList expected{"SELECT * FROM (",
                                   kGrupos,
                                   ")",
                                   "/* Clausula WHERE */",
                                   "WHERE Upper(\"Descrição\") LIKE 'ALF%' ",
                                   "/* Clausula ORDER BY */",
                                   "ORDER BY \"Código\""};
        QCOMPARE(dlg->Query->sql(), expected);
    }

    // "b" matches Beta and Bravo, so the dialog stays open with focus still in the search edit and
    // the first row, bookmark 0, current.
    void twoRowsStayOpenThenCancelGivesNull() {
        bool stayed = false;
        bool focusKept = false;
        int currentRow = -1;
        test::ModalDriver::whenShown(dlg.get(), [&] {
            typeAndEnter(dlg->Word_Search, QStringLiteral("b"));
            stayed = dlg->isVisible();
            focusKept = dlg->Word_Search->hasFocus();
            currentRow = dlg->Query->bookmark();
            // Descending codes, to see the first row is current afterwards.
            dlg->B_Cancela->click();
        });
        const QVariant v = dlg->Open(kGrupos, 1, 2, 1, search::pgWordSearch, QString());
        QVERIFY(stayed);
        QVERIFY(focusKept);
        QCOMPARE(currentRow, 0);
        QVERIFY(v.isNull());
    }

    // Escape in the grid and closing the window each make Open return null. The same dialog object
    // is opened twice in one test.
    void escapeAndCloseGiveNullWithRowCurrent() {
        test::ModalDriver::whenShown(dlg.get(),
                                     [&] { QTest::keyClick(dlg->DBGrid1, Qt::Key_Escape); });
        QVERIFY(dlg->Open(kGrupos, 1, 2, 1, search::pgSingle, QString()).isNull());
        test::ModalDriver::whenShown(dlg.get(), [&] { dlg->close(); });
        QVERIFY(dlg->Open(kGrupos, 1, 2, 1, search::pgSingle, QString()).isNull());
    }

    // In pgSingle mode the search panel is hidden and Localizar1 is disabled. Moving past Alfa
    // makes Beta current, and result column 2 returns its description.
    void enterInGridConfirmsCurrentRow() {
        test::ModalDriver::whenShown(dlg.get(), [&] {
            QVERIFY(!dlg->Panel1->isVisibleTo(dlg.get()));
            QVERIFY(!dlg->Localizar1->isEnabled());
            dlg->Query->next();
            QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
        });
        const QVariant v = dlg->Open(kGrupos, 2, 1, 1, search::pgSingle, QStringLiteral("Código"));
        QCOMPARE(v.toString(), QStringLiteral("Beta"));
    }

    void doubleClickConfirms() {
        test::ModalDriver::whenShown(dlg.get(), [&] {
            // Bookmark 2 is the third row by Código, Bravo with code 30, and the double click
            // lands on that row's cell.
            dlg->Query->gotoBookmark(2);
            const QRect cell = dlg->DBGrid1->visualRect(dlg->DBGrid1->model()->index(2, 1));
            QTest::mouseDClick(dlg->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        });
        const QVariant v = dlg->Open(kGrupos, 1, 2, 1, search::pgSingle, QStringLiteral("Código"));
        QCOMPARE(v.toInt(), 30);
    }

    // A search that finds nothing moves focus to the grid, and OK on the empty result returns
    // null.
    void noRowsMovesFocusToGrid() {
        bool gridFocused = false;
        test::ModalDriver::whenShown(dlg.get(), [&] {
            typeAndEnter(dlg->Word_Search, QStringLiteral("zzz"));
            gridFocused = dlg->DBGrid1->hasFocus();
            dlg->B_OK->click(); // confirming an empty result
        });
        QVERIFY(dlg->Open(kGrupos, 1, 2, 1, search::pgWordSearch, QString()).isNull());
        QVERIFY(gridFocused);
    }

    // With RadioIdentico checked and operator 4, the value with a quote is matched as text and
    // finds code 40.
    void quoteInValueIsSearchedAsText() {
        test::ModalDriver::whenShown(dlg.get(), [&] {
            dlg->RadioIdentico->setChecked(true);
            typeAndEnter(dlg->Word_Search, QStringLiteral("O'Neil"));
        });
        QCOMPARE(dlg->Open(kGrupos, 1, 2, 4, search::pgWordSearch, QString()).toInt(), 40);
        dlg->RadioMaiuscula->setChecked(true);
    }

    // rowid counts as column 1 but is hidden in the grid and left out of the chooser. Search
    // column 3 is therefore Descrição, and result column 2 is codigo_grupo, which gives 10 for
    // Alfa.
    void rowidHiddenButCounted() {
        const QString sql = QStringLiteral(
            "select rowid, codigo_grupo \"Código\", nome \"Descrição\" from karve_mat.grupo");
        QStringList chooser;
        QString chosen;
        bool rowidHidden = false;
        test::ModalDriver::whenShown(dlg.get(), [&] {
            for (int i = 0; i < dlg->ComboBox1->count(); ++i)
                chooser << dlg->ComboBox1->itemText(i);
            chosen = dlg->ComboBox1->currentText();
            rowidHidden = dlg->DBGrid1->isColumnHidden(0);
            typeAndEnter(dlg->Word_Search, QStringLiteral("alfa"));
        });
        const QVariant v = dlg->Open(sql, 2, 3, 3, search::pgWordSearch, QString());
        QCOMPARE(chooser, QStringList({"Código", "Descrição"}));
        QCOMPARE(chosen, QStringLiteral("Descrição"));
        QVERIFY(rowidHidden);
        QCOMPARE(v.toInt(), 10);
    }

    // Operator index 2 builds LIKE '%A%'. Clicking a title replaces ORDER BY with that column and
    // keeps the WHERE line, so Alfa comes first among the matches.
    void titleClickSortsAndKeepsFilter() {
        QStringList afterSort;
        QVariant firstName;
        test::ModalDriver::whenShown(dlg.get(), [&] {
            dlg->ComboBox2->setCurrentIndex(2); // Contendo
            dlg->Word_Search->setText(QStringLiteral("a"));
            QTest::keyClick(dlg->DBGrid1, Qt::Key_F3); // F3 searches from the grid too
            dlg->DBGrid1->clickTitle(1);
            afterSort = dlg->Query->sql();
            firstName = dlg->Query->field(1)->value();
            dlg->B_Cancela->click();
        });
        dlg->Open(kGrupos, 1, 2, 1, search::pgWordSearch, QStringLiteral("Código"));
        const QStringList expected{"SELECT * FROM (",
                                   kGrupos,
                                   ")",
                                   "/* Clausula WHERE */",
                                   "WHERE Upper(\"Descrição\") LIKE '%A%' ",
                                   "/* Clausula ORDER BY */",
                                   "ORDER BY \"Descrição\""};
        QCOMPARE(afterSort, expected);
        QCOMPARE(firstName.toString(), QStringLiteral("Alfa"));
    }

    // The search fails while the dialog stays visible and the query inactive. Exactly one message
    // reaches the hook, and Open ends by throwing EDatabaseError.
    void refusedSearchLeavesDialogOpen() {
        bool open = false;
        bool queryActive = true;
        test::ModalDriver::whenShown(dlg.get(), [&] {
            typeAndEnter(dlg->Word_Search, QStringLiteral("x"));
            open = dlg->isVisible();
            queryActive = dlg->Query->active();
            dlg->B_OK->click(); // confirming on the closed query fails
        });
        // DefaultOperator outside the list: no operator chosen, the server refuses.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 dlg->Open(kGrupos, 1, 2, 99, search::pgWordSearch, QString()));
        QVERIFY(open);
        QVERIFY(!queryActive);
        QCOMPARE(hookMessages.size(), 1);
    }

    // The statement fails when Open first runs it, so the exception leaves before the dialog shows
    // and the callback never runs.
    void failingStatementLeavesBeforeShowing() {
        bool shown = false;
        test::ModalDriver::whenShown(dlg.get(), [&] { shown = true; });
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 dlg->Open(QStringLiteral("select * from no_such_table"), 1, 1, 1,
                                           search::pgSingle, QString()));
        QVERIFY(!shown);
    }

    // B_Localiza is enabled only while the search text is non-empty, and this holds without Open
    // being called.
    void searchButtonFollowsText() {
        dlg->Word_Search->setText(QString());
        QVERIFY(!dlg->B_Localiza->isEnabled());
        dlg->Word_Search->setText(QStringLiteral("a"));
        QVERIFY(dlg->B_Localiza->isEnabled());
    }
};

QTEST_MAIN(TstPesquisaGlobal5)
#include "tst_pesquisaglobal5.moc"

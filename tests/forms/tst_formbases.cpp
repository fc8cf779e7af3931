/*
 * Tests what TF_Consult_Form5 does with controls placed in its client area. Enter moves focus
 * between edits, types a line break in a memo and moves the selected column in a grid. Escape runs
 * whatever handler B_Sair's onClick holds at that moment. A title click rewrites the ORDER BY line
 * of the query's SQL and leaves it open. Tests that send keys first wait for the window to become
 * active.
 */
#include "DataGrid.h"
#include "TF_Consult_Form5.h"
#include "TestDatabase.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace karve;
using karve::forms::TF_Consult_Form5;
using karve::ui::ControlEvents;

class TstFormBases : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void enterKey() {
        test::TestDatabase db;
        db.exec(QStringLiteral(
            "insert into karve_fis.empresa (codigo_empresa, razao_social) values (1, 'A')"));
        TF_Consult_Form5 form;
        auto* layout = new QVBoxLayout(form.clientArea());
        auto* first = new QLineEdit(form.clientArea());
        auto* second = new QLineEdit(form.clientArea());
        auto* memo = new QPlainTextEdit(form.clientArea());
        auto* grid = new ui::DataGrid(form.clientArea());
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(memo);
        layout->addWidget(grid);
        db::Query q;
        q.setSqlText(QStringLiteral("select codigo_empresa, razao_social from karve_fis.empresa"));
        grid->setQuery(&q);
        q.open();
        form.show();
        // Focus and key events reach the widgets only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&form));

        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        QVERIFY(second->hasFocus());
        // Enter moved the focus without typing anything into the edit.
        QVERIFY(first->text().isEmpty());

        memo->setFocus();
        QTest::keyClicks(memo, "a");
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(memo->toPlainText(), QStringLiteral("a\n"));

        grid->setFocus();
        // With two columns, 1 is the last one, so Enter wraps back to 0.
        grid->setSelectedColumn(1);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->selectedColumn(), 0); // from the last column to the first
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->selectedColumn(), 1);

        first->setFocus();
        form.B_Localiza->click();
        // Clicking B_Localiza leaves no active control holding focus.
        QVERIFY(!form.activeControl() || !form.activeControl()->hasFocus());
    }

    void escapeRunsTheExitButtonsHandler() {
        TF_Consult_Form5 form;
        auto* edit = new QLineEdit(form.clientArea());
        (new QVBoxLayout(form.clientArea()))->addWidget(edit);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        int rebound = 0;
        // Keeps the original handler so it can be put back below.
        ControlEvents::NotifyEvent base = ControlEvents::of(form.B_Sair).onClick;
        ControlEvents::of(form.B_Sair).onClick = [&](QObject*) { ++rebound; };
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
        // Escape ran the replacement, which does not close the form.
        QCOMPARE(rebound, 1);
        QVERIFY(form.isVisible());
        ControlEvents::of(form.B_Sair).onClick = base;
        QTest::keyClick(edit, Qt::Key_Escape);
        // With the original handler back, Escape closes the form.
        QVERIFY(!form.isVisible());
    }

    void titleClickRewritesOrder() {
        test::TestDatabase db;
        for (const char* r : {"(1, 'Beta')", "(2, 'Alfa')"})
            db.exec(QStringLiteral(
                        "insert into karve_fis.empresa (codigo_empresa, razao_social) values ") +
                    QLatin1String(r));
        TF_Consult_Form5 form;
        auto* grid = new ui::DataGrid(form.clientArea());
        db::Query q;
        q.setSqlText(QStringLiteral(
            "select codigo_empresa \"Código\", razao_social \"Razão\" from karve_fis.empresa"));
        grid->setQuery(&q);
        // Forwards title clicks to the form, which rewrites the query's SQL lines.
        grid->onTitleClick = [&form](ui::DataGrid* g, int c) { form.CliqueTitulo(g, c); };
        q.open();
        grid->clickTitle(1);
        const QString base = q.sql().at(0);
        QCOMPARE(q.sql(), QStringList({base, "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                       "ORDER BY \"Razão\""}));
        QCOMPARE(q.field(1)->asString(), QStringLiteral("Alfa"));
        // A second click replaces the order line instead of adding another one.
        grid->clickTitle(0);
        QCOMPARE(q.sql(), QStringList({base, "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                       "ORDER BY \"Código\""}));
        QVERIFY(q.active());
    }
};

QTEST_MAIN(TstFormBases)
#include "tst_formbases.moc"

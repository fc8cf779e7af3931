/*
 * Qt Test cases for the UI toolkit. They cover handlers bound through ControlEvents, form
 * shortcuts and key preview, show and exit handlers, the query-backed DataGrid and LookupComboBox,
 * DateEdit, toolkit translations and the SQL text helpers. init installs an exception hook on
 * ModuleApplication that records each message in hookMessages, and cleanup removes it. Each test
 * therefore starts with an empty list, and a test that makes a handler throw can check what
 * reached the hook. Tests that need rows create their own TestDatabase and insert them.
 */
#include "ControlEvents.h"
#include "DataGrid.h"
#include "DateEdit.h"
#include "DateTimeValue.h"
#include "Exception.h"
#include "Form.h"
#include "FormatSettings.h"
#include "LanguageDispatcher.h"
#include "LookupComboBox.h"
#include "ModuleApplication.h"
#include "PopupMenu.h"
#include "SqlQuote.h"
#include "SqlText.h"
#include "TestDatabase.h"
#include "ToolkitTranslations.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace karve;
using namespace karve::ui;

class TstUiFramework : public QObject {
    Q_OBJECT
    QStringList hookMessages;

private Q_SLOTS:
    void init() {
        hookMessages.clear();
        ModuleApplication::instance().setExceptionHook(
            [this](QObject*, const Exception& e) { hookMessages << e.message(); });
    }
    void cleanup() { ModuleApplication::instance().clearExceptionHook(); }

    void handlerFailureReachesHook() {
        QToolButton button;
        // A database error thrown in a click handler is caught by the toolkit and passed to the
        // hook with its message.
        ControlEvents::of(&button).onClick = [](QObject*) { throw EDatabaseError("ORA-00942"); };
        button.click(); // must not throw into Qt
        QCOMPARE(hookMessages, QStringList({"ORA-00942"}));
        ControlEvents::of(&button).onClick = [](QObject*) { Abort(); };
        button.click();
        QCOMPARE(hookMessages.size(), 1); // the silent abort is dropped
    }

    void clickRunsTheHandlerBoundNow() {
        QToolButton button;
        QStringList calls;
        ControlEvents::of(&button).onClick = [&](QObject*) { calls << "base"; };
        // The handler is copied out and called from a new one, which chains them. A click runs
        // whatever is bound at that moment, so the wrapper runs first and the kept handler second.
        const ControlEvents::NotifyEvent kept = ControlEvents::of(&button).onClick;
        ControlEvents::of(&button).onClick = [&, kept](QObject* s) {
            calls << "guarded";
            kept(s);
        };
        button.click();
        QCOMPARE(calls, QStringList({"guarded", "base"}));
    }

    void shortcutsResolveFromFocusedControlOutwards() {
        Form form;
        auto* layout = new QVBoxLayout(&form);
        auto* withMenu = new QLineEdit(&form);
        auto* plain = new QLineEdit(&form);
        layout->addWidget(withMenu);
        layout->addWidget(plain);
        QStringList calls;
        auto* formMenu = new PopupMenu(&form);
        // Both menus bind F3. The edit menu is attached to withMenu only, while the form menu
        // answers for the whole form.
        formMenu->addItem("Form", Qt::Key_F3, [&](QObject*) { calls << "form"; });
        form.setPopupMenu(formMenu);
        auto* editMenu = new PopupMenu(&form);
        QAction* item = editMenu->addItem("Edit", Qt::Key_F3, [&](QObject*) { calls << "edit"; });
        editMenu->attachTo(withMenu);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        // Expected trace: withMenu finds its own item ("edit"). plain has no menu and falls back
        // to the form ("form"). Once the item is disabled, withMenu also falls back ("form").
        withMenu->setFocus();
        QTest::keyClick(withMenu, Qt::Key_F3);
        plain->setFocus();
        QTest::keyClick(plain, Qt::Key_F3);
        item->setEnabled(false); // a disabled item does nothing; the form's answers
        withMenu->setFocus();
        QTest::keyClick(withMenu, Qt::Key_F3);
        QCOMPARE(calls, QStringList({"edit", "form", "form"}));
    }

    // Return and the keypad's Enter are one key for a menu bound to Return.
    void returnShortcutTakesEitherEnterKey_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void returnShortcutTakesEitherEnterKey() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Form form;
        auto* edit = new QLineEdit(&form);
        (new QVBoxLayout(&form))->addWidget(edit);
        int confirmed = 0;
        auto* menu = new PopupMenu(&form);
        menu->addItem("OK", Qt::Key_Return, [&](QObject*) { ++confirmed; });
        form.setPopupMenu(menu);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
        // Each data row sends one key, and each must trigger the Return item exactly once.
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(confirmed, 1);
    }

    void keyPreviewSwallows() {
        Form form;
        auto* edit = new QLineEdit(&form);
        (new QVBoxLayout(&form))->addWidget(edit);
        form.setKeyPreview(true);
        // With key preview on, the form sees each character before the focused edit. Setting the
        // key to a null QChar drops the keystroke, so typing axb leaves ab.
        form.onKeyPress = [](QObject*, QChar& key) {
            if (key == QLatin1Char('x'))
                key = QChar();
        };
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
        QTest::keyClicks(edit, "axb");
        QCOMPARE(edit->text(), QStringLiteral("ab"));
    }

    void noActiveControlRunsExitAtOnce() {
        Form form;
        auto* layout = new QVBoxLayout(&form);
        auto* edit = new QLineEdit(&form);
        layout->addWidget(edit);
        layout->addWidget(new QLineEdit(&form));
        int exits = 0;
        bool fail = true;
        // onExit runs when the active control leaves edit, and it throws while fail is set.
        ControlEvents::of(edit).onExit = [&](QObject*) {
            ++exits;
            if (fail)
                throw Exception("Conta inválida");
        };
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
        // Clearing the active control runs the exit handler at once. Its exception reaches the
        // caller.
        QVERIFY_THROWS_EXCEPTION(Exception, form.setActiveControl(nullptr));
        QCOMPARE(exits, 1);
        QVERIFY(edit->hasFocus()); // the failure ended the action before the focus moved
        fail = false;
        // The second try succeeds. The handler runs once for the explicit change and not again on
        // the focus loss that follows, so exits ends at 2.
        form.setActiveControl(nullptr);
        QCOMPARE(exits, 2); // once, not again on the focus loss
        QVERIFY(!edit->hasFocus());
    }

    void showHandlerFailureLeavesShowModal() {
        Form form;
        form.onShow = [](QObject*) { throw EDatabaseError("refused"); };
        // An exception from onShow propagates out of showModal, and the form is left hidden.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, form.showModal());
        QVERIFY(!form.isVisible());
        // Abort in onShow does not stop the modal loop. The zero-delay timer fires inside that
        // loop and sets the result, so showModal returns Ok.
        form.onShow = [&form](QObject*) {
            QTimer::singleShot(0, &form, [&form] { form.setModalResult(ModalResult::Ok); });
            Abort();
        };
        QCOMPARE(form.showModal(), ModalResult::Ok);
    }

    void showHandlerRunsWhenHiddenBecomesShown() {
        Form form;
        int shows = 0;
        form.onShow = [&](QObject*) { ++shows; };
        form.show();
        // QTRY_COMPARE keeps processing events until it passes, because the show handler may run
        // after show() has returned.
        QTRY_COMPARE(shows, 1);
        // Minimising and restoring is no new showing: what the user typed stays.
        form.setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        form.setWindowState(Qt::WindowNoState);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(shows, 1);
        form.hide();
        form.show();
        QTRY_COMPARE(shows, 2);
    }

    void gridReadsLazilyAndKeepsSelectionInResultOrder() {
        test::TestDatabase db;
        // 300 rows is more than the model fetches at first, so the lazy loading becomes visible.
        for (int i = 1; i <= 300; ++i)
            db.exec(QStringLiteral("insert into karve_fis.empresa (codigo_empresa, razao_social) "
                                   "values (%1, 'E%1')")
                        .arg(i));
        db::Query q;
        q.setSqlText(QStringLiteral("select 0 sel, codigo_empresa, razao_social from "
                                    "karve_fis.empresa order by codigo_empresa"));
        DataGrid grid;
        grid.setQuery(&q);
        // Column 0, the constant sel, is the check column, and its ticks are kept in the query's
        // buffered rows.
        grid.queryModel()->setCheckField(0);
        grid.setMultiSelect(true);
        q.open();
        auto* model = grid.queryModel();
        // Opening fetches only a first batch. The loop calls fetchMore until every row is in.
        QVERIFY(model->rowCount() < 300);
        while (model->canFetchMore({}))
            model->fetchMore({});
        QCOMPARE(model->rowCount(), 300);
        QCOMPARE(q.fetchedRows(), 300);

        grid.setRowSelected(280, true);
        grid.setRowSelected(3, true);
        // Selected rows come back as bookmarks in result order, not in the order they were
        // selected: selecting 280 and then 3 gives {3, 280}.
        QCOMPARE(grid.selectedBookmarks(), QList<int>({3, 280}));

        // Ticking row 7 writes 1 into the query's buffer. Closing and reopening reads from the
        // database again, where sel is 0.
        QVERIFY(model->setData(model->index(7, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(q.valueAt(7, 0).toInt(), 1);
        QCOMPARE(model->data(model->index(7, 0)).toString(), QStringLiteral("1"));
        q.close();
        q.open(); // reopening forgets the local ticks
        QCOMPARE(q.valueAt(7, 0).toInt(), 0);

        model->fetchMore({});
        // Grid row and query bookmark follow each other in both directions.
        grid.setCurrentIndex(model->index(2, 1));
        QCOMPARE(q.bookmark(), 2); // the grid's row is the query's row
        q.gotoBookmark(5);
        QCOMPARE(grid.currentIndex().row(), 5);
    }

    void gridColumnsFitTheirContentsWithinTheWidth_data() {
        // One width leaves room for every description, and the other is narrower than the longest
        // description.
        QTest::addColumn<int>("gridWidth");
        QTest::newRow("room for everything") << 600;
        QTest::newRow("narrower than the texts") << 260;
    }
    void gridColumnsFitTheirContentsWithinTheWidth() {
        QFETCH(int, gridWidth);
        test::TestDatabase db;
        const QStringList names{"Compra para revenda", "Compra para industrialização",
                                "Compra para uso e consumo do estabelecimento"};
        for (qsizetype i = 0; i < names.size(); ++i)
            db.exec(QStringLiteral("insert into karve_mat.categoria_nota_entrada "
                                   "(sequencial_categoria_entrada, descricao) values (%1, '%2')")
                        .arg(i + 1)
                        .arg(names.at(i)));
        db::Query q;
        q.setSqlText(QStringLiteral("select sequencial_categoria_entrada \"Código\", descricao "
                                    "\"Descrição\" from karve_mat.categoria_nota_entrada"));
        DataGrid grid;
        grid.resize(gridWidth, 200);
        grid.setQuery(&q);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        q.open();
        // room is the viewport width. The two columns together may exceed it by at most one pixel.
        const int room = grid.viewport()->width();
        const int code = grid.columnWidth(0);
        const int text = grid.columnWidth(1);
        QVERIFY2(code + text <= room + 1,
                 qPrintable(QStringLiteral("%1 + %2 > %3").arg(code).arg(text).arg(room)));
        // The code column never goes below its header's size hint.
        QVERIFY(code >= grid.horizontalHeader()->sectionSizeHint(0));
        const int longest = grid.fontMetrics().horizontalAdvance(names.last());
        // In the wide grid the description fits whole and the last column fills the rest exactly.
        // In the narrow grid the description takes all the space left after the code column.
        if (gridWidth >= 600) {
            QVERIFY(text >= longest);    // no description cut
            QCOMPARE(code + text, room); // the last column takes what is left
        } else {
            QVERIFY(text >= room - code - 1); // all the room there is goes to the text
        }
    }

    void toolkitTextsFollowTheLanguage_data() {
        // Languages 1 to 3 are known, and an unknown id such as 7 falls back to Portuguese.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("Portuguese") << 1 << "Cancelar";
        QTest::newRow("Spanish") << 2 << "Cancelar";
        QTest::newRow("English") << 3 << "Cancel";
        QTest::newRow("unknown reads as Portuguese") << 7 << "Cancelar";
    }
    void toolkitTextsFollowTheLanguage() {
        QFETCH(int, language);
        QFETCH(QString, cancel);
        LanguageDispatcher dispatcher;
        {
            // While this object exists, Qt's own button texts follow the active language. The '&'
            // mnemonic marker is removed before the comparison.
            ToolkitTranslations translations(&dispatcher);
            dispatcher.setActiveLanguage(language);
            QDialogButtonBox box(QDialogButtonBox::Cancel);
            QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), cancel);
        }
        // Gone with its owner: the toolkit speaks its own language again.
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Cancel"));
    }

    void lookupPositionsQueryOnChosenRow() {
        test::TestDatabase db;
        for (const char* r : {"(1, 'Alfa')", "(7, 'Beta')", "(9, 'Gama')"})
            db.exec(QStringLiteral("insert into karve_fis.empresa (codigo_empresa, razao_social) "
                                   "values ") +
                    QLatin1String(r));
        db::Query q;
        q.setSqlText(QStringLiteral("select codigo_empresa, razao_social from karve_fis.empresa "
                                    "order by codigo_empresa"));
        q.open();
        LookupComboBox combo;
        // The key field is named in upper case while the column comes back in lower case, and the
        // lookup is expected to match it.
        combo.setListSource(&q, QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("razao_social"));
        QCOMPARE(combo.count(), 3);
        QVERIFY(!combo.keyValue().isValid());
        // Setting a key selects the matching entry and also moves the query to that row.
        combo.setKeyValue(7);
        QCOMPARE(combo.currentText(), QStringLiteral("Beta"));
        QCOMPARE(q.fieldByName(QStringLiteral("razao_social"))->asString(), QStringLiteral("Beta"));
        int changes = 0;
        ControlEvents::of(&combo).onChange = [&](QObject*) { ++changes; };
        // Activating index 2 moves the query to row 2 (key 9) and fires onChange once.
        combo.activated(2); // as the user picking the third entry
        QCOMPARE(q.bookmark(), 2);
        QCOMPARE(changes, 1);
        combo.setKeyValue(5); // unknown key: nothing chosen
        QCOMPARE(combo.currentIndex(), -1);
        // Closing the list says so, also when nothing was picked.
        int closings = 0;
        QObject::connect(&combo, &LookupComboBox::closedUp, [&] { ++closings; });
        combo.show();
        // closedUp is awaited with QTRY_COMPARE because it may arrive through the event loop.
        combo.showPopup();
        combo.hidePopup();
        QTRY_COMPARE(closings, 1);
    }

    void dateEditMayBeEmpty() {
        FormatSettings::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
        DateEdit edit;
        // An empty DateEdit reads as 0.0, the same value that is set to clear it.
        QCOMPARE(edit.value(), 0.0);
        // The leap day checks that 29/02/2024 is accepted and shown in the dd/mm/yyyy format set
        // above.
        const double d = DateTimeValue::fromDate(QDate(2024, 2, 29));
        edit.setValue(d);
        QCOMPARE(edit.text(), QStringLiteral("29/02/2024"));
        QCOMPARE(edit.value(), d);
        edit.setValue(0);
        QVERIFY(edit.isEmptyDate());
        QCOMPARE(edit.value(), 0.0);
        QVERIFY(edit.isValidDate());
        // 31/02/2024 has the right shape but no such day exists, so isValidDate is false and value
        // throws EConvertError.
        edit.setText(QStringLiteral("31/02/2024"));
        QVERIFY(!edit.isValidDate());
        QVERIFY_THROWS_EXCEPTION(EConvertError, edit.value());
    }

    void dateEditTakesOnlyDigits() {
        FormatSettings::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
        DateEdit edit;
        edit.show();
        edit.setFocus();
        edit.setCursorPosition(0);
        // Letters and typed separators are dropped and the slashes come from the format, so only
        // the eight digits 15032026 land.
        QTest::keyClicks(&edit, QStringLiteral("a1x5-0b3/2y026"));
        QCOMPARE(edit.text(), QStringLiteral("15/03/2026"));
        QCOMPARE(edit.value(), DateTimeValue::fromDate(QDate(2026, 3, 15)));
    }

    void orderByMarkers() {
        QStringList lines{"select a from t"};
        // setOrderBy adds the WHERE and ORDER BY marker comments when they are missing, then puts
        // the quoted column after the ORDER BY marker.
        SqlText::setOrderBy(lines, "Nome");
        QCOMPARE(lines, QStringList({"select a from t", "/* Clausula WHERE */",
                                     "/* Clausula ORDER BY */", "ORDER BY \"Nome\""}));
        // The second call replaces the earlier ORDER BY line instead of adding one, and the double
        // quote inside the name is doubled.
        SqlText::setOrderBy(lines, "a\"b");
        QCOMPARE(lines, QStringList({"select a from t", "/* Clausula WHERE */",
                                     "/* Clausula ORDER BY */", "ORDER BY \"a\"\"b\""}));
        // Each single quote inside a literal is doubled within the enclosing quotes.
        QCOMPARE(SqlQuote::literal("O'Neil"), QStringLiteral("'O''Neil'"));
    }
};

QTEST_MAIN(TstUiFramework)
#include "tst_uiframework.moc"

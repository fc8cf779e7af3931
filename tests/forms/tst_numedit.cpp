/*
 * Exercises the numeric edit widget in a visible window. Single key events are checked against the
 * expected text, caret and beep, alongside NumEditFormat's static text-to-value and alignment
 * helpers, the painted versus focused text under several separator settings, and the range check
 * that runs when the focus leaves. Each widget test builds a Host, so the edit sits in an active
 * window and holds the keyboard focus before anything is typed. FormatSettings is process-wide
 * state: init sets comma decimals and dot thousands before every test function, paintedText
 * changes them per row, and cleanupTestCase returns them to the system's values.
 */
#include "Exception.h"
#include "FormatSettings.h"
#include "ModuleApplication.h"
#include "NumEditFormat.h"
#include "TNumEdit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using karve::FormatSettings;
using karve::forms::NumEditFormat;
using karve::forms::TNumEdit;

// A window with the edit and a second control to move the focus to.
struct Host {
    QWidget window;
    TNumEdit* edit;
    QLineEdit* other;
    // Both controls are parented to the window, so they are destroyed with it when the Host goes
    // out of scope. hasFocus only holds once the window is active, which is why the wait for
    // activation comes before setFocus.
    Host() {
        auto* layout = new QVBoxLayout(&window);
        edit = new TNumEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QVERIFY(edit->hasFocus());
    }
};

class TstNumEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and undoes the separators left by paintedText's last row.
    // The keystroke rows and decimalsRewriteRounds assume comma decimals and dot thousands.
    void init() {
        FormatSettings::setDecimalSeparator(QLatin1Char(','));
        FormatSettings::setThousandSeparator(QLatin1Char('.'));
    }
    // Returns the separators to the system's after the last test function.
    void cleanupTestCase() { FormatSettings::resetToSystem(); }

    // (start text, caret, selection start, selection length, key) -> (text, caret, beep)
    void keystrokes_data() {
        // decimals is set before the start text, so each row's text is read under that row's own
        // number of decimal places. A selLength of 0 means only the caret is placed.
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCaret");
        QTest::addColumn<bool>("beep");

        QTest::newRow("digit typed") << 2 << "12" << 2 << 0 << 0 << "3"
                                     << "123" << 3 << false;
        // With two decimals already typed and the caret behind them, a third decimal has nowhere
        // to go: the text stays and the edit beeps.
        QTest::newRow("decimals full, caret at end: refused") << 2 << "1,25" << 4 << 0 << 0 << "7"
                                                              << "1,25" << 4 << true;
        // Typing 7 right after the comma of 1,25 inserts it as the first decimal and pushes the 5
        // past the two-place limit: 1,725 becomes 1,72, with the caret after the 7.
        QTest::newRow("decimals full, caret inside: last drops off")
            << 2 << "1,25" << 2 << 0 << 0 << "7"
            << "1,72" << 3 << false;
        QTest::newRow("backspace at end with full decimals") << 2 << "1,25" << 4 << 0 << 0 << "\b"
                                                             << "1,2" << 3 << false;
        // The key text is '.', yet a comma is inserted, because the decimal separator set in init
        // is the comma.
        QTest::newRow("dot types the comma") << 2 << "12" << 2 << 0 << 0 << "."
                                             << "12," << 3 << false;
        QTest::newRow("no decimals: dot refused") << 0 << "12" << 2 << 0 << 0 << "."
                                                  << "12" << 2 << true;
        QTest::newRow("no decimals: comma refused") << 0 << "12" << 2 << 0 << 0 << ","
                                                    << "12" << 2 << true;
        // In 12,5 with the caret after the 1, a second comma is not inserted; the caret moves to
        // index 3, just behind the existing comma.
        QTest::newRow("second separator jumps behind the first")
            << 2 << "12,5" << 1 << 0 << 0 << ","
            << "12,5" << 3 << false;
        // In 12345 with the caret after the 1, the comma goes in at index 1. Of the four digits
        // now behind it only two stay, giving 1,23.
        QTest::newRow("separator cuts surplus digits") << 2 << "12345" << 1 << 0 << 0 << ","
                                                       << "1,23" << 2 << false;
        // The minus goes to the front and the caret moves from 1 to 2, so it stays after the same
        // digit. The next row removes the sign and the caret moves back from 2 to 1.
        QTest::newRow("minus on positive keeps the digit") << 2 << "123" << 1 << 0 << 0 << "-"
                                                           << "-123" << 2 << false;
        QTest::newRow("minus on negative") << 2 << "-123" << 2 << 0 << 0 << "-"
                                           << "123" << 1 << false;
        // Zero takes no sign, so the minus leaves both 0 and the caret unchanged, without a beep.
        QTest::newRow("minus on zero changes nothing") << 2 << "0" << 1 << 0 << 0 << "-"
                                                       << "0" << 1 << false;
        // With all of 123 selected, the minus replaces the selection instead of toggling the sign,
        // leaving a lone minus.
        QTest::newRow("minus with whole text selected replaces it")
            << 2 << "123" << 3 << 0 << 3 << "-"
            << "-" << 1 << false;
        // With the caret at index 0, in front of the minus of -5, a digit would land before the
        // sign, so it is refused.
        QTest::newRow("nothing in front of the minus") << 2 << "-5" << 0 << 0 << 0 << "7"
                                                       << "-5" << 0 << true;
        QTest::newRow("letter refused") << 2 << "1" << 1 << 0 << 0 << "a"
                                        << "1" << 1 << true;
        QTest::newRow("space refused") << 2 << "1" << 1 << 0 << 0 << " "
                                       << "1" << 1 << true;
        // Enter and Escape are treated like other refused keys: each row expects a beep and no
        // change to the text.
        QTest::newRow("enter refused") << 2 << "1" << 1 << 0 << 0 << "\r"
                                       << "1" << 1 << true;
        QTest::newRow("escape refused") << 2 << "1" << 1 << 0 << 0 << "\x1b"
                                        << "1" << 1 << true;
        // setSelection(0, 4) covers all of 1,25, so the digit replaces it even though the decimals
        // are full.
        QTest::newRow("whole selection replaced by a digit") << 2 << "1,25" << 4 << 0 << 4 << "9"
                                                             << "9" << 1 << false;
    }
    void keystrokes() {
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QFETCH(int, expectedCaret);
        QFETCH(bool, beep);
        Host h;
        // setDecimals rewrites the current text (see decimalsRewriteRounds), so it must come
        // before setText, or the start text would be rounded.
        h.edit->setDecimals(decimals);
        h.edit->setText(text);
        // setSelection also places the caret, so only one of the two calls is applied.
        if (selLength > 0)
            h.edit->setSelection(selStart, selLength);
        else
            h.edit->setCursorPosition(caret);
        // The spy is created after setup, so any beep raised while preparing the text is not
        // counted.
        QSignalSpy beeps(h.edit, &TNumEdit::beeped);
        const QChar k = key.at(0);
        // For printable Latin-1 keys, Qt::Key values equal the upper-case character's code
        // (Qt::Key_A is 'A', Qt::Key_Period is '.'), so that code is used directly. Backspace,
        // return and escape are mapped by hand because their control codes are not key values.
        Qt::Key code = Qt::Key_unknown;
        if (k == QLatin1Char('\b'))
            code = Qt::Key_Backspace;
        else if (k == QLatin1Char('\r'))
            code = Qt::Key_Return;
        else if (k == QChar(27))
            code = Qt::Key_Escape;
        else
            code = static_cast<Qt::Key>(k.toUpper().unicode());
        // The event carries both the key code and the text. It is sent straight to the edit, so no
        // window focus handling is involved.
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, key);
        QApplication::sendEvent(h.edit, &press);
        QCOMPARE(h.edit->text(), expected);
        QCOMPARE(h.edit->cursorPosition(), expectedCaret);
        // Any number of beeped emissions counts as a beep.
        QCOMPARE(beeps.count() > 0, beep);
    }

    void textToValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // A lone minus has no digits and reads as 0. A minus after the first character is skipped,
        // so 12-3 reads as 123.
        QTest::newRow("minus alone") << "-" << 0.0;
        QTest::newRow("minus inside is ignored") << "12-3" << 123.0;
        // Dots are thousand separators here and are dropped. In 1,2,3 only the first comma splits
        // the number, so the digits after it read as 1.23.
        QTest::newRow("thousands dropped") << "1.234,5" << 1234.5;
        QTest::newRow("negative") << "-7,25" << -7.25;
        QTest::newRow("second separator ignored") << "1,2,3" << 1.23;
        QTest::newRow("empty") << "" << 0.0;
    }
    void textToValue() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(NumEditFormat::textToValue(text, QLatin1Char(',')), value);
    }

    // Edt_Grupo contains no digits, and the value read from such a text must be 0.
    void componentNameReadsZero() {
        TNumEdit e;
        e.setObjectName(QStringLiteral("Edt_Grupo"));
        e.setText(QStringLiteral("Edt_Grupo"));
        QCOMPARE(e.value(), 0.0);
    }

    // Each row gives both separators, the flag for showing thousands, the text expected while
    // unfocused and the text expected once focused. The french row uses U+00A0, the no-break
    // space, as the thousand separator.
    void paintedText_data() {
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("thousand");
        QTest::addColumn<bool>("separators");
        QTest::addColumn<QString>("painted");
        QTest::addColumn<QString>("focused");
        QTest::newRow("brazil") << ","
                                << "." << true << "1.234.567,89"
                                << "1234567,89";
        QTest::newRow("english") << "."
                                 << "," << true << "1,234,567.89"
                                 << "1234567.89";
        QTest::newRow("french") << "," << QString(QChar(0xA0)) << true
                                << QString("1\u00a0234\u00a0567,89") << "1234567,89";
        QTest::newRow("no separator") << ","
                                      << "." << false << "1234567,89"
                                      << "1234567,89";
    }
    void paintedText() {
        QFETCH(QString, decimal);
        QFETCH(QString, thousand);
        QFETCH(bool, separators);
        QFETCH(QString, painted);
        QFETCH(QString, focused);
        FormatSettings::setDecimalSeparator(decimal.at(0));
        FormatSettings::setThousandSeparator(thousand.at(0));
        // Host gives the edit the focus, so the focus is moved to the other control before the
        // value is set; the edit then shows its formatted form. 1234567.891 is expected to end in
        // 89, rounded to two decimals.
        Host h;
        h.other->setFocus();
        h.edit->setShowSeparator(separators);
        h.edit->setValue(1234567.891);
        QCOMPARE(h.edit->paintedText(), painted);
        // grab paints the edit while it is unfocused, with the separators in place.
        h.edit->grab(); // paints unfocused without failing
        // Taking the focus turns the text into its bare edited form, with the decimal separator
        // but no thousands, and selects all of it.
        h.edit->setFocus();
        QCOMPARE(h.edit->text(), focused);
        QCOMPARE(h.edit->selectedText(), focused);
    }

    // A 60-pixel edit holding whole numbers gets forty 9s typed into it. The text must stop
    // growing before its advance reaches the width, yet hold more than two digits, which shows
    // typing was not simply refused.
    void typingStopsAtTheVisibleWidth() {
        Host h;
        h.edit->setDecimals(0);
        h.edit->setFixedWidth(60);
        h.edit->clear();
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(h.edit, Qt::Key_9, Qt::NoModifier);
        QVERIFY(h.edit->text().size() > 2);
        QVERIFY(h.edit->text().size() < 40);
        QVERIFY(h.edit->fontMetrics().horizontalAdvance(h.edit->text()) < 60);
    }

    void ctrlASelectsAll() {
        Host h;
        h.edit->setDecimals(0);
        // end(false) moves the caret to the end without selecting, so any selection seen after
        // Ctrl+A comes from the key alone. The text stays 1234, with no thousand separator while
        // focused.
        h.edit->setValue(1234);
        h.edit->end(false);
        QVERIFY(!h.edit->hasSelectedText());
        QTest::keyClick(h.edit, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(h.edit->selectedText(), QStringLiteral("1234"));
        QCOMPARE(h.edit->text(), QStringLiteral("1234"));
    }

    // While another window (a warning) is active, the edit that had the focus
    // keeps showing the text being edited, not the formatted value: the
    // caret's partial repaints would otherwise mix the two.
    void inactiveWindowKeepsTheEditedText() {
        Host h;
        h.edit->setDecimals(0);
        h.edit->setValue(1234567);
        h.edit->end(false);
        // Scans columns left to right inside a 4-pixel inset and returns the x of the first column
        // holding a pixel more than 80 gray levels darker than the base colour, or -1 when there
        // is none. The result marks where the drawn text starts.
        const auto firstInk = [&h] {
            const QImage image = h.edit->grab().toImage();
            const QColor base = h.edit->palette().color(QPalette::Base);
            const QRect inner = h.edit->rect().adjusted(4, 4, -4, -4);
            for (int x = inner.left(); x <= inner.right(); ++x)
                for (int y = inner.top(); y <= inner.bottom(); ++y)
                    if (qGray(image.pixel(x, y)) < qGray(base.rgb()) - 80)
                        return x;
            return -1;
        };
        // Measured while editing, with 1234567 shown without separators.
        const int editing = firstInk();
        QVERIFY(editing >= 0);
        // A second top-level window takes the activation, so the edit loses hasFocus. Its text
        // must still start within a pixel of where it did.
        QWidget warning;
        warning.resize(100, 50);
        warning.show();
        warning.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&warning));
        QVERIFY(!h.edit->hasFocus());
        QVERIFY(qAbs(firstInk() - editing) <= 1);
        // Once the focus moves on within its window, it shows the formatted value.
        h.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&h.window));
        h.other->setFocus();
        QTRY_VERIFY(h.other->hasFocus());
        // The formatted 1.234.567 has two more characters, so its first ink is expected more than
        // 2 pixels left of the edited text's.
        QVERIFY(firstInk() < editing - 2); // "1.234.567" starts further left
    }

    void alignmentPosition() {
        using A = NumEditFormat::Align;
        // All three calls get the same remaining arguments, so only the alignment changes the
        // expected x.
        QCOMPARE(NumEditFormat::textX(A::Left, 1, 101, 30, 3), 3);
        QCOMPARE(NumEditFormat::textX(A::Right, 1, 101, 30, 3), 67);
        QCOMPARE(NumEditFormat::textX(A::Center, 1, 101, 30, 3), 36);
    }

    // No Host is used; the edit is never shown. Setting one decimal rewrites the existing text and
    // rounds 2,567 up to 2,6 rather than cutting it to 2,5.
    void decimalsRewriteRounds() {
        TNumEdit e;
        e.setText(QStringLiteral("2,567"));
        e.setDecimals(1);
        QCOMPARE(e.text(), QStringLiteral("2,6"));
    }

    void rangeCheck_data() {
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("passes");
        // A zero min and max count as no range, so 99 passes. The last row expects 5 to fail with
        // min 5 and max 0, so a zero max alone does not switch the check off.
        QTest::newRow("no range") << 0.0 << 0.0 << 99.0 << true;
        QTest::newRow("inside") << 1.0 << 10.0 << 10.0 << true;
        QTest::newRow("above") << 1.0 << 10.0 << 11.0 << false;
        QTest::newRow("max 0 min 5 refuses 5") << 5.0 << 0.0 << 5.0 << false;
    }
    void rangeCheck() {
        QFETCH(double, minValue);
        QFETCH(double, maxValue);
        QFETCH(double, value);
        QFETCH(bool, passes);
        Host h;
        h.edit->setMinValue(minValue);
        h.edit->setMaxValue(maxValue);
        h.edit->setValue(value);
        // The handlers are installed after setValue, so only the check run when the focus leaves
        // is counted.
        int outOfRange = 0;
        int exits = 0;
        h.edit->FOnOutOfRange = [&](QObject* s) {
            QCOMPARE(s, h.edit);
            ++outOfRange;
        };
        karve::ui::ControlEvents::of(h.edit).onExit = [&](QObject*) { ++exits; };
        // Moving the focus away runs the exit check. A passing value runs onExit once; a failing
        // one runs FOnOutOfRange once, with the edit as sender, and does not run onExit.
        h.other->setFocus();
        QCOMPARE(exits, passes ? 1 : 0);
        QCOMPARE(outOfRange, passes ? 0 : 1);
        // The return of the focus is awaited with QTRY, since it arrives only after the focus
        // change has been processed.
        if (!passes)
            QTRY_VERIFY(h.edit->hasFocus()); // the focus comes back
    }

    // A range handler that reports and stops, as the module's checks do,
    // keeps its failure inside the module and the focus in the edit.
    void failingRangeHandlerStaysInTheModule() {
        // 20 lies outside 1 to 10, so leaving the edit runs the throwing handler.
        Host h;
        h.edit->setMinValue(1);
        h.edit->setMaxValue(10);
        h.edit->setValue(20);
        QStringList reported;
        // The hook collects each reported exception's message. It is cleared right after the focus
        // change so it cannot affect later test functions.
        karve::ui::ModuleApplication::instance().setExceptionHook(
            [&](QObject*, const karve::Exception& e) { reported << e.message(); });
        h.edit->FOnOutOfRange = [](QObject*) {
            throw karve::Exception(QStringLiteral("Valor fora da faixa"));
        };
        int exits = 0;
        karve::ui::ControlEvents::of(h.edit).onExit = [&](QObject*) { ++exits; };
        h.other->setFocus();
        karve::ui::ModuleApplication::instance().clearExceptionHook();
        // Exactly one report is expected, carrying the handler's message. The throw keeps onExit
        // from running, and the focus comes back to the edit.
        QCOMPARE(reported, QStringList{QStringLiteral("Valor fora da faixa")});
        QCOMPARE(exits, 0);
        QTRY_VERIFY(h.edit->hasFocus());
    }
};

// Creates the application object the widgets need and runs every private slot as a test function.
QTEST_MAIN(TstNumEdit)
#include "tst_numedit.moc"

/*
 * A line edit for numbers with two faces. While it has the focus, or while its window's message
 * box does, it edits the fixed notation; otherwise paintEvent paints value() itself, grouped when
 * FShowSeparator is set. Each typing key passes NumEditKeyFilter first, and growth that overflows
 * the visible width is undone. On exit, a value outside FMinValue..FMaxValue pulls the focus back.
 */
#include "TNumEdit.h"

#include "FormatSettings.h"
#include "NumEditKeyFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

namespace karve::forms {

namespace {
// Right is also the fallback for any value outside the three cases.
Qt::Alignment toQt(NumEditFormat::Align a) {
    switch (a) {
    case NumEditFormat::Align::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case NumEditFormat::Align::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case NumEditFormat::Align::Right:
        break;
    }
    return Qt::AlignRight | Qt::AlignVCenter;
}
} // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
    QLineEdit::setAlignment(toQt(FAlignment));
    karve::ui::ControlEvents::of(this).exitCheck = [this] { return checkRangeOnExit(); };
}

void TNumEdit::setAlignment(Alignment alignment) {
    if (alignment == FAlignment)
        return;
    FAlignment = alignment;
    QLineEdit::setAlignment(toQt(alignment));
    selectAllWhenFocused();
}

void TNumEdit::setDecimals(int decimals) {
    // The value is read under the old decimal count and then re-rendered, so "1,237" set to 2
    // decimals becomes "1,24".
    const double v = value();
    FDecimals = static_cast<quint8>(decimals);
    setText(NumEditFormat::fixed(v, FDecimals, karve::FormatSettings::decimalSeparator()));
    selectAllWhenFocused();
    update();
}

void TNumEdit::setShowSeparator(bool on) {
    if (on == FShowSeparator)
        return;
    FShowSeparator = on;
    update();
}

double TNumEdit::value() const {
    if (!objectName().isEmpty() && text() == objectName())
        return 0;
    return NumEditFormat::textToValue(text(), karve::FormatSettings::decimalSeparator());
}

void TNumEdit::setValue(double v) {
    setText(NumEditFormat::fixed(v, FDecimals, karve::FormatSettings::decimalSeparator()));
    selectAllWhenFocused();
    update();
}

bool TNumEdit::rangeOk() const {
    // Both bounds at 0 mean no range. Otherwise the bounds are inclusive, so with 1 and 10 a value
    // of 0 fails and 10 passes.
    if (FMaxValue == 0 && FMinValue == 0)
        return true;
    const double v = value();
    return FMinValue <= v && v <= FMaxValue;
}

QString TNumEdit::paintedText() const {
    const double v = value();
    const QChar sep = karve::FormatSettings::decimalSeparator();
    return FShowSeparator ? NumEditFormat::number(v, FDecimals, sep,
                                                  karve::FormatSettings::thousandSeparator())
                          : NumEditFormat::fixed(v, FDecimals, sep);
}

void TNumEdit::beep() {
    QApplication::beep();
    Q_EMIT beeped();
}

void TNumEdit::selectAllWhenFocused() {
    // Only a focused edit selects, because the unfocused face drawn by paintEvent shows no
    // selection.
    if (hasFocus())
        selectAll();
}

bool TNumEdit::checkRangeOnExit() {
    if (rangeOk())
        return true;
    // The focus is leaving right now; take it back once that is done, also
    // when the handler reports the value and stops.
    QTimer::singleShot(0, this, [this] {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    });
    selectAll();
    if (FOnOutOfRange) {
        // The copy keeps the handler alive even if it replaces FOnOutOfRange while it runs.
        const auto copy = FOnOutOfRange;
        copy(this);
    } else {
        beep();
    }
    return false;
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    // Select-all is handled before the filter, whose allowed set does not include its character.
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    QChar k;
    if (event->matches(QKeySequence::Copy))
        k = QChar(NumEditKeyFilter::kCopy);
    else if (event->matches(QKeySequence::Paste))
        k = QChar(NumEditKeyFilter::kPaste);
    else if (event->matches(QKeySequence::Cut))
        k = QChar(NumEditKeyFilter::kCut);
    else if (event->key() == Qt::Key_Backspace)
        k = QChar(NumEditKeyFilter::kBackspace);
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        k = QChar(13);
    else if (event->key() == Qt::Key_Escape)
        k = QChar(27);
    else if (!event->text().isEmpty() && event->key() != Qt::Key_Tab &&
             event->key() != Qt::Key_Backtab && event->key() != Qt::Key_Delete)
        k = event->text().at(0);
    if (k.isNull()) {
        // Keys that type nothing (arrows, Home, Delete...) edit as usual.
        QLineEdit::keyPressEvent(event);
        return;
    }
    NumEditKeyFilter::State state;
    state.text = text();
    state.caret = cursorPosition();
    state.selectionStart = hasSelectedText() ? selectionStart() : cursorPosition();
    state.selectionLength = static_cast<int>(selectedText().size());
    const NumEditKeyFilter::Result r =
        NumEditKeyFilter::apply(state, k, FDecimals, karve::FormatSettings::decimalSeparator());
    if (r.beep)
        beep();
    if (r.textChanged) {
        // setText is skipped when only the caret moves, which keeps the edit's undo history.
        if (r.text != text())
            setText(r.text);
        setCursorPosition(r.caret);
    }
    event->accept();
    if (r.key.isNull())
        return;
    const QString before = text();
    const int caretBefore = cursorPosition();
    // The unchanged key goes through the original event, so clipboard shortcuts and modifiers keep
    // working in the base class.
    if (r.key == k) {
        QLineEdit::keyPressEvent(event);
    } else {
        // A "." or "," typed as the workstation's decimal separator.
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(r.key));
        QLineEdit::keyPressEvent(&typed);
    }
    // The edit does not scroll: what does not fit in the visible width is not typed.
    if (text().size() > before.size() && !fits(text())) {
        setText(before);
        setCursorPosition(caretBefore);
    }
}

bool TNumEdit::fits(const QString& candidate) const {
    // A hidden edit has no usable geometry, so nothing is refused.
    if (!isVisible())
        return true;
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect area = style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                           .marginsRemoved(textMargins());
    // Qt keeps a small gap on either side of the text.
    return fontMetrics().horizontalAdvance(candidate) <= area.width() - 4;
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
    // Normalizes the text to exactly FDecimals decimals, so "1," with 2 decimals becomes "1,00".
    setText(NumEditFormat::fixed(value(), FDecimals, karve::FormatSettings::decimalSeparator()));
    QLineEdit::focusInEvent(event);
    selectAll();
    // The flag lets the next left press, which the base class answers by placing the caret, select
    // everything again.
    m_selectOnPress = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The repaint switches from the base class's editing view to the painted notation.
    update();
}

void TNumEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (m_selectOnPress && event->button() == Qt::LeftButton)
        selectAll();
    m_selectOnPress = false;
}

bool TNumEdit::editing() const {
    // While a message box of the window is up the edit has lost the
    // application's focus but is still its window's focus: it keeps showing
    // the text being edited, so the caret's partial repaints match the rest.
    return hasFocus() || (window()->focusWidget() == this && !window()->isActiveWindow());
}

void TNumEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // Whatever is shown switches as a whole, never piece by piece.
    if (event->type() == QEvent::ActivationChange)
        update();
}

void TNumEdit::paintEvent(QPaintEvent* event) {
    if (editing()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    QRect r = rect();
    const bool framed = hasFrame();
    if (framed) {
        p.setPen(palette().color(QPalette::Shadow));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    p.fillRect(r, palette().color(QPalette::Base));
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const int inner = framed ? 1 : 0;
    // Left alignment in textX ignores r.left(), so the frame pixel is added here; a framed edit
    // without text margins starts its text at x = 3.
    const int marginX = textMargins().left() + inner + (framed ? 2 : 0);
    const QString t = paintedText();
    const int width = fontMetrics().horizontalAdvance(t);
    // The right edge is passed exclusive. For a framed 100-wide edit r spans 1..98, so right is
    // 99, and a 30-wide right-aligned text with marginX 3 starts at 99 - 30 - 3 - 1 = 65.
    const int x = NumEditFormat::textX(FAlignment, r.left(), r.right() + 1, width, marginX);
    const int y = r.top() + (r.height() - fontMetrics().height()) / 2;
    p.setClipRect(r);
    p.drawText(QRect(x, y, width + 1, fontMetrics().height()), Qt::AlignLeft | Qt::AlignTop, t);
}

} // namespace karve::forms

/*
 * Maps '.' and ',' to the decimal separator and refuses anything but digits, minus, separators and
 * the clipboard and backspace controls. A minus then toggles the sign and a separator jumps or
 * truncates, and the last step caps the decimals. Each refusal beeps and swallows the key.
 */
#include "NumEditKeyFilter.h"

#include "NumEditFormat.h"

namespace karve::forms {

NumEditKeyFilter::Result NumEditKeyFilter::apply(const State& state, QChar key, int decimals,
                                                 QChar decimalSeparator) {
    Result r;
    r.text = state.text;
    r.caret = state.caret;
    QChar k = key;
    const auto refuse = [&r] {
        r.beep = true;
        r.key = QChar();
        return r;
    };
    // Empty text with no selection also counts as wholly selected, since both lengths are 0.
    const bool wholeSelected = state.selectionLength == r.text.size();
    const double value = NumEditFormat::textToValue(r.text, decimalSeparator);

    // Filter.
    if (k == QLatin1Char(',') || k == QLatin1Char('.'))
        k = decimalSeparator;
    const ushort u = k.unicode();
    const bool allowed = u == kCopy || u == kBackspace || u == kPaste || u == kCut ||
                         k == QLatin1Char(',') || k == QLatin1Char('-') || k == QLatin1Char('.') ||
                         k == decimalSeparator || (k >= QLatin1Char('0') && k <= QLatin1Char('9'));
    if (!allowed)
        return refuse();
    // Nothing can be typed in front of the minus sign.
    if (value < 0 && state.caret == 0 && state.selectionLength == 0 && k != QLatin1Char('-'))
        return refuse();
    if (k == decimalSeparator && decimals == 0)
        return refuse();

    // Minus toggles the sign unless the whole text is being replaced.
    if (k == QLatin1Char('-')) {
        if (wholeSelected) {
            r.key = k;
            return r;
        }
        const int oldLength = static_cast<int>(r.text.size());
        if (value > 0)
            r.text.prepend(QLatin1Char('-'));
        else if (value < 0)
            r.text.remove(0, 1);
        // The caret keeps its place among the digits, so "12,5" with caret 2 becomes "-12,5" with
        // caret 3. A zero value leaves the text alone but the minus is still swallowed.
        r.caret = std::max(0, state.caret + static_cast<int>(r.text.size()) - oldLength);
        r.textChanged = true;
        r.key = QChar();
        return r;
    }

    // Decimal separator: jump behind an existing one, or cut surplus digits.
    if (k == decimalSeparator) {
        const int existing = static_cast<int>(r.text.indexOf(decimalSeparator));
        if (existing >= 0 && !wholeSelected) {
            r.caret = existing + 1;
            r.textChanged = true;
            r.key = QChar();
            return r;
        }
        // Digits more than `decimals` behind the caret are dropped so that they become the
        // decimals once the separator is typed: "12345" with caret 2 and 2 decimals gives "1234"
        // and then "12,34".
        if (!wholeSelected && state.caret + decimals < r.text.size()) {
            r.text = r.text.left(state.caret + decimals);
            r.textChanged = true;
        }
    }

    // At most the configured decimals behind the separator.
    const int p = static_cast<int>(r.text.indexOf(decimalSeparator)) + 1; // 1-based, 0 none
    // When the decimals are full and the caret is behind the separator, the last character is
    // chopped and the typed one takes its place: "1,2|5" becomes "1,2" and typing 3 gives "1,23".
    // At the end of the text only backspace passes.
    if (p > 0 && r.caret >= p && r.text.size() - p >= decimals && state.selectionLength == 0) {
        if (r.caret < r.text.size()) {
            r.text.chop(1);
            r.textChanged = true;
        } else if (u != kBackspace) {
            return refuse();
        }
    }
    r.key = k;
    return r;
}

} // namespace karve::forms

#pragma once

#include <QChar>
#include <QString>

namespace karve::forms {

// Number texts of the numeric edit: reading the typed text, the fixed notation
// used while editing and the separated notation painted while unfocused.
class NumEditFormat {
public:
    enum class Align { Left, Right, Center };

    // Digits and the first decimal separator count; a leading minus negates.
    static double textToValue(const QString& text, QChar decimalSeparator);
    // Exactly `decimals` decimals, no thousands separators.
    static QString fixed(double value, int decimals, QChar decimalSeparator);
    // As fixed, with thousands separators.
    static QString number(double value, int decimals, QChar decimalSeparator,
                          QChar thousandSeparator);
    // Left edge of the painted text inside [left, right) for the alignment.
    static int textX(Align align, int left, int right, int textWidth, int margin);
};

} // namespace karve::forms

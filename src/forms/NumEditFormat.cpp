/*
 * Reads and writes the numeric edit's text. textToValue keeps only digits and the first decimal
 * separator. fixed renders a value with a set number of decimals and reuses textToValue to drop a
 * negative zero. number groups the whole part of fixed's output, and textX places the painted
 * text.
 */
#include "NumEditFormat.h"

#include <QLocale>

namespace karve::forms {

double NumEditFormat::textToValue(const QString& text, QChar decimalSeparator) {
    // Starting from "0" makes empty or digit-free text parse as 0 and accepts a leading separator:
    // "-,5" with ',' gives "0.5" and then -0.5.
    QString digits = QStringLiteral("0");
    bool separatorSeen = false;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        } else if (c == decimalSeparator && !separatorSeen) {
            digits.append(QLatin1Char('.'));
            separatorSeen = true;
        }
    }
    double v = QLocale::c().toDouble(digits);
    // Only the first character decides the sign, and text without any digit or separator stays "0"
    // and is never negated.
    if (digits != QLatin1String("0") && text.startsWith(QLatin1Char('-')))
        v = -v;
    return v;
}

QString NumEditFormat::fixed(double value, int decimals, QChar decimalSeparator) {
    QString s = QString::number(value, 'f', decimals);
    if (s.startsWith(QLatin1Char('-')) && textToValue(s, QLatin1Char('.')) == 0)
        s.remove(0, 1); // -0,00 reads and shows as 0,00
    if (decimals > 0)
        s.replace(QLatin1Char('.'), decimalSeparator);
    return s;
}

QString NumEditFormat::number(double value, int decimals, QChar decimalSeparator,
                              QChar thousandSeparator) {
    const QString plain = fixed(value, decimals, QLatin1Char('.'));
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const QString unsignedText = negative ? plain.mid(1) : plain;
    const qsizetype dot = unsignedText.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? unsignedText : unsignedText.left(dot);
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A separator goes in wherever the count of remaining digits is a multiple of three, so
        // "1234567" becomes "1.234.567" with '.'.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped.append(thousandSeparator);
        grouped.append(whole.at(i));
    }
    if (dot >= 0)
        grouped += decimalSeparator + unsignedText.mid(dot + 1);
    return negative ? QLatin1Char('-') + grouped : grouped;
}

int NumEditFormat::textX(Align align, int left, int right, int textWidth, int margin) {
    switch (align) {
    case Align::Left:
        return margin;
    case Align::Right:
        return right - textWidth - margin - 1;
    case Align::Center:
        return (left + right - textWidth) / 2;
    }
    return margin;
}

} // namespace karve::forms

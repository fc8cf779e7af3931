/*
 * A line edit for a date that may be empty, with an input mask made from the module's short date
 * format. Text is parsed with that format and, failing that, as d/M/yyyy. Text without any digit
 * means the value 0.
 */
#include "DateEdit.h"

#include "DateTimeValue.h"
#include "Exception.h"
#include "FormatSettings.h"

#include <QDate>
#include <optional>

namespace karve::ui {

namespace {
// The short date pattern in Qt's notation (the module's pattern writes months as m).
QString qtPattern() {
    QString p = karve::FormatSettings::shortDateFormat();
    // In Qt's notation a lowercase m is minutes, so each m becomes M. Example: "dd/mm/yyyy"
    // becomes "dd/MM/yyyy".
    p.replace(QLatin1Char('m'), QLatin1Char('M'));
    return p;
}

// A digit in place of each letter of the pattern; the separators stay.
QString dateMask() {
    QString mask;
    for (const QChar c : karve::FormatSettings::shortDateFormat())
        mask += c.isLetter() ? QStringLiteral("9") : QStringLiteral("\\") + c;
    return mask + QStringLiteral(";_");
}

std::optional<QDate> parse(const QString& text) {
    QDate d = QDate::fromString(text, qtPattern());
    if (!d.isValid())
        d = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}
} // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    setInputMask(dateMask());
}

bool DateEdit::isEmptyDate() const {
    // With the mask in place, an empty field still shows its separators, so only digits count as
    // content.
    for (const QChar c : text())
        if (c.isDigit())
            return false;
    return true;
}

bool DateEdit::isValidDate() const {
    return isEmptyDate() || parse(text().trimmed()).has_value();
}

double DateEdit::value() const {
    if (isEmptyDate())
        return 0;
    const QString t = text().trimmed();
    const std::optional<QDate> d = parse(t);
    if (!d)
        throw karve::EConvertError(QStringLiteral("'%1' is not a valid date").arg(t));
    return karve::DateTimeValue::fromDate(*d);
}

void DateEdit::setValue(double date) {
    // 0 clears the text, leaving only the mask's separators and placeholders.
    setText(date == 0 ? QString() : karve::FormatSettings::formatShortDate(date));
}

} // namespace karve::ui

#include "DateEdit.h"

#include "DateTimeValue.h"
#include "Exception.h"
#include "FormatSettings.h"

#include <QDate>

namespace karve::ui {

namespace {
// The short date pattern in Qt's notation (the module's pattern writes months as m).
QString qtPattern() {
    QString p = karve::FormatSettings::shortDateFormat();
    p.replace(QLatin1Char('m'), QLatin1Char('M'));
    return p;
}
} // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {}

double DateEdit::value() const {
    const QString t = text().trimmed();
    if (t.isEmpty())
        return 0;
    QDate d = QDate::fromString(t, qtPattern());
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    if (!d.isValid())
        throw karve::EConvertError(QStringLiteral("'%1' is not a valid date").arg(t));
    return karve::DateTimeValue::fromDate(d);
}

void DateEdit::setValue(double date) {
    setText(date == 0 ? QString() : karve::FormatSettings::formatShortDate(date));
}

} // namespace karve::ui

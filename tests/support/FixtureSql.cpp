/*
 * Turns each {yyyy-mm-dd} in fixture SQL into the number DateTimeValue::fromDate gives for that
 * date.
 */
#include "FixtureSql.h"

#include "DateTimeValue.h"

#include <QDate>
#include <QRegularExpression>

namespace karve::test {

double FixtureSql::day(const QString& iso) {
    return DateTimeValue::fromDate(QDate::fromString(iso, Qt::ISODate));
}

QString FixtureSql::withDates(QString sql) {
    static const QRegularExpression re(QStringLiteral("\\{(\\d{4}-\\d{2}-\\d{2})\\}"));
    QRegularExpressionMatch m;
    // Searches again from the start after each replacement and stops once no braced date remains.
    while ((m = re.match(sql)).hasMatch())
        sql.replace(m.capturedStart(), m.capturedLength(), QString::number(day(m.captured(1))));
    return sql;
}

} // namespace karve::test

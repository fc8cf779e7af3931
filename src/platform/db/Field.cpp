/*
 * Reads a query column on the query's current row and converts it. Each value is fetched from the
 * query by column index, and a null becomes empty text or zero. Dates are the host's date-time
 * doubles, formatted through FormatSettings. A local change goes back to the query's row buffer.
 */
#include "Field.h"

#include "DateTimeValue.h"
#include "DisplayFormat.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "Query.h"

#include <cmath>

namespace karve::db {

Field::Field(Query* query, int index, QString name, FieldType type, bool typeDeclared)
    : m_query(query), m_index(index), m_name(std::move(name)), m_type(type),
      m_typeDeclared(typeDeclared) {}

QVariant Field::value() const {
    return m_query->currentValue(m_index);
}

bool Field::isNull() const {
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString Field::asString() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return QString();
    // Date fields hold doubles, so they must be formatted as date-time before the double check
    // below would print them as plain numbers.
    if (isDate())
        return FormatSettings::formatDateTime(v.toDouble());
    if (v.typeId() == QMetaType::Double)
        return FormatSettings::floatToStr(v.toDouble());
    return v.toString();
}

double Field::asFloat() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return 0.0;
    // A text value is parsed through FormatSettings rather than through QVariant's own conversion.
    if (v.typeId() == QMetaType::QString)
        return FormatSettings::strToFloat(v.toString());
    return v.toDouble();
}

qint64 Field::asInteger() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return FormatSettings::strToInt(v.toString());
    // A double is rounded to the nearest integer, with halves away from zero: 2.5 gives 3 and -2.5
    // gives -3, where truncation would give 2 and -2.
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(std::llround(v.toDouble()));
    return v.toLongLong();
}

double Field::asDateTime() const {
    return asFloat();
}

QByteArray Field::asBytes() const {
    const QVariant v = value();
    return v.isNull() ? QByteArray() : v.toByteArray();
}

QString Field::displayTextOf(const QVariant& v, FieldType type, const QString& format) {
    if (!v.isValid() || v.isNull())
        return QString();
    if (type == FieldType::Date || type == FieldType::DateTime) {
        const double d = v.toDouble();
        if (!format.isEmpty())
            return FormatSettings::formatDateTimePattern(format, d);
        return FormatSettings::formatDateTime(d);
    }
    const int t = v.typeId();
    // A display format also applies to integers, through the float formatter; without a format,
    // integers fall through to plain toString.
    if (t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int) {
        if (!format.isEmpty())
            return DisplayFormat::formatFloat(format, v.toDouble());
        if (t == QMetaType::Double)
            return FormatSettings::floatToStr(v.toDouble());
    }
    return v.toString();
}

QString Field::displayText() const {
    return displayTextOf(value(), m_type, m_format);
}

void Field::setLocalValue(const QVariant& value) {
    m_query->setLocalValue(m_index, value);
}

} // namespace karve::db

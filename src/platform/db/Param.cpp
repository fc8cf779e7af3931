/*
 * Holds one statement parameter's value and type. Each setter records the type and marks the
 * parameter bound, and bindValue turns the value into what the driver receives. Dates are stored
 * as the host's date-time doubles, so a QDate or QDateTime is converted on the way in.
 */
#include "Param.h"

#include "DateTimeValue.h"
#include "FormatSettings.h"

#include <QDateTime>
#include <cmath>

namespace karve::db {

void Param::setAsFloat(double v) {
    m_type = FieldType::Float;
    m_value = v;
    m_bound = true;
}

void Param::setAsInteger(qint64 v) {
    m_type = FieldType::Integer;
    m_value = v;
    m_bound = true;
}

void Param::setAsString(const QString& v) {
    m_type = FieldType::String;
    m_value = v;
    m_bound = true;
}

void Param::setAsDate(double dateTime) {
    m_type = FieldType::Date;
    // trunc drops the fraction that holds the time of day: 45000.75 becomes 45000.
    m_value = std::trunc(dateTime);
    m_bound = true;
}

void Param::setAsDateTime(double dateTime) {
    m_type = FieldType::DateTime;
    m_value = dateTime;
    m_bound = true;
}

void Param::setValue(const QVariant& v) {
    m_bound = true;
    m_value = v;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::UInt:
        m_type = FieldType::Integer;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        m_type = FieldType::Float;
        break;
    case QMetaType::QDate:
        m_type = FieldType::Date;
        m_value = DateTimeValue::fromDate(v.toDate());
        break;
    case QMetaType::QDateTime:
        m_type = FieldType::DateTime;
        m_value = DateTimeValue::fromDateTime(v.toDateTime());
        break;
    case QMetaType::QString:
        m_type = FieldType::String;
        break;
    default:
        // An invalid variant keeps the previous type, so a null set through setValue stays typed;
        // any other unlisted variant type becomes Unknown.
        m_type = v.isValid() ? FieldType::Unknown : m_type;
    }
}

void Param::clear() {
    // The parameter stays marked bound, so a cleared parameter binds null instead of failing the
    // statement.
    m_value = QVariant();
    m_bound = true;
}

double Param::asFloat() const {
    return isNull() ? 0.0 : m_value.toDouble();
}
qint64 Param::asInteger() const {
    return isNull() ? 0 : m_value.toLongLong();
}
QString Param::asString() const {
    if (isNull())
        return QString();
    // Date parameters come back as formatted date-time text, not as the raw double.
    if (m_type == FieldType::Date || m_type == FieldType::DateTime)
        return FormatSettings::formatDateTime(m_value.toDouble());
    return m_value.toString();
}
double Param::asDateTime() const {
    return isNull() ? 0.0 : m_value.toDouble();
}

QVariant Param::bindValue() const {
    if (isNull())
        return QVariant();
    // The host's server reads an empty text as null.
    if (m_value.typeId() == QMetaType::QString && m_value.toString().isEmpty())
        return QVariant();
    return m_value;
}

} // namespace karve::db

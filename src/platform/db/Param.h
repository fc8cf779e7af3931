#pragma once

#include "FieldType.h"

#include <QString>
#include <QVariant>

namespace karve::db {

// A named statement parameter. Every occurrence of the name in the statement
// takes this one value. An unset parameter fails the statement instead of
// silently binding null.
class Param {
public:
    explicit Param(QString name = QString()) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    FieldType dataType() const { return m_type; }
    bool isBound() const { return m_bound; }
    bool isNull() const { return !m_value.isValid() || m_value.isNull(); }
    const QVariant& value() const { return m_value; }

    void setAsFloat(double v);
    void setAsInteger(qint64 v);
    void setAsString(const QString& v);
    void setAsDate(double dateTime);     // time of day dropped
    void setAsDateTime(double dateTime); // host's date-time value
    void setValue(const QVariant& v);    // type taken from the variant
    void clear();                        // bound, null

    double asFloat() const;
    qint64 asInteger() const;
    QString asString() const;
    double asDateTime() const;

    // The value handed to the driver (dates as date-time doubles, empty text as null).
    QVariant bindValue() const;

private:
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    QVariant m_value;
    bool m_bound = false;
};

} // namespace karve::db

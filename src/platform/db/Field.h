#pragma once

#include "FieldType.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace karve::db {

class Query;

// A column of an open query, read on the query's current row.
class Field {
public:
    Field(Query* query, int index, QString name, FieldType type, bool typeDeclared = true);

    int index() const { return m_index; }
    const QString& fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    // False for a column whose type the database does not declare (an
    // expression): its type was taken from its first value, and each value
    // may be of another kind.
    bool typeDeclared() const { return m_typeDeclared; }
    bool isDate() const { return m_type == FieldType::Date || m_type == FieldType::DateTime; }

    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString& label) { m_label = label; }
    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString& format) { m_format = format; }
    bool visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }

    QVariant value() const; // null as an invalid variant; dates as date-time doubles
    bool isNull() const;
    QString asString() const;
    double asFloat() const;    // 0 when null
    qint64 asInteger() const;  // 0 when null
    double asDateTime() const; // 0 when null
    QByteArray asBytes() const;
    // Text as a grid shows it: the display format applies to numbers and dates.
    QString displayText() const;
    static QString displayTextOf(const QVariant& v, FieldType type, const QString& format);

    // Changes the value of the current row locally; never written back.
    void setLocalValue(const QVariant& value);

private:
    Query* m_query;
    int m_index;
    QString m_name;
    FieldType m_type;
    bool m_typeDeclared;
    QString m_label;
    QString m_format;
    bool m_visible = true;
};

} // namespace karve::db

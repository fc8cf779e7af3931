#pragma once

#include <QString>
#include <QVariant>

namespace karve {

// The rows a report walks through. The engine knows nothing of databases: a
// caller adapts its query to this interface (or copies its rows into a
// MemoryPipeline).
//
// Values: null is QVariant(); numbers as double, integers or karve::Currency;
// dates as QDate or QDateTime (convert the host's date-time doubles with
// DateTimeValue::toDateTime when adapting a query); texts as QString.
class ReportPipeline {
public:
    virtual ~ReportPipeline();

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual bool isEmpty() const = 0;
    // The value of the current row; QVariant() past the end or for an unknown field.
    virtual QVariant fieldValue(const QString& name) const = 0;
    // A position to come back to; group footers use it to read the group's last row.
    virtual QVariant bookmark() const = 0;
    virtual void gotoBookmark(const QVariant& bookmark) = 0;

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

private:
    QString m_name;
};

} // namespace karve

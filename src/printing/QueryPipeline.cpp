/*
 * Adapts a query to the report engine's walk over rows. first opens a closed query; the other
 * calls treat a missing or closed query as being past the end; values leave as Qt types.
 */
#include "QueryPipeline.h"

#include "DateTimeValue.h"
#include "Exception.h"
#include "Query.h"

namespace karve::printing {

QueryPipeline::QueryPipeline(karve::db::Query* query) : m_query(query) {}

void QueryPipeline::first() {
    if (!m_query)
        throw karve::Exception(QStringLiteral("Pipeline '%1' has no data set").arg(name()));
    if (!m_query->active())
        m_query->open();
    m_query->first();
}

void QueryPipeline::next() {
    if (m_query && m_query->active())
        m_query->next();
}

bool QueryPipeline::eof() const {
    // A missing query, a closed query or a query past its last row all count as the end, so a walk
    // over a closed query stops at once.
    return !m_query || !m_query->active() || m_query->eof();
}

bool QueryPipeline::isEmpty() const {
    return !m_query || !m_query->active() || m_query->isEmpty();
}

QVariant QueryPipeline::fieldValue(const QString& name) const {
    if (eof())
        return {};
    const karve::db::Field* field = m_query->findField(name);
    if (!field || field->isNull())
        return {};
    switch (field->dataType()) {
    case karve::db::FieldType::Date: {
        // A server date may still carry a time of day; keep it when it does.
        const double v = field->asDateTime();
        // A value with no fractional part leaves as a date; any fraction makes it a date-time.
        // Example: 45000.0 gives a date, 45000.25 a date-time.
        if (v == static_cast<double>(static_cast<qint64>(v)))
            return karve::DateTimeValue::toDate(v);
        return karve::DateTimeValue::toDateTime(v);
    }
    case karve::db::FieldType::DateTime:
        return karve::DateTimeValue::toDateTime(field->asDateTime());
    default:
        return field->value();
    }
}

QVariant QueryPipeline::bookmark() const {
    if (!m_query)
        return {};
    return m_query->bookmark();
}

void QueryPipeline::gotoBookmark(const QVariant& bookmark) {
    // An invalid bookmark, as bookmark() returns when there is no query, is ignored; a valid one
    // is handed to the query as an int.
    if (m_query && bookmark.isValid())
        m_query->gotoBookmark(bookmark.toInt());
}

} // namespace karve::printing

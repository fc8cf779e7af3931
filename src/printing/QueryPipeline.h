#pragma once

#include "ReportPipeline.h"

#include <QPointer>

namespace karve::db {
class Query;
}

namespace karve::printing {

// The report engine's view of an open query: the report walks the query's own
// rows, so a report shows whatever the query holds when it is generated.
// Dates leave as QDate (date fields) or QDateTime (date-time fields), as the
// engine expects, instead of the host's date-time doubles.
class QueryPipeline : public karve::ReportPipeline {
public:
    explicit QueryPipeline(karve::db::Query* query = nullptr);

    karve::db::Query* query() const { return m_query; }
    void setQuery(karve::db::Query* query) { m_query = query; }

    // Opens a closed query first, as a report opens its data sets.
    void first() override;
    void next() override;
    bool eof() const override;
    bool isEmpty() const override;
    QVariant fieldValue(const QString& name) const override;
    QVariant bookmark() const override;
    void gotoBookmark(const QVariant& bookmark) override;

private:
    QPointer<karve::db::Query> m_query;
};

} // namespace karve::printing

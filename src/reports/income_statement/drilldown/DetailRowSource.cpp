#include "DetailRowSource.h"

#include "ConnectionInterrupt.h"
#include "Database.h"
#include "DateTimeValue.h"
#include "Query.h"
#include "ReadSnapshot.h"
#include "Session.h"

namespace karve::reports {

QString DetailColumn::caption(int language) const {
    const int l = language >= 1 && language <= 3 ? language - 1 : 0;
    return captions[static_cast<size_t>(l)];
}

DetailRowSource::DetailRowSource() = default;

DetailRowSource::~DetailRowSource() {
    // The query and the snapshot end before the connection they read on, and
    // an interrupt from another thread no longer reaches it.
    if (m_interrupt)
        m_interrupt->disarm();
    m_rows.reset();
    m_snapshot.reset();
    m_database.reset();
    m_session.reset();
}

double DetailRowSource::sum() const {
    return m_totals.value(m_amountColumn).toDouble();
}

void DetailRowSource::openRows() {
    if (m_rows)
        m_rows->close();
    else {
        m_rows = std::make_unique<db::Query>(nullptr, m_session.get());
        // Rows are read once, as asked, and none kept: any size streams.
        m_rows->setUniDirectional(true);
    }
    // By date and document, then every column: one order on both engines.
    QStringList keys{QStringLiteral("3 NULLS LAST"), QStringLiteral("6 NULLS LAST"),
                     QStringLiteral("7 NULLS LAST")};
    for (int c = 1; c <= m_columns.size(); ++c)
        keys << QStringLiteral("%1 NULLS LAST").arg(c);
    QString order = keys.join(QStringLiteral(", "));
    if (m_sortColumn >= 0)
        order = QStringLiteral("%1 %2 NULLS LAST, ")
                    .arg(m_sortColumn + 1)
                    .arg(m_sortOrder == Qt::DescendingOrder ? QStringLiteral("DESC")
                                                            : QStringLiteral("ASC")) +
                order;
    // The count and the sums ride on every row: one reading of the detail
    // gives the first rows and the foot line together (a second statement
    // for the sums would work the whole detail out again first).
    QStringList totals{QStringLiteral("COUNT(*) OVER () AS karve_linhas")};
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).summed)
            totals << QStringLiteral("SUM(%1) OVER () AS karve_soma_%2")
                          .arg(m_columns.at(c).name)
                          .arg(c);
    m_rows->setSqlText(QStringLiteral("SELECT detalhe.*, %1 FROM (%2) detalhe ORDER BY %3")
                           .arg(totals.join(QStringLiteral(", ")), m_sql, order));
    m_bind(*m_rows);
    m_rows->open();
    const int columns = static_cast<int>(m_columns.size());
    const bool any = !m_rows->eof();
    m_rowCount = any ? m_rows->field(columns)->value().toLongLong() : 0;
    m_totals.clear();
    int next = columns + 1;
    for (const DetailColumn& column : m_columns) {
        if (!column.summed) {
            m_totals << QVariant();
            continue;
        }
        const QVariant v = any ? m_rows->field(next++)->value() : QVariant();
        m_totals << QVariant(v.isNull() ? 0.0 : v.toDouble());
    }
}

QList<QVariantList> DetailRowSource::fetch(int maxRows) {
    QList<QVariantList> out;
    if (!m_rows || !m_rows->active())
        return out;
    const int columns = static_cast<int>(m_columns.size());
    while (static_cast<int>(out.size()) < maxRows && !m_rows->eof()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            QVariant v = m_rows->field(c)->value();
            if (m_columns.at(c).date && !v.isNull() && v.isValid())
                v = DateTimeValue::toDate(v.toDouble());
            row << v;
        }
        out << row;
        m_rows->next();
    }
    return out;
}

bool DetailRowSource::atEnd() const {
    return !m_rows || !m_rows->active() || m_rows->eof();
}

void DetailRowSource::sortBy(int column, Qt::SortOrder order) {
    m_sortColumn = column >= 0 && column < m_columns.size() ? column : -1;
    m_sortOrder = order;
    openRows();
}

} // namespace karve::reports

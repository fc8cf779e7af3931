/*
 * Walks a list of rows held in memory by one index. next() stops one past the last row, which is
 * the end state. fieldValue reads the current row: it tries the exact key first, then scans the
 * keys ignoring case.
 */
#include "MemoryPipeline.h"

namespace karve {

MemoryPipeline::MemoryPipeline(QList<QVariantMap> rows) : m_rows(std::move(rows)) {}

void MemoryPipeline::setRows(QList<QVariantMap> rows) {
    m_rows = std::move(rows);
    m_index = 0;
}

void MemoryPipeline::next() {
    // Without this check, repeated calls at the end would push the index past the row count.
    if (m_index < m_rows.size())
        ++m_index;
}

QVariant MemoryPipeline::fieldValue(const QString& name) const {
    if (m_index < 0 || m_index >= m_rows.size())
        return {};
    const QVariantMap& row = m_rows.at(m_index);
    auto it = row.constFind(name);
    if (it != row.constEnd())
        return *it;
    // The case-insensitive scan returns the first key that matches in the map's key order.
    for (auto i = row.constBegin(); i != row.constEnd(); ++i) {
        if (i.key().compare(name, Qt::CaseInsensitive) == 0)
            return i.value();
    }
    return {};
}

void MemoryPipeline::gotoBookmark(const QVariant& bookmark) {
    // A bookmark is a row index. For example, a stored 7 on a 5-row list is bounded to 5, which is
    // the end state.
    m_index = qBound<qsizetype>(0, bookmark.toLongLong(), m_rows.size());
}

} // namespace karve

/*
 * Declares the in-memory row pipeline. Its index runs from 0 to the row count, and equals the row
 * count at end. first() and setRows rewind the index to 0. appendRow leaves the index where it is.
 */
#pragma once

#include "ReportPipeline.h"

#include <QList>
#include <QVariantMap>

namespace karve {

// Rows held in memory. Field names are matched exactly first, then ignoring case.
class MemoryPipeline : public ReportPipeline {
public:
    MemoryPipeline() = default;
    explicit MemoryPipeline(QList<QVariantMap> rows);

    void setRows(QList<QVariantMap> rows);
    void appendRow(const QVariantMap& row) { m_rows.append(row); }
    const QList<QVariantMap>& rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int currentIndex() const { return m_index; }

    void first() override { m_index = 0; }
    void next() override;
    // End means the index equals the row count, so an empty list is at end from the start.
    bool eof() const override { return m_index >= m_rows.size(); }
    bool isEmpty() const override { return m_rows.isEmpty(); }
    QVariant fieldValue(const QString& name) const override;
    QVariant bookmark() const override { return m_index; }
    void gotoBookmark(const QVariant& bookmark) override;

private:
    QList<QVariantMap> m_rows;
    // Appending a row while at end makes that new row current, and eof() is then false again.
    qsizetype m_index = 0;
};

} // namespace karve

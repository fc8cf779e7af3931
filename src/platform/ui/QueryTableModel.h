#pragma once

#include "Query.h"
#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <functional>

namespace karve::ui {

// A live view of an open query for a grid: one column per field, rows read from
// the query as the grid reaches them, nothing copied. Optionally one column is
// a check box bound to a field (ticks are local edits of the result set), and a
// colour function decides each cell's colours.
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Sets text and background of a cell; "current" is the grid's current row.
    using CellColors =
        std::function<void(int row, int column, bool current, QColor* text, QColor* background)>;

    explicit QueryTableModel(karve::db::Query* query, QObject* parent = nullptr);

    karve::db::Query* query() const { return m_query; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The field shown as a check box ("1" ticked, "0" not); -1 for none.
    void setCheckField(int field) { m_checkField = field; }
    int checkField() const { return m_checkField; }
    void setCellColors(CellColors colors) { m_colors = std::move(colors); }
    void setCurrentRow(int row);
    // Takes in rows the query has read since the last look.
    void syncRowCount();

private:
    void reset();

    QPointer<karve::db::Query> m_query;
    int m_rows = 0;
    int m_columns = 0;
    int m_checkField = -1;
    int m_currentRow = -1;
    CellColors m_colors;
};

} // namespace karve::ui

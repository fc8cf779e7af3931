#pragma once

#include "Query.h"
#include "QueryTableModel.h"

#include <QList>
#include <QPointer>
#include <QTableView>
#include <functional>

namespace karve::ui {

// A read-only grid over a query: the grid's current row is the query's current
// row, titles are bold and clickable, fields made invisible are hidden, and in
// multi-select mode the selected rows are kept as bookmarks (row numbers).
class DataGrid : public QTableView {
    Q_OBJECT
public:
    using TitleClick = std::function<void(DataGrid* grid, int field)>;

    explicit DataGrid(QWidget* parent = nullptr);

    void setQuery(karve::db::Query* query);
    karve::db::Query* query() const { return m_query; }
    QueryTableModel* queryModel() const { return m_model; }

    // Runs, guarded, when a column title is clicked; the field index is given.
    TitleClick onTitleClick;
    // Does what a click on the column's title does.
    void clickTitle(int field);
    // Applies the fields' visibility to the columns.
    void refreshColumns();
    // Sizes the visible columns to their contents within the visible width
    // (the widest give way first); the last one takes what is left over.
    void fitColumns();

    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multi; }
    // Selected rows, in result order.
    QList<int> selectedBookmarks() const;
    void setRowSelected(int bookmark, bool selected);
    int selectedCount() const { return selectedBookmarks().size(); }

    // The grid's selected column (field index), -1 when none.
    int selectedColumn() const;
    void setSelectedColumn(int field);
    // Visible field indexes in display order.
    QList<int> visibleColumns() const;
    // Moves the selection to the next visible column, from the last back to
    // the first; false when no column is visible.
    bool selectNextColumn();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void followQuery(int row);

    QPointer<karve::db::Query> m_query;
    QueryTableModel* m_model = nullptr;
    bool m_multi = false;
    bool m_syncing = false;
    int m_column = -1;
};

} // namespace karve::ui

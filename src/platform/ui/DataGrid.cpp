/*
 * Shows a query through a QueryTableModel and keeps the grid's current row and the query's current
 * record in step both ways. Query moves call followQuery, which sets the grid's current index;
 * user moves call gotoBookmark. The m_syncing flag stops each side from echoing the other's change
 * back. Columns are hidden to follow the fields' visibility and are fitted to their contents when
 * the query opens and when the grid is shown. Selected rows are reported as bookmarks, which are
 * model row numbers.
 */
#include "DataGrid.h"

#include "ControlEvents.h"
#include "ModuleApplication.h"
#include "Query.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QSet>
#include <algorithm>

namespace karve::ui {

// Read-only, whole-row single selection, and Tab leaves the grid instead of moving between cells;
// rows are the font height plus 6 pixels tall.
DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    QFont bold = horizontalHeader()->font();
    bold.setBold(true);
    horizontalHeader()->setFont(bold);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::clickTitle);
}

void DataGrid::clickTitle(int field) {
    if (!onTitleClick)
        return;
    // Copied so that the handler may rebind onTitleClick while it runs.
    const TitleClick copy = onTitleClick;
    ModuleApplication::instance().guard(this, [&] { copy(this, field); });
}

void DataGrid::setQuery(karve::db::Query* query) {
    // The old model goes first; setModel then installs a new selection model, which is why
    // currentChanged is connected only after it.
    delete m_model;
    m_query = query;
    m_model = new QueryTableModel(query, this);
    setModel(m_model);
    connect(query, &karve::db::Query::opened, this, [this] {
        refreshColumns();
        // The query's record number less one is taken as the grid row.
        followQuery(m_query->recNo() - 1);
        fitColumns();
    });
    connect(query, &karve::db::Query::rowChanged, this, &DataGrid::followQuery);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                // The column is remembered even during syncing, so that followQuery can restore it
                // on the next row.
                if (current.isValid())
                    m_column = current.column();
                // Changes made by followQuery or setSelectedColumn come with m_syncing set and
                // must not move the query back.
                if (m_syncing || !current.isValid() || !m_query || !m_query->active())
                    return;
                m_syncing = true;
                // The guard keeps a failing move away from Qt, and m_syncing is reset after it
                // either way.
                ModuleApplication::instance().guard(this,
                                                    [&] { m_query->gotoBookmark(current.row()); });
                m_syncing = false;
                m_model->setCurrentRow(current.row());
            });
    refreshColumns();
}

void DataGrid::followQuery(int row) {
    if (m_syncing || !m_model)
        return;
    // Rows may be fetched lazily, so the row count is synced first to make the target row exist in
    // the model.
    m_model->syncRowCount();
    m_model->setCurrentRow(row);
    m_syncing = true;
    // A row of -1 or one past the end clears the current index and leaves the selection as it is.
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        int column = m_column;
        const QList<int> visible = visibleColumns();
        // The user's column is kept if it is still visible; otherwise the first visible column is
        // used, or 0 when none is.
        if (!visible.contains(column))
            column = visible.isEmpty() ? 0 : visible.first();
        const QModelIndex idx = m_model->index(row, column);
        // In multi-select mode moving the current row leaves the user's selection untouched.
        selectionModel()->setCurrentIndex(idx, m_multi ? QItemSelectionModel::NoUpdate
                                                       : QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
        scrollTo(idx);
    }
    m_syncing = false;
}

void DataGrid::refreshColumns() {
    if (!m_query || !m_query->active())
        return;
    for (int i = 0; i < m_query->fieldCount(); ++i)
        setColumnHidden(i, !m_query->field(i)->visible());
}

void DataGrid::fitColumns() {
    if (!m_model)
        return;
    const QList<int> columns = visibleColumns();
    const qsizetype n = columns.size();
    if (n == 0)
        return;
    QList<int> widths;
    for (int c : columns)
        widths << std::max(sizeHintForColumn(c), horizontalHeader()->sectionSizeHint(c));
    const int available = viewport()->width();
    int total = 0;
    for (int w : widths)
        total += w;
    // Widths shrink only when the grid is visible and the content is too wide; otherwise each
    // column gets its content width. Example: 300 px available and widths 50, 200 and 150: the
    // even share of 100 keeps 50; the share of what is left is 250 / 2 = 125, which keeps no more;
    // so the widths become 50, 125 and 125.
    if (isVisible() && total > available) {
        // Columns narrower than an even share keep their width; the others
        // share what is left.
        QList<bool> kept(n, false);
        int remaining = available;
        qsizetype open = n;
        for (bool changed = true; changed && open > 0;) {
            changed = false;
            const int share = remaining / static_cast<int>(open);
            for (qsizetype i = 0; i < n; ++i) {
                if (!kept[i] && widths[i] <= share) {
                    kept[i] = true;
                    remaining -= widths[i];
                    --open;
                    changed = true;
                }
            }
        }
        const int share = open > 0 ? remaining / static_cast<int>(open) : 0;
        for (qsizetype i = 0; i < n; ++i)
            if (!kept[i])
                widths[i] = std::max(share, horizontalHeader()->minimumSectionSize());
    }
    for (qsizetype i = 0; i < n; ++i)
        setColumnWidth(columns[i], widths[i]);
}

void DataGrid::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    // The visible width is known only now.
    fitColumns();
}

void DataGrid::setMultiSelect(bool on) {
    m_multi = on;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                        : QAbstractItemView::SingleSelection);
}

// A row in several selection ranges is counted once; the result is ascending.
QList<int> DataGrid::selectedBookmarks() const {
    QSet<int> rows;
    if (selectionModel()) {
        for (const QItemSelectionRange& range : selectionModel()->selection())
            for (int r = range.top(); r <= range.bottom(); ++r)
                rows.insert(r);
    }
    QList<int> sorted(rows.begin(), rows.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void DataGrid::setRowSelected(int bookmark, bool selected) {
    if (!m_model)
        return;
    // A bookmark is a row of the query, whether or not the grid has read it yet.
    if (m_query && m_query->active() && bookmark >= m_model->rowCount())
        ModuleApplication::instance().guard(m_query, [&] { m_query->fetchTo(bookmark); });
    // Synced after a possible fetch, so the row count includes rows just read.
    m_model->syncRowCount();
    // Bookmarks that are still out of range, and models without columns, are ignored.
    if (bookmark < 0 || bookmark >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    const QItemSelection range(m_model->index(bookmark, 0),
                               m_model->index(bookmark, m_model->columnCount() - 1));
    selectionModel()->select(range, selected ? QItemSelectionModel::Select
                                             : QItemSelectionModel::Deselect);
}

QList<int> DataGrid::visibleColumns() const {
    QList<int> result;
    if (!m_model)
        return result;
    // Visual positions are walked, so the result follows the display order after the user has
    // moved columns.
    for (int visual = 0; visual < horizontalHeader()->count(); ++visual) {
        const int logical = horizontalHeader()->logicalIndex(visual);
        if (!isColumnHidden(logical))
            result.append(logical);
    }
    return result;
}

bool DataGrid::selectNextColumn() {
    const QList<int> columns = visibleColumns();
    if (columns.isEmpty())
        return false;
    // selectedColumn returns a visible column whenever any is visible. Example: columns 0, 2, 5
    // with 5 selected give (2 + 1) % 3 = 0, so selection goes back to column 0.
    const int at = static_cast<int>(columns.indexOf(selectedColumn()));
    setSelectedColumn(columns.at((at + 1) % columns.size()));
    return true;
}

int DataGrid::selectedColumn() const {
    const QList<int> visible = visibleColumns();
    if (visible.contains(m_column))
        return m_column;
    return visible.isEmpty() ? -1 : visible.first();
}

// The current cell moves under m_syncing, so the query is not repositioned; with no current row
// only the column is stored.
void DataGrid::setSelectedColumn(int field) {
    m_column = field;
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && m_model) {
        m_syncing = true;
        selectionModel()->setCurrentIndex(m_model->index(cur.row(), field),
                                          QItemSelectionModel::NoUpdate);
        m_syncing = false;
    }
}

// The base double-click behaviour runs first; the control's onDblClick then runs under the guard.
void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    if (ControlEvents* events = ControlEvents::find(this); events && events->onDblClick) {
        const ControlEvents::NotifyEvent copy = events->onDblClick;
        ModuleApplication::instance().guard(this, [&] { copy(this); });
    }
}

} // namespace karve::ui

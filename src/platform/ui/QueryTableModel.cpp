/*
 * Presents an open query as a flat table without copying it: data reads each cell with valueAt,
 * and m_rows grows only as the query fetches further rows. reset follows the query opening or
 * closing, syncRowCount appends newly fetched rows, and fetchMore steps the query a page further
 * when the view asks. Query access runs under ModuleApplication::guard, so a failing read reaches
 * the exception hook rather than the view.
 */
#include "QueryTableModel.h"

#include "ModuleApplication.h"
#include "Query.h"

#include <QFont>

namespace karve::ui {

namespace {
// Rows read per fetchMore call, at most.
constexpr int kFetchPage = 256;
}

QueryTableModel::QueryTableModel(karve::db::Query* query, QObject* parent)
    : QAbstractTableModel(parent), m_query(query) {
    connect(query, &karve::db::Query::opened, this, &QueryTableModel::reset);
    connect(query, &karve::db::Query::closed, this, &QueryTableModel::reset);
    connect(query, &karve::db::Query::rowChanged, this, [this] { syncRowCount(); });
    connect(query, &karve::db::Query::localValueChanged, this, [this](int row, int column) {
        // Edits past the known rows or columns are dropped; a valid one repaints the whole row.
        if (row < m_rows && column < m_columns)
            Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
    });
    reset();
}

void QueryTableModel::reset() {
    beginResetModel();
    m_columns = m_query && m_query->active() ? m_query->fieldCount() : 0;
    // An empty query gives 0 rows without asking fetchedRows.
    m_rows = m_query && m_query->active() && !m_query->isEmpty() ? m_query->fetchedRows() : 0;
    m_currentRow = -1;
    endResetModel();
}

void QueryTableModel::syncRowCount() {
    if (!m_query || !m_query->active())
        return;
    const int fetched = m_query->isEmpty() ? 0 : m_query->fetchedRows();
    // Rows are only added here; a smaller count leaves m_rows as it is until the next reset.
    if (fetched > m_rows) {
        beginInsertRows({}, m_rows, fetched - 1);
        m_rows = fetched;
        endInsertRows();
    }
}

int QueryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int QueryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

bool QueryTableModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_query && m_query->active() && !m_query->isEmpty() &&
           !m_query->allFetched();
}

void QueryTableModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    // Each pass asks for the row just past the fetched ones, so one call reads up to 256 rows; a
    // failure ends the page, and the rows read until then still reach syncRowCount.
    ModuleApplication::instance().guard(m_query, [&] {
        // Row by row: the query counts its rows only as it steps onto them.
        for (int i = 0; i < kFetchPage && !m_query->allFetched(); ++i)
            m_query->fetchTo(m_query->fetchedRows());
    });
    syncRowCount();
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_query || !m_query->active() || index.row() >= m_rows)
        return {};
    const int row = index.row();
    const int column = index.column();
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::CheckStateRole) {
        QVariant value;
        // A failed read leaves value invalid, which the check column shows as unticked.
        ModuleApplication::instance().guard(m_query, [&] {
            value = const_cast<karve::db::Query*>(m_query.data())->valueAt(row, column);
        });
        if (column == m_checkField) {
            // Only text that is "1" after trimming ticks: " 1" and 1 tick, "0", "true" and null do
            // not; display and edit then give "1" or "0".
            const bool ticked = value.isValid() && value.toString().trimmed() == QLatin1String("1");
            if (role == Qt::CheckStateRole)
                return ticked ? Qt::Checked : Qt::Unchecked;
            return ticked ? QStringLiteral("1") : QStringLiteral("0");
        }
        if (role == Qt::CheckStateRole)
            return {};
        if (role == Qt::EditRole)
            return value;
        karve::db::Field* f = m_query->field(column);
        return karve::db::Field::displayTextOf(value, f->dataType(), f->displayFormat());
    }
    // The colour function is called once per role, so twice per painted cell; an invalid colour
    // leaves the view's default.
    if ((role == Qt::ForegroundRole || role == Qt::BackgroundRole) && m_colors) {
        QColor text;
        QColor background;
        m_colors(row, column, row == m_currentRow, &text, &background);
        const QColor& c = role == Qt::ForegroundRole ? text : background;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    if (role == Qt::TextAlignmentRole && column == m_checkField)
        return Qt::AlignCenter;
    return {};
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections outside the query's fields use the base class's numbering.
    if (orientation != Qt::Horizontal || !m_query || !m_query->active() || section >= m_columns)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_query->field(section)->displayLabel();
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == m_checkField)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool QueryTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != m_checkField || role != Qt::CheckStateRole ||
        !m_query || !m_query->active())
        return false;
    // Only check-state edits on the check column are accepted; the field is written as 1 or 0 in
    // the result set, and false comes back when the write threw.
    const bool ticked = value.toInt() == Qt::Checked;
    return ModuleApplication::instance().guard(
        m_query, [&] { m_query->setLocalValueAt(index.row(), m_checkField, ticked ? 1 : 0); });
}

void QueryTableModel::setCurrentRow(int row) {
    if (row == m_currentRow)
        return;
    const int old = m_currentRow;
    m_currentRow = row;
    // Without a colour function the current row changes nothing visible, so no repaint is sent.
    if (!m_colors || m_columns == 0)
        return;
    // Repaints both the row left and the row entered, each only when inside the known rows.
    if (old >= 0 && old < m_rows)
        Q_EMIT dataChanged(index(old, 0), index(old, m_columns - 1));
    if (row >= 0 && row < m_rows)
        Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
}

} // namespace karve::ui

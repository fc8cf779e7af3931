/*
 * Presents a DetailReader's rows as a Qt table model for the detail grid and for exports. Rows are
 * stored column by column: text columns as shared strings, every other kind as doubles with NaN
 * for empty. m_order maps each shown row to its stored row, so sorting never moves data. The
 * reader's signals drive the state: opened sets the columns, rowsRead appends rows and may ask for
 * the next batch, and failed and cancelled stop reading. An in-place reader answers before each
 * request returns, so readMore reads at once; with a background reader rows come later and
 * readMore gives 0.
 */
#include "DetailTableModel.h"

#include "DateTimeValue.h"
#include "DetailReader.h"
#include "DisplayFormat.h"
#include "FormatSettings.h"
#include "ModuleApplication.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace karve::printing {

namespace {

// NaN marks an empty cell in non-text columns; sorting and display test for it with isnan.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// A QDate or QDateTime in a Date column becomes the host's date-time number. Any other value must
// convert to double, else the cell is empty; e.g. text in a Number column.
double numberOf(const QVariant& v, DetailColumn::Kind kind) {
    if (!v.isValid() || v.isNull())
        return kNone;
    if (kind == DetailColumn::Kind::Date) {
        if (v.typeId() == QMetaType::QDate)
            return DateTimeValue::fromDate(v.toDate());
        if (v.typeId() == QMetaType::QDateTime)
            return DateTimeValue::fromDateTime(v.toDateTime());
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : kNone;
}

// e.g. 2 decimals gives "#,0.00", while 0 or fewer gives "#,0".
QString numberFormat(int decimals) {
    return decimals > 0 ? QStringLiteral("#,0.") + QString(decimals, QLatin1Char('0'))
                        : QStringLiteral("#,0");
}

} // namespace

// The in-place reader answers during start() in the delegated constructor, so a failure to open is
// already in m_error and leaves as that exception.
DetailTableModel::DetailTableModel(std::unique_ptr<DetailSource> source, QObject* parent)
    : DetailTableModel(DetailReader::inPlace(std::move(source)), parent) {
    if (m_error)
        std::rethrow_exception(m_error);
}

DetailTableModel::DetailTableModel(std::unique_ptr<DetailReader> reader, QObject* parent)
    : QAbstractTableModel(parent), m_reader(std::move(reader)) {
    connect(m_reader.get(), &DetailReader::opened, this, &DetailTableModel::onOpened);
    connect(m_reader.get(), &DetailReader::rowsRead, this, &DetailTableModel::onRows);
    connect(m_reader.get(), &DetailReader::failed, this, &DetailTableModel::onFailed);
    connect(m_reader.get(), &DetailReader::cancelled, this, [this] {
        m_readingAll = false;
        m_pendingSort = -2;
        m_failed = true;
        Q_EMIT cancelled();
    });
    m_reader->start(kBatch);
}

bool DetailTableModel::reading() const {
    return m_reader->busy();
}

void DetailTableModel::onOpened(const QStringList& header, const QList<DetailColumn>& columns,
                                int sumColumn, double sum) {
    // A reset, since the column set changes; m_data gets one empty Column per column.
    beginResetModel();
    m_header = header;
    m_columns = columns;
    m_sumColumn = sumColumn;
    m_sum = sum;
    m_data.assign(static_cast<size_t>(m_columns.size()), Column());
    m_opened = true;
    endResetModel();
    Q_EMIT opened();
}

// m_atEnd is set before anything else, so canFetchMore and readAll already see the end when
// rowsArrived is emitted.
void DetailTableModel::onRows(const QList<QVariantList>& rows, bool atEnd) {
    m_atEnd = atEnd;
    if (!rows.isEmpty()) {
        const int count = static_cast<int>(rows.size());
        beginInsertRows(QModelIndex(), m_rows, m_rows + count - 1);
        append(rows);
        m_rows += count;
        endInsertRows();
    }
    Q_EMIT rowsArrived(static_cast<int>(rows.size()));
    // While reading all, each answer asks for the next kExportBatch until the end. Then a sort put
    // off by sort() runs (-2 means none), and allRead follows.
    if (m_readingAll) {
        if (!m_atEnd) {
            m_reader->read(kExportBatch);
            return;
        }
        m_readingAll = false;
        if (m_pendingSort != -2) {
            const int column = m_pendingSort;
            m_pendingSort = -2;
            order(column, m_pendingOrder);
        }
        Q_EMIT allRead();
        return;
    }
    // A fetchMore made while a background read was in flight set m_wantMore; it is served once,
    // here.
    if (m_wantMore && !m_atEnd && !m_reader->busy()) {
        m_wantMore = false;
        m_reader->read(kBatch);
    }
}

// m_failed is not set here, but m_error alone stops canFetchMore, readAll and readMore.
void DetailTableModel::onFailed() {
    m_error = m_reader->error();
    m_readingAll = false;
    m_pendingSort = -2;
    Q_EMIT readingFailed();
}

// Already at the end: allRead at once. After a failure or a cancel nothing is asked, and allRead
// never comes. A read already in flight is not doubled; its answer continues the loop in onRows.
void DetailTableModel::readAll() {
    if (m_atEnd || m_failed || m_error) {
        if (m_atEnd)
            Q_EMIT allRead();
        return;
    }
    m_readingAll = true;
    if (!m_reader->busy())
        m_reader->read(kExportBatch);
}

// A batch already in flight still arrives and is appended, but no further one is asked for, and a
// deferred sort is dropped.
void DetailTableModel::stopReadingAll() {
    m_readingAll = false;
    m_pendingSort = -2;
}

DetailTableModel::~DetailTableModel() = default;

bool DetailTableModel::isText(int column) const {
    return m_columns.at(column).kind == DetailColumn::Kind::Text;
}

int DetailTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int DetailTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

// Equal texts share the one QString kept in m_strings, so a column that repeats a few values holds
// each only once.
const QString& DetailTableModel::shared(const QString& text) {
    auto it = m_strings.constFind(text);
    if (it == m_strings.constEnd())
        it = m_strings.insert(text);
    return *it;
}

// A short row reads its missing values as null through QVariantList::value.
void DetailTableModel::append(const QList<QVariantList>& rows) {
    for (const QVariantList& row : rows) {
        for (int c = 0; c < m_columns.size(); ++c) {
            const QVariant v = row.value(c);
            Column& column = m_data[static_cast<size_t>(c)];
            if (isText(c))
                column.texts.push_back(v.isNull() || !v.isValid() ? QString()
                                                                  : shared(v.toString()));
            else
                column.numbers.push_back(numberOf(v, m_columns.at(c).kind));
        }
        // Each new row is shown last, at its stored index, whatever order is in force.
        m_order.push_back(static_cast<int>(m_order.size()));
    }
}

// Returns how many rows were added; 0 at the end or with a background reader, whose answer cannot
// come before this returns. A failure raised during the read is rethrown.
int DetailTableModel::readMore(int maxRows) {
    if (m_atEnd)
        return 0;
    // After a failure the source is not asked again: the failure stands.
    if (m_error)
        std::rethrow_exception(m_error);
    if (m_reader->inBackgroundThread())
        return 0;
    const int before = m_rows;
    m_reader->read(maxRows);
    if (m_error)
        std::rethrow_exception(m_error);
    return m_rows - before;
}

bool DetailTableModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_opened && !m_failed && !m_error && !m_atEnd;
}

// For an in-place reader, guard reports a read that failed; m_failed then keeps the grid from
// asking again.
void DetailTableModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    if (m_reader->inBackgroundThread()) {
        // The rows come later; a request made meanwhile waits for them.
        if (m_reader->busy())
            m_wantMore = true;
        else
            m_reader->read(kBatch);
        return;
    }
    if (!ui::ModuleApplication::instance().guard(this, [this] { readMore(kBatch); }))
        m_failed = true;
}

// Visits rows in shown order and reads more each time the index reaches m_rows; the first read
// that adds nothing ends the visit. With a background reader this means only the rows already
// held.
void DetailTableModel::visitAll(const std::function<void(int row)>& visit) {
    for (int row = 0;; ++row) {
        // After the grid's reading failed the source is asked again: a failure
        // now stops the export instead of leaving rows out.
        if (row == m_rows && readMore(kExportBatch) == 0)
            return;
        visit(row);
    }
}

// every is true only for a real column; column -1 restores the source's order without reading. A
// background reader cannot read here, so the sort waits for readAll and runs in onRows. In place,
// all rows are read first so the whole list is ordered.
void DetailTableModel::sort(int column, Qt::SortOrder order) {
    const bool every = column >= 0 && column < m_columns.size();
    if (every && !m_atEnd && m_reader->inBackgroundThread()) {
        // Ordered when the last rows have come, off this thread's reading.
        m_pendingSort = column;
        m_pendingOrder = order;
        readAll();
        return;
    }
    ui::ModuleApplication::instance().guard(this, [&] {
        if (every)
            while (!m_failed && readMore(kExportBatch) > 0) {
            }
        this->order(column, order);
    });
}

void DetailTableModel::order(int column, Qt::SortOrder order) {
    beginResetModel();
    // m_order starts again in source order, so an out-of-range column, e.g. -1, shows the rows as
    // read.
    std::iota(m_order.begin(), m_order.end(), 0);
    if (column >= 0 && column < m_columns.size()) {
        const Column& data = m_data[static_cast<size_t>(column)];
        // Empty cells first when ascending; equal values keep the source's order.
        auto less = [&](int a, int b) {
            if (isText(column)) {
                const QString& x = data.texts[static_cast<size_t>(a)];
                const QString& y = data.texts[static_cast<size_t>(b)];
                if (x.isNull() || y.isNull())
                    return x.isNull() && !y.isNull();
                return x.compare(y, Qt::CaseInsensitive) < 0;
            }
            const double x = data.numbers[static_cast<size_t>(a)];
            const double y = data.numbers[static_cast<size_t>(b)];
            if (std::isnan(x) || std::isnan(y))
                return std::isnan(x) && !std::isnan(y);
            return x < y;
        };
        // Descending swaps the arguments of less, so empty cells come last; stable_sort still
        // keeps equal values in the source's order.
        if (order == Qt::AscendingOrder)
            std::stable_sort(m_order.begin(), m_order.end(), less);
        else
            std::stable_sort(m_order.begin(), m_order.end(),
                             [&](int a, int b) { return less(b, a); });
    }
    endResetModel();
    Q_EMIT sorted();
}

// The shown row goes through m_order to the stored row. Integers are rounded, e.g. 2.6 gives 3.
// Dates become QDate again, and an empty non-text cell gives a null QVariant.
QVariant DetailTableModel::value(int row, int column) const {
    const size_t kept = static_cast<size_t>(m_order.at(static_cast<size_t>(row)));
    const Column& data = m_data.at(static_cast<size_t>(column));
    if (isText(column)) {
        const QString& t = data.texts[kept];
        return t.isNull() ? QVariant() : QVariant(t);
    }
    const double d = data.numbers[kept];
    if (std::isnan(d))
        return QVariant();
    switch (m_columns.at(column).kind) {
    case DetailColumn::Kind::Integer:
        return QVariant(static_cast<qint64>(std::llround(d)));
    case DetailColumn::Kind::Date:
        return QVariant(DateTimeValue::toDate(d));
    default:
        return QVariant(d);
    }
}

QVariantList DetailTableModel::rowValues(int row) const {
    QVariantList out;
    for (int c = 0; c < m_columns.size(); ++c)
        out << value(row, c);
    return out;
}

// Integers are rounded as in value(), dates use the short date setting, and numbers use the
// column's decimals through numberFormat.
QString DetailTableModel::format(int column, double value) const {
    switch (m_columns.at(column).kind) {
    case DetailColumn::Kind::Integer:
        return QString::number(static_cast<qint64>(std::llround(value)));
    case DetailColumn::Kind::Date:
        return FormatSettings::formatShortDate(value);
    default:
        return DisplayFormat::formatFloat(numberFormat(m_columns.at(column).decimals), value);
    }
}

QString DetailTableModel::text(int row, int column) const {
    const size_t kept = static_cast<size_t>(m_order.at(static_cast<size_t>(row)));
    const Column& data = m_data.at(static_cast<size_t>(column));
    if (isText(column))
        return data.texts[kept];
    const double d = data.numbers[kept];
    return std::isnan(d) ? QString() : format(column, d);
}

// Empty when there is no sum column, or when it is out of range or a text column.
QString DetailTableModel::sumText() const {
    if (m_sumColumn < 0 || m_sumColumn >= m_columns.size() || isText(m_sumColumn))
        return QString();
    return format(m_sumColumn, m_sum);
}

// Display shows the formatted text and Edit the typed value. Text columns are aligned left and all
// others right.
QVariant DetailTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::EditRole:
        return value(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return isText(index.column()) ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                      : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant DetailTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns.at(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace karve::printing

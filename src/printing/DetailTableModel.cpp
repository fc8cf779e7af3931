#include "DetailTableModel.h"

#include "DateTimeValue.h"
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

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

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

QString numberFormat(int decimals) {
    return decimals > 0 ? QStringLiteral("#,0.") + QString(decimals, QLatin1Char('0'))
                        : QStringLiteral("#,0");
}

} // namespace

DetailTableModel::DetailTableModel(std::unique_ptr<DetailSource> source, QObject* parent)
    : QAbstractTableModel(parent), m_source(std::move(source)), m_columns(m_source->columns()),
      m_data(static_cast<size_t>(m_columns.size())) {
    readMore(kBatch);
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

const QString& DetailTableModel::shared(const QString& text) {
    auto it = m_strings.constFind(text);
    if (it == m_strings.constEnd())
        it = m_strings.insert(text);
    return *it;
}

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
        m_order.push_back(static_cast<int>(m_order.size()));
    }
}

int DetailTableModel::readMore(int maxRows) {
    if (m_source->atEnd())
        return 0;
    const QList<QVariantList> rows = m_source->fetch(maxRows);
    if (rows.isEmpty())
        return 0;
    const int count = static_cast<int>(rows.size());
    beginInsertRows(QModelIndex(), m_rows, m_rows + count - 1);
    append(rows);
    m_rows += count;
    endInsertRows();
    return count;
}

bool DetailTableModel::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid() || m_failed)
        return false;
    try {
        return !m_source->atEnd();
    } catch (...) {
        return false;
    }
}

void DetailTableModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || m_failed)
        return;
    if (!ui::ModuleApplication::instance().guard(this, [this] { readMore(kBatch); }))
        m_failed = true;
}

void DetailTableModel::visitAll(const std::function<void(int row)>& visit) {
    for (int row = 0;; ++row) {
        // After the grid's reading failed the source is asked again: a failure
        // now stops the export instead of leaving rows out.
        if (row == m_rows && readMore(kExportBatch) == 0)
            return;
        visit(row);
    }
}

void DetailTableModel::sort(int column, Qt::SortOrder order) {
    ui::ModuleApplication::instance().guard(this, [&] {
        if (column >= 0)
            while (!m_failed && readMore(kExportBatch) > 0) {
            }
        beginResetModel();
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
            if (order == Qt::AscendingOrder)
                std::stable_sort(m_order.begin(), m_order.end(), less);
            else
                std::stable_sort(m_order.begin(), m_order.end(),
                                 [&](int a, int b) { return less(b, a); });
        }
        endResetModel();
    });
}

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

QString DetailTableModel::sumText() const {
    const int column = m_source->sumColumn();
    if (column < 0 || column >= m_columns.size() || isText(column))
        return QString();
    return format(column, m_source->sum());
}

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

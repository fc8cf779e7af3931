#pragma once

#include "DetailSource.h"

#include <QAbstractTableModel>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

namespace karve::printing {

// The rows of a DetailSource for a grid, read as the grid scrolls
// (canFetchMore/fetchMore) and kept by column: numbers and dates as doubles,
// texts shared when they repeat (a client's name on every row of its
// documents), so a detail of a hundred thousand rows stays small. Sorting
// reads every row first, then orders them without moving them.
class DetailTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows read per step as the grid scrolls, and per step of an export.
    static constexpr int kBatch = 200;
    static constexpr int kExportBatch = 2000;

    // Reads the first rows at once; a failure of the source leaves here.
    explicit DetailTableModel(std::unique_ptr<DetailSource> source, QObject* parent = nullptr);
    ~DetailTableModel() override;

    DetailSource& source() const { return *m_source; }
    const QList<DetailColumn>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the value as the grid shows it; edit: the value as kept.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // From the grid (Qt's loop): a failing source is reported through the
    // module's exception hook and read no further.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Reads every row first (the grid's header click). Column -1: the
    // source's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Reads up to maxRows more; 0 at the end. Throws what the source throws.
    int readMore(int maxRows);
    // Every row in the grid's order, reading the rest as it goes (an export),
    // even after the grid's reading failed. Throws what the source or the
    // visitor throws.
    void visitAll(const std::function<void(int row)>& visit);
    bool failed() const { return m_failed; }

    // A row in the grid's order as kept: QString, double, qint64, QDate or null.
    QVariant value(int row, int column) const;
    QVariantList rowValues(int row) const;
    QString text(int row, int column) const;
    QString sumText() const;
    QString format(int column, double value) const;

private:
    struct Column {
        std::vector<double> numbers; // NaN: none
        std::vector<QString> texts;  // null: none
    };
    void append(const QList<QVariantList>& rows);
    const QString& shared(const QString& text);
    bool isText(int column) const;

    std::unique_ptr<DetailSource> m_source;
    QList<DetailColumn> m_columns;
    std::vector<Column> m_data;
    std::vector<int> m_order; // grid row -> kept row
    QSet<QString> m_strings;
    int m_rows = 0;
    bool m_failed = false;
};

} // namespace karve::printing

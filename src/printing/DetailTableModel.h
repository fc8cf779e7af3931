#pragma once

#include "DetailSource.h"

#include <QAbstractTableModel>
#include <QSet>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace karve::printing {

class DetailReader;

// The rows of a DetailSource for a grid, read as the grid scrolls
// (canFetchMore/fetchMore) and kept by column: numbers and dates as doubles,
// texts shared when they repeat (a client's name on every row of its
// documents), so a detail of a hundred thousand rows stays small. Sorting
// reads every row first, then orders them without moving them.
//
// The source is read through a DetailReader: in place, every call has its
// rows on return; in the background, the rows come later (rowsArrived), the
// grid asking again as it scrolls, and a sort waits for the last rows.
class DetailTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows read per step as the grid scrolls, and per step of an export.
    static constexpr int kBatch = 200;
    static constexpr int kExportBatch = 2000;

    // Reads the first rows at once, in place; a failure of the source leaves here.
    explicit DetailTableModel(std::unique_ptr<DetailSource> source, QObject* parent = nullptr);
    // Starts reading the first rows through the reader: opened(), then
    // rowsArrived() or readingFailed() / cancelled().
    explicit DetailTableModel(std::unique_ptr<DetailReader> reader, QObject* parent = nullptr);
    ~DetailTableModel() override;

    DetailReader& reader() const { return *m_reader; }
    // Known once opened.
    bool isOpened() const { return m_opened; }
    const QStringList& header() const { return m_header; }
    const QList<DetailColumn>& columns() const { return m_columns; }
    int sumColumn() const { return m_sumColumn; }
    double sum() const { return m_sum; }
    // Every row of the source is here.
    bool atEnd() const { return m_atEnd; }
    bool reading() const;
    // After readingFailed(): what the source raised.
    std::exception_ptr error() const { return m_error; }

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
    // Reads every row first (the grid's header click); in the background the
    // order changes when the last rows have come (sorted()). Column -1: the
    // source's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Reads on until every row is here (allRead(), or readingFailed()/cancelled());
    // rowsArrived() after each step.
    void readAll();
    // Gives up waiting for the last rows (a sort or export cancelled): the
    // step under way ends, the rows read stay and the grid reads on as it
    // scrolls.
    void stopReadingAll();

    // Reads up to maxRows more; 0 at the end. In place only (in the
    // background it reads nothing and answers 0 once every row is here).
    // Throws what the source throws.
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

Q_SIGNALS:
    void opened();
    void rowsArrived(int rows);
    void allRead();
    void sorted();
    void readingFailed();
    void cancelled();

private:
    struct Column {
        std::vector<double> numbers; // NaN: none
        std::vector<QString> texts;  // null: none
    };
    void append(const QList<QVariantList>& rows);
    const QString& shared(const QString& text);
    bool isText(int column) const;
    void onOpened(const QStringList& header, const QList<DetailColumn>& columns, int sumColumn,
                  double sum);
    void onRows(const QList<QVariantList>& rows, bool atEnd);
    void onFailed();
    void order(int column, Qt::SortOrder order);

    std::unique_ptr<DetailReader> m_reader;
    bool m_opened = false;
    bool m_atEnd = false;
    bool m_wantMore = false;   // the grid asked while a step was under way
    bool m_readingAll = false; // a sort or an export waits for the last rows
    int m_pendingSort = -2;    // the sort to make once every row is here (-2: none)
    Qt::SortOrder m_pendingOrder = Qt::AscendingOrder;
    int m_lastRead = 0;
    std::exception_ptr m_error;
    QStringList m_header;
    int m_sumColumn = -1;
    double m_sum = 0;
    QList<DetailColumn> m_columns;
    std::vector<Column> m_data;
    std::vector<int> m_order; // grid row -> kept row
    QSet<QString> m_strings;
    int m_rows = 0;
    bool m_failed = false;
};

} // namespace karve::printing

#pragma once

#include "DetailFigure.h"
#include "IncomeStatementHeader.h"
#include "IncomeStatementParameters.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>

namespace karve::db {
class ConnectionInterrupt;
class Database;
class Query;
class ReadSnapshot;
class Session;
} // namespace karve::db

namespace karve::reports {

// One column of a figure's detail.
struct DetailColumn {
    QString name;                    // a stable key: "data", "valor", ...
    std::array<QString, 3> captions; // Portuguese, Spanish, English
    bool numeric = false;            // a number (else a text or a date)
    bool date = false;               // a day, given as a QDate
    bool summed = false;             // the foot line adds it up
    int decimals = 2;                // for numbers

    // 1 Portuguese, 2 Spanish, 3 English; other numbers read Portuguese.
    QString caption(int language) const;
};

// The document lines behind one printed figure, read as they are asked for:
// rows stream from a one-way query, so a detail of any size holds only the
// rows of the last fetch. Counts and sums are known from the start (read
// with the first row, by the same statement).
//
// A source reads on a connection of its own, opened like the window's
// Data_Base (same driver and parameters) on the thread that opens it, with
// the run's value lists written there; it keeps one snapshot of the
// database for its whole life, so sorting again or reading to the end shows
// the rows its sums were made of. Use it on the thread that opened it.
// Every call may throw karve::Exception (EDatabaseError from the server).
class DetailRowSource {
public:
    ~DetailRowSource();
    DetailRowSource(const DetailRowSource&) = delete;
    DetailRowSource& operator=(const DetailRowSource&) = delete;

    const DetailFigure& figure() const { return m_figure; }
    // The run's parameters as read (the period's own dates and base date).
    const IncomeStatementParameters& parameters() const { return m_params; }
    // What the statement's header shows for those parameters (Portuguese).
    const IncomeStatementHeader& header() const { return m_header; }

    const QList<DetailColumn>& columns() const { return m_columns; }
    // The column whose sum is the figure.
    int amountColumn() const { return m_amountColumn; }

    qint64 rowCount() const { return m_rowCount; }
    // The foot line: per column the sum of a summed column, else null.
    const QVariantList& totals() const { return m_totals; }
    // The sum of the amount column: the figure, to the cent.
    double sum() const;
    bool isEmpty() const { return m_rowCount == 0; }

    // The next rows (at most maxRows), each one value per column; empty at the end.
    QList<QVariantList> fetch(int maxRows);
    bool atEnd() const;
    // Reading starts again from the first row in this order (column -1: the
    // natural order, by date and document).
    void sortBy(int column, Qt::SortOrder order = Qt::AscendingOrder);

private:
    friend class StatementDetail;
    DetailRowSource();
    void openRows();

    DetailFigure m_figure;
    IncomeStatementParameters m_params;
    IncomeStatementHeader m_header;
    QList<DetailColumn> m_columns;
    int m_amountColumn = 0;
    qint64 m_rowCount = 0;
    QVariantList m_totals;
    QString m_sql;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::shared_ptr<db::ConnectionInterrupt> m_interrupt; // disarmed before the connection closes
    std::unique_ptr<db::Session> m_session;
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<db::ReadSnapshot> m_snapshot;
    std::unique_ptr<db::Query> m_rows;
    std::function<void(db::Query&)> m_bind;
};

} // namespace karve::reports

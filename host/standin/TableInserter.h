#pragma once

#include "SqliteStatement.h"

#include <QStringList>

namespace karve::standin {

// A prepared INSERT for one table and a fixed column list; used by the data
// generators to load rows quickly.
class TableInserter {
public:
    TableInserter(sqlite3* db, const QString& table, const QStringList& columns);

    template <typename... Args> void row(const Args&... args) {
        Q_ASSERT(sizeof...(Args) == static_cast<size_t>(m_columns));
        m_stmt.exec(args...);
        ++m_rows;
    }
    qint64 rows() const { return m_rows; }
    // Rowid of the last row inserted on the connection.
    qint64 lastId() const;

private:
    static QString sql(const QString& table, const QStringList& columns);
    sqlite3* m_db;
    int m_columns;
    SqliteStatement m_stmt;
    qint64 m_rows = 0;
};

} // namespace karve::standin

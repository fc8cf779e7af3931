/*
 * Builds and prepares an INSERT for one table with one "?" per column, counts the rows it runs,
 * and reports the connection's last rowid.
 */
#include "TableInserter.h"

namespace karve::standin {

TableInserter::TableInserter(sqlite3* db, const QString& table, const QStringList& columns)
    : m_db(db), m_columns(static_cast<int>(columns.size())), m_stmt(db, sql(table, columns)) {}

// With columns a, b, c this gives "insert into t (a, b, c) values (?, ?, ?)".
QString TableInserter::sql(const QString& table, const QStringList& columns) {
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(table, columns.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
}

// Asks the connection, so after an insert through another statement on the same connection this
// returns that row's id.
qint64 TableInserter::lastId() const {
    return sqlite3_last_insert_rowid(m_db);
}

} // namespace karve::standin

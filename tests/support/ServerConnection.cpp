/*
 * Wraps one libpq connection that is opened in the constructor and finished in the destructor. ok
 * and error report the connection's state, and exec runs one statement and can hand back the first
 * field of its first row.
 */
#include "ServerConnection.h"

#include <libpq-fe.h>

namespace karve::test {

ServerConnection::ServerConnection(const QString& uri)
    : m_conn(PQconnectdb(uri.toUtf8().constData())) {}

ServerConnection::~ServerConnection() {
    PQfinish(m_conn);
}

bool ServerConnection::ok() const {
    return PQstatus(m_conn) == CONNECTION_OK;
}

QString ServerConnection::error() const {
    return QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
}

bool ServerConnection::exec(const QString& sql, QString* value) {
    PGresult* r = PQexec(m_conn, sql.toUtf8().constData());
    const ExecStatusType s = PQresultStatus(r);
    // Both plain commands and row-returning queries count as success. Any other status returns
    // false and leaves value empty.
    const bool good = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    if (value)
        *value = good && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
    return good;
}

} // namespace karve::test

#include "ConnectionInterrupt.h"

#include "Connection.h"

#include <QSqlDriver>
#include <QVariant>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace karve::db {

ConnectionInterrupt::ConnectionInterrupt(const Connection& connection) {
    m_sqlite = connection.sqliteHandle();
    if (connection.isPostgres()) {
        const QVariant h = connection.database().driver()->handle();
        if (h.isValid() &&
            (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0))
            if (PGconn* conn = *static_cast<PGconn* const*>(h.constData()))
                m_pgCancel = PQgetCancel(conn);
    }
}

ConnectionInterrupt::~ConnectionInterrupt() {
    disarm();
}

void ConnectionInterrupt::interrupt() {
    m_interrupted = true;
    std::lock_guard lock(m_mutex);
    if (m_sqlite)
        sqlite3_interrupt(m_sqlite);
    if (m_pgCancel) {
        // The server answers on a connection of its own; a refusal leaves
        // the statement to finish, which the caller's own check then stops.
        char error[256];
        PQcancel(m_pgCancel, error, sizeof error);
    }
}

void ConnectionInterrupt::disarm() {
    std::lock_guard lock(m_mutex);
    m_sqlite = nullptr;
    if (m_pgCancel) {
        PQfreeCancel(m_pgCancel);
        m_pgCancel = nullptr;
    }
}

} // namespace karve::db

/*
 * Wraps one named Qt SQL connection without holding it: each call looks the Qt connection up by
 * name, and the driver name decides which dialect checks answer true. The destructor closes the
 * connection and unregisters its name. After a statement or transaction ends, settleCommit hands
 * the raw SQLite handle to the snapshot gate, when one is set.
 */
#include "Connection.h"

#include "SnapshotGate.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace karve::db {

Connection::Connection(Session* session, quintptr handle, QString qtName, ParamList params)
    : m_session(session), m_handle(handle), m_qtName(std::move(qtName)),
      m_params(std::move(params)) {}

Connection::~Connection() {
    {
        // Scoped so that this copy is gone before removeDatabase, which warns when the connection
        // is still in use.
        QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_qtName);
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(m_qtName, false);
}

void Connection::setSnapshotGate(std::unique_ptr<SnapshotGate> gate) {
    m_gate = std::move(gate);
}

void Connection::settleCommit() const {
    if (m_gate)
        if (sqlite3* raw = sqliteHandle())
            m_gate->settle(raw);
}

bool Connection::speaksOracle() const {
    return database().driverName() == QLatin1String("QOCI");
}

bool Connection::isSqlite() const {
    return database().driverName() == QLatin1String("QSQLITE");
}

bool Connection::isPostgres() const {
    return database().driverName() == QLatin1String("QPSQL");
}

QString Connection::userName() const {
    return m_params.value(QStringLiteral("USER NAME"), QStringLiteral("KARVE")).toUpper();
}

sqlite3* Connection::sqliteHandle() const {
    if (!isSqlite())
        return nullptr;
    const QVariant v = database().driver()->handle();
    // The driver hands its handle back as a variant, so the type name is checked before the
    // pointer inside is read.
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}

} // namespace karve::db

#include "ReadSnapshot.h"

#include "Connection.h"
#include "SnapshotGate.h"

#include <QSqlQuery>

namespace karve::db {

ReadSnapshot::ReadSnapshot(const QString& alias, Session* session)
    : ComponentTransaction(alias, session) {
    if (m_active && m_postgres) {
        // The server's default gives each statement a snapshot of its own.
        QSqlDatabase db = openDatabase();
        QSqlQuery set(db);
        if (!set.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"))) {
            db.rollback();
            m_active = false;
        }
    }
    if (m_active && !m_postgres) {
        // A folder's schema files start their snapshots together, before
        // the first statement reads any of them at its own moment.
        Connection* c = connection();
        if (SnapshotGate* gate = c ? c->snapshotGate() : nullptr) {
            try {
                gate->openSnapshot(c->sqliteHandle());
            } catch (...) {
                openDatabase().rollback();
                m_active = false;
                throw;
            }
        }
    }
}

ReadSnapshot::~ReadSnapshot() {
    // Nothing was written: ending the transaction loses nothing.
    endQuietly();
}

} // namespace karve::db

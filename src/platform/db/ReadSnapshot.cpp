#include "ReadSnapshot.h"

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
}

ReadSnapshot::~ReadSnapshot() {
    // Nothing was written: ending the transaction loses nothing.
    endQuietly();
}

} // namespace karve::db

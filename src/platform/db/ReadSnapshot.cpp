#include "ReadSnapshot.h"

#include "Connection.h"
#include "Database.h"
#include "Exception.h"
#include "Query.h"
#include "Session.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace karve::db {

ReadSnapshot::ReadSnapshot(const QString& alias, Session* session) {
    Session& s = session ? *session : Session::defaultSession();
    Database* database = s.findDatabase(alias);
    if (!database)
        throw EDatabaseError(QStringLiteral("Unknown database: %1").arg(alias));
    Connection* connection = database->requireConnection();
    // A server result still being read would be lost to the BEGIN.
    if (Query* reading = connection->streamingQuery())
        reading->bufferRemainingRows();
    m_session = &s;
    m_handle = connection->handle();
    QSqlDatabase db = connection->database();
    m_qtName = db.connectionName();
    m_active = db.transaction();
    if (m_active && connection->isPostgres()) {
        // The server's default gives each statement its own snapshot.
        QSqlQuery set(db);
        if (!set.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"))) {
            db.rollback();
            m_active = false;
        }
    }
}

ReadSnapshot::~ReadSnapshot() {
    if (!m_active)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
    if (!db.isOpen())
        return;
    try {
        if (Connection* c = m_session->findConnection(m_handle))
            if (Query* reading = c->streamingQuery())
                reading->bufferRemainingRows();
    } catch (...) {
        // Nothing was written: ending the transaction loses nothing.
    }
    if (!db.commit())
        db.rollback();
}

} // namespace karve::db

#include "ComponentTransaction.h"

#include "Connection.h"
#include "Database.h"
#include "Exception.h"
#include "Query.h"
#include "Session.h"

namespace karve::db {

ComponentTransaction::ComponentTransaction(const QString& alias, Session* session) {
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
    m_postgres = connection->isPostgres();
    QSqlDatabase db = connection->database();
    m_qtName = db.connectionName();
    m_active = db.transaction();
}

QSqlDatabase ComponentTransaction::openDatabase() const {
    QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
    return db.isOpen() ? db : QSqlDatabase();
}

Connection* ComponentTransaction::connection() const {
    // Looked up again each time: it may have closed meanwhile.
    return m_session->findConnection(m_handle);
}

void ComponentTransaction::finishReading() {
    if (Connection* c = connection())
        if (Query* reading = c->streamingQuery())
            reading->bufferRemainingRows();
}

QSqlDatabase ComponentTransaction::beginEnding() {
    if (!m_active)
        return QSqlDatabase();
    m_active = false;
    return openDatabase();
}

void ComponentTransaction::endQuietly() {
    QSqlDatabase db = beginEnding();
    if (!db.isValid())
        return;
    try {
        finishReading();
    } catch (...) {
        // The rows read so far stay; the commit below reports nothing either.
    }
    // A server's COMMIT ends the transaction even when it fails (it rolls
    // back instead); a ROLLBACK after it only draws "no transaction in progress".
    if (!db.commit() && !m_postgres)
        db.rollback();
    if (Connection* c = connection())
        c->settleCommit();
}

} // namespace karve::db

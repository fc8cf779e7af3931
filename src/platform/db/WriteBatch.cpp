#include "WriteBatch.h"

#include "Connection.h"
#include "Database.h"
#include "Exception.h"
#include "Query.h"
#include "Session.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace karve::db {

WriteBatch::WriteBatch(const QString& alias, Session* session) {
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
}

WriteBatch::~WriteBatch() {
    if (!m_active)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
    if (!db.isOpen())
        return;
    // Unwinding from a failure: keep what ran, as a commit per statement would.
    try {
        finishReading();
    } catch (...) {
        // The commit below reports nothing either; the rows read so far stay.
    }
    if (!db.commit())
        db.rollback();
}

void WriteBatch::finishReading() {
    // The connection is looked up again: it may have closed meanwhile.
    if (Connection* c = m_session->findConnection(m_handle))
        if (Query* reading = c->streamingQuery())
            reading->bufferRemainingRows();
}

void WriteBatch::commit() {
    if (!m_active)
        return;
    m_active = false;
    QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
    if (!db.isOpen())
        return;
    finishReading();
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        throw EDatabaseError(error.databaseText().isEmpty() ? error.text() : error.databaseText());
    }
}

} // namespace karve::db

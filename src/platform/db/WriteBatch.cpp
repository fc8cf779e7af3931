#include "WriteBatch.h"

#include "Connection.h"
#include "Database.h"
#include "Exception.h"
#include "Session.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace karve::db {

WriteBatch::WriteBatch(const QString& alias, Session* session) {
    Session& s = session ? *session : Session::defaultSession();
    Database* database = s.findDatabase(alias);
    if (!database)
        throw EDatabaseError(QStringLiteral("Unknown database: %1").arg(alias));
    QSqlDatabase db = database->requireConnection()->database();
    m_qtName = db.connectionName();
    m_active = db.transaction();
}

WriteBatch::~WriteBatch() {
    if (!m_active)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
    // Unwinding from a failure: keep what ran, as a commit per statement would.
    if (db.isOpen() && !db.commit())
        db.rollback();
}

void WriteBatch::commit() {
    if (!m_active)
        return;
    m_active = false;
    QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
    if (!db.isOpen())
        return;
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        throw EDatabaseError(error.databaseText().isEmpty() ? error.text() : error.databaseText());
    }
}

} // namespace karve::db

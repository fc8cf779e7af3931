#include "WriteBatch.h"

#include "Connection.h"
#include "Exception.h"

#include <QSqlError>

namespace karve::db {

WriteBatch::WriteBatch(const QString& alias, Session* session)
    : ComponentTransaction(alias, session) {}

WriteBatch::~WriteBatch() {
    // Unwinding from a failure: keep what ran, as a commit per statement would.
    endQuietly();
}

void WriteBatch::commit() {
    QSqlDatabase db = beginEnding();
    if (!db.isValid())
        return;
    finishReading();
    const bool committed = db.commit();
    const QSqlError error = db.lastError();
    if (!committed && !m_postgres) // the server's failed COMMIT has rolled back already
        db.rollback();
    if (Connection* c = connection())
        c->settleCommit();
    if (!committed)
        throw EDatabaseError(error.databaseText().isEmpty() ? error.text() : error.databaseText());
}

} // namespace karve::db

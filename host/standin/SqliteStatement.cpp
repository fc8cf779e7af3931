/*
 * Wraps one prepared SQLite statement and turns each SQLite failure into EDatabaseError carrying
 * SQLite's message. The constructors prepare the statement, the bind overloads set parameters by
 * 1-based index, and step, run and reset drive it. The column accessors read the row that the last
 * step returned true for. A failed step resets the statement before throwing. run clears the
 * bindings whether it succeeds or fails, so one object can be bound and run again.
 */
#include "SqliteStatement.h"

#include "Exception.h"

namespace karve::standin {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : m_db(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        raise(db, QString::fromUtf8(sql));
}

// The temporary UTF-8 buffer lives until the end of the full expression, which covers the prepare
// in the delegated constructor.
SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql)
    : SqliteStatement(db, sql.toUtf8().constData()) {}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::bind(int index, std::nullptr_t) {
    sqlite3_bind_null(m_stmt, index);
}
void SqliteStatement::bind(int index, int value) {
    sqlite3_bind_int(m_stmt, index, value);
}
void SqliteStatement::bind(int index, qint64 value) {
    sqlite3_bind_int64(m_stmt, index, value);
}
void SqliteStatement::bind(int index, double value) {
    sqlite3_bind_double(m_stmt, index, value);
}

void SqliteStatement::bind(int index, const char* value) {
    // A length of -1 reads up to the terminating NUL. SQLITE_TRANSIENT makes SQLite copy the text,
    // so the caller's buffer need not outlive the call.
    sqlite3_bind_text(m_stmt, index, value, -1, SQLITE_TRANSIENT);
}

void SqliteStatement::bind(int index, const QString& value) {
    // A null QString binds SQL NULL, while an empty but non-null one binds ''.
    if (value.isNull()) {
        sqlite3_bind_null(m_stmt, index);
        return;
    }
    const QByteArray utf8 = value.toUtf8();
    // A copy is required because utf8 is destroyed when this function returns.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
}

void SqliteStatement::bind(int index, const QByteArray& blob) {
    if (blob.isNull()) {
        sqlite3_bind_null(m_stmt, index);
        return;
    }
    sqlite3_bind_blob(m_stmt, index, blob.constData(), static_cast<int>(blob.size()),
                      SQLITE_TRANSIENT);
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is taken before the reset, so the thrown text describes this step's failure.
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_stmt);
    throw EDatabaseError(message);
}

void SqliteStatement::run() {
    try {
        while (step()) {
        }
    } catch (...) {
        // step has already reset the statement on error, so only the bindings are left to clear.
        sqlite3_clear_bindings(m_stmt);
        throw;
    }
    reset();
}

void SqliteStatement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

// This is only meaningful after step returned true; the type is that of the current row.
bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

double SqliteStatement::columnDouble(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

qint64 SqliteStatement::columnInt64(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

QString SqliteStatement::columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // SQL NULL yields a null pointer and becomes a null QString, matching how bind treats a null
    // QString.
    return text ? QString::fromUtf8(text) : QString();
}

void SqliteStatement::execute(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    // sqlite3_exec runs every semicolon-separated statement in turn and stops at the first error.
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // When SQLite allocated an error string it is used and freed; otherwise the connection's
        // message is used.
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw EDatabaseError(message);
    }
}

void SqliteStatement::raise(sqlite3* db, const QString& context) {
    QString message = QString::fromUtf8(sqlite3_errmsg(db));
    if (!context.isEmpty())
        message += QStringLiteral(" [") + context.left(200) + QLatin1Char(']');
    throw EDatabaseError(message);
}

} // namespace karve::standin

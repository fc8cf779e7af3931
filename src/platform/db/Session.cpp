/*
 * Opens and owns the connections of one named session and keeps the database components registered
 * with it, found by alias and told to drop a connection before it closes. openConnection takes one
 * of three paths by driver: PostgreSQL through PostgresConnector, Oracle without PATH through Qt's
 * OCI driver, and SQLite (or Oracle with PATH) on a file or on a folder whose schema files are
 * attached to an in-memory database. The SQLite extensions and the folder layout are process-wide
 * statics, read by every session's later SQLite opens. Each connection's handle comes from a
 * per-session counter and is part of its Qt connection name.
 */
#include "Session.h"

#include "Connection.h"
#include "Database.h"
#include "Exception.h"
#include "MessageArgument.h"
#include "PostgresConnector.h"
#include "SnapshotGate.h"
#include "SqlQuote.h"
#include "SqliteOracleFunctions.h"
#include "ThreadSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <sqlite3.h>

namespace karve::db {

namespace {
// Only connections opened after an extension is added run it.
std::vector<Session::SqliteExtension>& extensions() {
    static std::vector<Session::SqliteExtension> list;
    return list;
}

// Set by setEmbeddedSchemas; while schemas is empty every "*.db" file of a folder is taken.
struct EmbeddedLayout {
    QStringList schemas;
    QString unfinishedMark;
    QString remedy;
};

EmbeddedLayout& embedded() {
    static EmbeddedLayout layout;
    return layout;
}

// The remedy is appended after one space, and only when one was set.
QString withRemedy(const QString& message) {
    return embedded().remedy.isEmpty() ? message : message + QLatin1Char(' ') + embedded().remedy;
}

// The schema files of a database folder, by schema name.
QList<std::pair<QString, QString>> schemaFiles(const QDir& folder) {
    QList<std::pair<QString, QString>> out;
    const EmbeddedLayout& layout = embedded();
    // The unfinished mark is checked before any schema file, so a half-built folder is refused
    // even when all its files are there.
    if (!layout.unfinishedMark.isEmpty() &&
        QFileInfo::exists(folder.filePath(layout.unfinishedMark)))
        throw EDatabaseError(
            withRemedy(QStringLiteral("Database folder %1 is incomplete: its creation did not "
                                      "finish.")
                           .arg(MessageArgument::shown(QDir::toNativeSeparators(folder.path())))));
    // A set layout keeps the order of its list and accepts only regular files.
    if (!layout.schemas.isEmpty()) {
        for (const QString& schema : layout.schemas) {
            const QString file = folder.filePath(schema + QStringLiteral(".db"));
            if (!QFileInfo(file).isFile())
                throw EDatabaseError(withRemedy(
                    QStringLiteral("Database folder %1 lacks the schema file %2.db.")
                        .arg(MessageArgument::shown(QDir::toNativeSeparators(folder.path())),
                             schema)));
            out.append({schema, file});
        }
        return out;
    }
    // Without a layout the files are taken sorted by name, each under its complete base name:
    // "a.b.db" is attached as schema "a.b".
    for (const QString& f : folder.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name))
        out.append({QFileInfo(f).completeBaseName(), folder.filePath(f)});
    // This message carries no remedy, unlike the two refusals above.
    if (out.isEmpty())
        throw EDatabaseError(
            QStringLiteral("Database folder holds no schema file: %1")
                .arg(MessageArgument::shown(QDir::toNativeSeparators(folder.path()))));
    return out;
}

// The driver's own message is preferred; Qt's text is the fallback when it is empty.
void execOrThrow(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw EDatabaseError(q.lastError().databaseText().isEmpty() ? q.lastError().text()
                                                                    : q.lastError().databaseText());
}
} // namespace

Session::Session(QString name) : m_name(std::move(name)) {}

// Releasing leaks the connections on purpose of the shown comment: destroying them would touch Qt
// after it has gone.
Session::~Session() {
    // At process exit Qt may already be gone; the operating system reclaims
    // what is left then.
    if (!QCoreApplication::instance())
        for (auto& c : m_connections)
            (void)c.release();
}

Session& Session::defaultSession() {
    // A session set for this thread wins; the static default is only built on the first call
    // without one.
    if (Session* own = ThreadSession::current())
        return *own;
    static Session session(QStringLiteral("Default"));
    return session;
}

void Session::addSqliteExtension(SqliteExtension extension) {
    extensions().push_back(std::move(extension));
}

void Session::setEmbeddedSchemas(const QStringList& schemas, const QString& unfinishedMark,
                                 const QString& remedy) {
    embedded() = EmbeddedLayout{schemas, unfinishedMark, remedy};
}

Connection* Session::openConnection(const QString& driverName, const ParamList& params) {
    // The driver name is matched without case; SQLITE is always embedded, ORACLE only with a PATH.
    const QString driver = driverName.toUpper();
    const QString path = params.value(QStringLiteral("PATH"));
    const bool embedded =
        driver == QLatin1String("SQLITE") || (driver == QLatin1String("ORACLE") && !path.isEmpty());
    // The handle is taken before any check, so a failed open still uses up a number; it is written
    // in decimal in the Qt name.
    const quintptr handle = m_nextHandle++;
    const QString qtName = QStringLiteral("karve:%1:%2").arg(m_name).arg(handle);

    if (driver == QLatin1String("POSTGRESQL")) {
        // The Connection exists before the open so that its destruction cleans up whatever the
        // open left.
        auto connection = std::make_unique<Connection>(this, handle, qtName, params);
        // A failure removes the half-open connection with the Connection.
        PostgresConnector::open(*connection, qtName, params);
        m_connections.push_back(std::move(connection));
        return m_connections.back().get();
    }
    if (!embedded) {
        if (driver != QLatin1String("ORACLE"))
            throw EDatabaseError(QStringLiteral("Unknown database driver: %1").arg(driverName));
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI")))
            throw EDatabaseError(QStringLiteral("The ORACLE driver is not installed"));
        {
            // The scope ends this copy of the database before the Connection is made under the
            // same Qt name.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QOCI"), qtName);
            db.setDatabaseName(params.value(QStringLiteral("SERVER NAME")));
            db.setUserName(params.value(QStringLiteral("USER NAME")));
            db.setPassword(params.value(QStringLiteral("PASSWORD")));
            if (!db.open()) {
                const QString message = db.lastError().text();
                // The copy is emptied before removeDatabase, which otherwise finds the connection
                // still in use.
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(qtName);
                throw EDatabaseError(message);
            }
        }
        // Only a connection that opened is kept.
        m_connections.push_back(std::make_unique<Connection>(this, handle, qtName, params));
        return m_connections.back().get();
    }

    if (path.isEmpty())
        throw EDatabaseError(QStringLiteral("No database PATH given"));
    const QFileInfo info(path);
    if (!info.exists())
        throw EDatabaseError(
            QStringLiteral("Database not found: %1").arg(MessageArgument::shown(path)));

    auto connection = std::make_unique<Connection>(this, handle, qtName, params);
    try {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), qtName);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        // A folder opens an in-memory main database and attaches each schema file; a file is
        // opened directly.
        db.setDatabaseName(info.isDir() ? QStringLiteral(":memory:") : info.absoluteFilePath());
        if (!db.open())
            throw EDatabaseError(db.lastError().text());
        // The attached schema names, in attach order, are what the snapshot gate later reads
        // together.
        QStringList attached;
        if (info.isDir()) {
            for (const auto& [schema, file] : schemaFiles(QDir(info.absoluteFilePath()))) {
                execOrThrow(db, QStringLiteral("ATTACH DATABASE %1 AS %2")
                                    .arg(SqlQuote::literal(file), SqlQuote::identifier(schema)));
                attached << schema;
            }
        }
        // The host's server compares LIKE patterns with case.
        execOrThrow(db, QStringLiteral("PRAGMA case_sensitive_like = ON"));
        // The native handle is only there once the Qt database is open.
        sqlite3* raw = connection->sqliteHandle();
        if (!raw)
            throw EDatabaseError(QStringLiteral("The SQLite driver gave no native handle"));
        // Only a folder gets a gate; its lock file lies in the folder.
        if (info.isDir()) {
            connection->setSnapshotGate(std::make_unique<SnapshotGate>(
                QDir(info.absoluteFilePath()).filePath(SnapshotGate::lockFileName()), attached));
            connection->snapshotGate()->install(raw);
        }
        // A double-quoted name is an identifier, never a string, as on the
        // host's server: an unknown column must fail, not match its own name.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        // The built-in Oracle-like functions go in first, then every registered extension in the
        // order it was added.
        SqliteOracleFunctions::install(raw,
                                       SqliteOracleFunctions::Settings{connection->userName()});
        for (const SqliteExtension& ext : extensions())
            ext(raw, *connection);
    } catch (...) {
        // Destroying the Connection removes its Qt connection; nothing reaches m_connections and
        // the error goes on to the caller.
        connection.reset();
        throw;
    }
    m_connections.push_back(std::move(connection));
    return m_connections.back().get();
}

// An unknown handle is ignored.
void Session::closeConnection(quintptr handle) {
    auto it = std::find_if(m_connections.begin(), m_connections.end(),
                           [handle](const auto& c) { return c->handle() == handle; });
    if (it == m_connections.end())
        return;
    // Components that adopted it forget it first.
    for (Database* d : m_databases)
        if (d->connection() == it->get())
            d->dropHandle();
    // Erasing the owning pointer destroys the Connection.
    m_connections.erase(it);
}

Connection* Session::findConnection(quintptr handle) const {
    for (const auto& c : m_connections)
        if (c->handle() == handle)
            return c.get();
    return nullptr;
}

void Session::registerDatabase(Database* database) {
    // A database registered twice is kept once; unregisterDatabase removes every copy anyway.
    if (!m_databases.contains(database))
        m_databases.append(database);
}

void Session::unregisterDatabase(Database* database) {
    m_databases.removeAll(database);
}

Database* Session::findDatabase(const QString& alias) const {
    // The first registered component whose name matches wins.
    for (Database* d : m_databases)
        if (d->databaseName().compare(alias, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

} // namespace karve::db

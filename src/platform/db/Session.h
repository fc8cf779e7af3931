#pragma once

#include "ParamList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace karve::db {

class Connection;
class Database;

// The engine session: owns the connections opened in it and knows the
// database components by alias. One process-wide default session exists;
// handles of other sessions cannot be adopted by its components.
class Session {
public:
    explicit Session(QString name);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The calling thread's session (see ThreadSession), else the process's.
    static Session& defaultSession();
    const QString& name() const { return m_name; }

    // Opens a connection from engine parameters. Driver "SQLITE" (or "ORACLE"
    // with a PATH parameter: the embedded stand-in of the host's server) opens a
    // database folder (one file per schema, attached under its name) or a file.
    // Driver "POSTGRESQL" opens the server named by the URI parameter
    // (see PostgresConnector).
    // Throws EDatabaseError.
    Connection* openConnection(const QString& driverName, const ParamList& params);
    void closeConnection(quintptr handle);
    Connection* findConnection(quintptr handle) const;
    bool owns(quintptr handle) const { return findConnection(handle) != nullptr; }

    void registerDatabase(Database* database);
    void unregisterDatabase(Database* database);
    // Alias lookup without regard to case.
    Database* findDatabase(const QString& alias) const;

    // Server routines of an embedded SQLite server, installed on every SQLite
    // connection this process opens from now on (the stand-in host database
    // registers its routines here).
    using SqliteExtension = std::function<void(sqlite3*, const Connection&)>;
    static void addSqliteExtension(SqliteExtension extension);
    // The schemas of an embedded database folder: each is the file
    // "<schema>.db" attached under its name, and no other file of the folder is.
    // Until set, every "*.db" file of the folder is attached. A folder that
    // holds the file unfinishedMark is still being built, or its build was
    // stopped half-way: it is refused, and so is a folder lacking a schema
    // file, with remedy (how to make the database again) in the message.
    static void setEmbeddedSchemas(const QStringList& schemas,
                                   const QString& unfinishedMark = QString(),
                                   const QString& remedy = QString());

private:
    QString m_name;
    std::vector<std::unique_ptr<Connection>> m_connections;
    QList<Database*> m_databases;
    quintptr m_nextHandle = 0x4b000001;
};

} // namespace karve::db

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace karve::db {

// One state of an embedded database made of several schema files, for every
// process and connection that opens it through the engine.
//
// Each file in write-ahead-log mode commits on its own and gives a reader its
// snapshot when the reader first touches it, so without help a reader could
// see one file before a commit and another after it. The gate is a lock file
// beside the schema files: a snapshot starts on every schema at once while
// holding it shared, and a commit that wrote any schema file holds it
// exclusively from the instant it begins until its last file is written.
// Both hold it only for that instant, so readers never wait for a writer's
// transaction, only for its commit, and writers never wait for a reader's
// reading, only for the start of its snapshot.
//
// A folder that takes no lock file (read-only) has no gate; nothing writes
// there through the engine either.
class SnapshotGate {
public:
    SnapshotGate(const QString& lockFile, QStringList schemas);
    ~SnapshotGate();
    SnapshotGate(const SnapshotGate&) = delete;
    SnapshotGate& operator=(const SnapshotGate&) = delete;

    static QString lockFileName() { return QStringLiteral("snapshot.lock"); }

    // Hooks the connection's commits; the gate must outlive the connection's
    // handle.
    void install(sqlite3* db);
    // Inside a transaction that has read nothing yet: starts its snapshot of
    // every schema at one instant. Throws EDatabaseError.
    void openSnapshot(sqlite3* db);
    // Releases the gate of a commit that wrote nothing to a log (and so raised
    // no log hook), once the connection is out of its transaction.
    void settle(sqlite3* db);

private:
    static int onCommit(void* gate);
    static void onRollback(void* gate);
    static int onLog(void* gate, sqlite3* db, const char* schema, int frames);

    bool wroteSchema(sqlite3* db) const;
    void lock(int operation);
    void unlock();

    int m_fd = -1;
    sqlite3* m_db = nullptr;
    bool m_held = false;
    QStringList m_schemas;
    QByteArray m_touchAll;
};

} // namespace karve::db

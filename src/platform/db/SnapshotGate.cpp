#include "SnapshotGate.h"

#include "Exception.h"
#include "SqlQuote.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

namespace karve::db {

namespace {
// SQLite's own default: a log past this many pages is copied back into its
// file after the commit that grew it.
constexpr int kCheckpointFrames = 1000;
} // namespace

SnapshotGate::SnapshotGate(const QString& lockFile, QStringList schemas)
    : m_schemas(std::move(schemas)) {
    const QByteArray path = QFile::encodeName(lockFile);
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // One statement reading every schema takes every file's snapshot as it
    // starts, before its first row.
    QStringList parts;
    for (const QString& schema : m_schemas)
        parts << QStringLiteral("(SELECT count(*) FROM %1.sqlite_master)")
                     .arg(SqlQuote::identifier(schema));
    m_touchAll = QStringLiteral("SELECT %1").arg(parts.join(QStringLiteral(", "))).toUtf8();
}

SnapshotGate::~SnapshotGate() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void SnapshotGate::install(sqlite3* db) {
    if (m_fd < 0)
        return;
    m_db = db;
    sqlite3_commit_hook(db, &SnapshotGate::onCommit, this);
    sqlite3_rollback_hook(db, &SnapshotGate::onRollback, this);
    // Replaces SQLite's automatic checkpoint hook, which onLog does in its place.
    sqlite3_wal_hook(db, &SnapshotGate::onLog, this);
}

void SnapshotGate::lock(int operation) {
    while (::flock(m_fd, operation) != 0)
        if (errno != EINTR)
            throw EDatabaseError(
                QStringLiteral("Cannot lock %1: %2")
                    .arg(lockFileName(), QString::fromLocal8Bit(std::strerror(errno))));
}

void SnapshotGate::unlock() {
    ::flock(m_fd, LOCK_UN);
    m_held = false;
}

void SnapshotGate::openSnapshot(sqlite3* db) {
    if (m_fd < 0 || m_schemas.size() < 2)
        return;
    settle(db);
    lock(LOCK_SH);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, m_touchAll.constData(), nullptr, nullptr, &error);
    unlock();
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw EDatabaseError(message);
    }
}

void SnapshotGate::settle(sqlite3* db) {
    if (m_held && sqlite3_get_autocommit(db))
        unlock();
}

bool SnapshotGate::wroteSchema(sqlite3* db) const {
    for (const QString& schema : m_schemas)
        if (sqlite3_txn_state(db, schema.toUtf8().constData()) == SQLITE_TXN_WRITE)
            return true;
    return false;
}

int SnapshotGate::onCommit(void* gate) {
    auto* self = static_cast<SnapshotGate*>(gate);
    // A commit that only wrote the connection's own temporary tables is
    // nobody else's business.
    if (self->m_held || !self->wroteSchema(self->m_db))
        return 0;
    try {
        self->lock(LOCK_EX);
    } catch (...) {
        // Unguarded, the commit could be seen in part: it fails instead.
        return 1;
    }
    self->m_held = true;
    return 0;
}

void SnapshotGate::onRollback(void* gate) {
    auto* self = static_cast<SnapshotGate*>(gate);
    if (self->m_held)
        self->unlock();
}

int SnapshotGate::onLog(void* gate, sqlite3* db, const char* schema, int frames) {
    // Called once per written file after the whole commit: every file is
    // written by now.
    auto* self = static_cast<SnapshotGate*>(gate);
    if (self->m_held)
        self->unlock();
    if (frames >= kCheckpointFrames)
        sqlite3_wal_checkpoint(db, schema);
    return SQLITE_OK;
}

} // namespace karve::db

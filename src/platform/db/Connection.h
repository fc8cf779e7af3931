#pragma once

#include "ParamList.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <memory>

struct sqlite3;

namespace karve::db {

class Query;
class Session;
class SnapshotGate;

// One open connection to a server, registered in an engine session. Hosts
// hand its handle (an opaque number, never a pointer the module dereferences)
// to the module, which adopts it without owning it.
class Connection {
public:
    Connection(Session* session, quintptr handle, QString qtName, ParamList params);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Session* session() const { return m_session; }
    quintptr handle() const { return m_handle; }
    QSqlDatabase database() const;
    const ParamList& params() const { return m_params; }
    // The statements are Oracle's; every other driver gets them adapted.
    bool speaksOracle() const;
    bool isSqlite() const;
    bool isPostgres() const;
    QString userName() const;
    // The raw SQLite handle (null for other drivers), for registering server routines.
    sqlite3* sqliteHandle() const;

    // PostgreSQL: the table columns declared as dates (table oid, column
    // number), so their fields come back as dates although they hold doubles.
    void setDateColumns(QSet<quint64> columns) { m_dateColumns = std::move(columns); }
    bool isDateColumn(quint32 table, int column) const {
        return m_dateColumns.contains((quint64(table) << 16) | quint64(column));
    }

    // PostgreSQL sends a result row by row and can stream one result at a
    // time: before another statement runs, the query still reading is told to
    // read the rest of its rows into its own buffer.
    Query* streamingQuery() const { return m_streaming; }
    void setStreamingQuery(Query* query) { m_streaming = query; }

    // PostgreSQL: the session's value lists changed since the planner last
    // counted their rows (the server never analyses a temporary table itself).
    // PostgreSQL: the server answers the stock routines for every key of a
    // day at once (databases made before that call them per row).
    bool hasRoutineSets() const { return m_routineSets; }
    void setHasRoutineSets(bool has) { m_routineSets = has; }

    // SQLite on a database folder: what keeps its schema files one state
    // (null on other connections).
    SnapshotGate* snapshotGate() const { return m_gate.get(); }
    void setSnapshotGate(std::unique_ptr<SnapshotGate> gate);
    // After a statement or transaction ended on the connection.
    void settleCommit() const;

    bool valueListsChanged() const { return m_valueListsChanged; }
    void setValueListsChanged(bool changed) { m_valueListsChanged = changed; }

private:
    Session* m_session;
    quintptr m_handle;
    QString m_qtName;
    ParamList m_params;
    QSet<quint64> m_dateColumns;
    Query* m_streaming = nullptr;
    bool m_valueListsChanged = false;
    bool m_routineSets = false;
    // Goes after the destructor closed the handle its hooks are on.
    std::unique_ptr<SnapshotGate> m_gate;
};

} // namespace karve::db

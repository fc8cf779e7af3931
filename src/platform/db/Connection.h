#pragma once

#include "ParamList.h"

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

namespace karve::db {

class Session;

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
    QString userName() const;
    // The raw SQLite handle (null for other drivers), for registering server routines.
    sqlite3* sqliteHandle() const;

private:
    Session* m_session;
    quintptr m_handle;
    QString m_qtName;
    ParamList m_params;
};

} // namespace karve::db

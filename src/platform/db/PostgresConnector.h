#pragma once

#include "ParamList.h"

#include <QSqlError>
#include <QString>

namespace karve::db {

class Connection;

// Opens an engine connection on a PostgreSQL server through Qt's driver and
// prepares its session: the search path that finds the Oracle built-ins and
// the host's routines, the user, the session's value lists and the columns
// that hold dates.
class PostgresConnector {
public:
    // Parameters: URI (a "postgresql://" URI or key=value connection string),
    // USER NAME (the host's user, default KARVE), ALLOW EMPTY ("1" lets a
    // database without the host's schemas open, for creating them).
    // Throws EDatabaseError naming the cause.
    static void open(Connection& connection, const QString& qtName, const ParamList& params);

    // The server's message of a failed statement without the client
    // library's decorations ("ERROR:", context lines, the state code).
    static QString errorText(const QSqlError& error);
};

} // namespace karve::db

#pragma once

#include "StandInDatabase.h"

#include <QString>

namespace karve::pgserver {

// The host's database on a PostgreSQL server: the six schemas as server
// schemas, the same tables, columns and data sets as the stand-in (generated
// by the stand-in's own generators and copied over), the Oracle built-ins
// and the host's routines.
class PgServerDatabase {
public:
    // Fills the empty database named by uri (a "postgresql://" URI or a
    // key=value string) in one transaction: on any failure nothing is left.
    // Returns the role password in force. Throws karve::Exception naming the
    // cause (server unreachable, database not empty, ...).
    static QString create(const QString& uri,
                          const standin::StandInDatabase::CreateOptions& options);
};

} // namespace karve::pgserver

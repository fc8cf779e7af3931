#pragma once

#include <QString>

namespace karve::db {

// The Oracle built-in functions that adapted statements call, as SQL
// functions of the schema karve_oracle on a PostgreSQL server. Connections
// put that schema before pg_catalog in their search path, so its round,
// trunc, substr and to_number replace the server's own where Oracle differs.
// Dates travel as the host's date-time double, as on SQLite.
class PostgresOracleFunctions {
public:
    // Statements that create the schema and its functions (run once per database).
    static QString definitions();
};

} // namespace karve::db

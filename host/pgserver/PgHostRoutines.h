#pragma once

#include <QString>

namespace karve::pgserver {

// The host's server routines on PostgreSQL, with the semantics of the
// stand-in's (docs/schema.md): functions of the schema karve named like the
// stand-in's quoted dotted names ("karve_mat.custo_medio"), the session
// start that creates the session's value lists, and the conversions of the
// texts written to them.
class PgHostRoutines {
public:
    // Statements run once per database, after the tables exist.
    static QString definitions();
};

} // namespace karve::pgserver

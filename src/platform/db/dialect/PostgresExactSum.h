#pragma once

#include <QString>

namespace karve::db {

// The server's text for an exact sum of doubles: the terms' 15-digit
// decimals (what the server's cast to numeric gives, and what the stand-in's
// DecimalSum adds) added exactly and rounded once to a double, null when no
// term is: bit for bit the sum of one cast to numeric per term, at about
// half its cost on large tables, in a much longer text. The host routines'
// set functions are written with it.
class PostgresExactSum {
public:
    // x: an expression of type double precision (evaluated several times,
    // so it must not be volatile); filter: an optional condition, as the
    // aggregate's FILTER would take it.
    static QString of(const QString& x, const QString& filter = QString());
};

} // namespace karve::db

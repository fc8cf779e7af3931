#pragma once

#include <QString>

namespace karve::db {

// The server's text for an exact sum of doubles: the terms' 15-digit
// decimals (what the server's cast to numeric gives, and what the stand-in's
// DecimalSum adds) added exactly and rounded once to a double, null when no
// term is. The statements' SUM and the host routines' balances are written
// with it, so both engines give one answer in any order.
class PostgresExactSum {
public:
    // x: an expression of type double precision (evaluated several times,
    // so it must not be volatile); filter: an optional condition, as the
    // aggregate's FILTER would take it.
    static QString of(const QString& x, const QString& filter = QString());
};

} // namespace karve::db

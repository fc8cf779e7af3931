#include "PostgresExactSum.h"

namespace karve::db {

// Casting a double to numeric writes and reads it as text, about a
// microsecond a term. Most terms are amounts with a few decimals, so they
// are added as whole millionths instead (bigint, which the server adds in
// 128 bits). Below 10^9, every r * 10^-6 lies on the grid of x's 15-digit
// decimals, whose half step is more than 5e-16 of x. With y = x * 10^6 as
// a double (1.2e-16 of it off the exact product) and r = round(y): when
// |y - r| <= 3.8e-16 |y|, x is less than 4.95e-16 of its size from
// r * 10^-6, which is then its 15-digit decimal. Amounts computed in doubles
// an ulp or two off their decimal pass as well. Any other term adds the
// exact difference between its decimal and r * 10^-6, or its whole decimal
// when it is not below 10^9 (infinities and NaN included), so the sum stays
// exact. The argument is evaluated six times, each cheaper than a cast.
// Functions are named in pg_catalog: the session's search path finds the
// host's decimal rounding first.
QString PostgresExactSum::of(const QString& x, const QString& filter) {
    const QString when = filter.isEmpty() ? QString() : QStringLiteral("(%1) AND ").arg(filter);
    const QString inRange =
        QStringLiteral("pg_catalog.abs(%1) < CAST(1e9 AS double precision)").arg(x);
    const QString scaled = QStringLiteral("%1 * CAST(1e6 AS double precision)").arg(x);
    const QString micros = QStringLiteral("pg_catalog.round(%1)").arg(scaled);
    const QString onGrid = QStringLiteral("%1 AND pg_catalog.abs(%2 - %3) <= CAST(3.8e-16 AS "
                                          "double precision) * pg_catalog.abs(%2)")
                               .arg(inRange, scaled, micros);
    // Out-of-range terms count 0 here, so the sum is null exactly when no
    // term is.
    const QString whole =
        QStringLiteral("sum(CAST(CASE WHEN %1 THEN %2 WHEN %3 IS NOT NULL THEN 0 "
                       "END AS bigint))%4")
            .arg(inRange, micros, x,
                 filter.isEmpty() ? QString() : QStringLiteral(" FILTER (WHERE %1)").arg(filter));
    const QString rest =
        QStringLiteral("sum(CASE WHEN %1 THEN CAST(%2 AS numeric) - CAST(CAST(%3 AS bigint) AS "
                       "numeric) * 0.000001 ELSE CAST(%2 AS numeric) END) FILTER (WHERE %4NOT "
                       "(%5))")
            .arg(inRange, x, micros, when, onGrid);
    // Without other terms and below 2^53 the millionths' sum is a bigint and
    // a double exactly, and the quotient of two doubles is rounded once:
    // the double nearest the sum, without the decimal's conversion through
    // text (a microsecond a group). The division is the operator's own
    // function: the module's statements turn '/' into a call that checks
    // the divisor.
    return QStringLiteral("CASE WHEN %2 IS NULL AND %1 BETWEEN -9007199254740992 AND "
                          "9007199254740992 THEN pg_catalog.float8div(CAST(CAST(%1 AS bigint) AS "
                          "double precision), CAST(1e6 AS double precision)) ELSE CAST(%1 * "
                          "0.000001 + coalesce(%2, 0) AS double precision) END")
        .arg(whole, rest);
}

} // namespace karve::db

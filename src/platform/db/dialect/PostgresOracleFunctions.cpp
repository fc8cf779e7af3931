#include "PostgresOracleFunctions.h"

namespace karve::db {

QString PostgresOracleFunctions::definitions() {
    // The planner evaluates calls on constants while it estimates (stable
    // ones too), in every branch of a CASE: a failure therefore names the
    // value that fails, so that it is never a call on constants alone.
    return QStringLiteral(R"SQL(
CREATE SCHEMA karve_oracle;

-- Priced as cheap: a call that only ever runs when a statement fails must not
-- keep the planner from inlining the functions around it.
CREATE FUNCTION karve_oracle.ora_error(message text, culprit anyelement)
RETURNS double precision LANGUAGE plpgsql STABLE COST 1 AS $$
BEGIN
    RAISE EXCEPTION USING MESSAGE = message;
END
$$;

CREATE FUNCTION karve_oracle.ora_div(a double precision, b double precision)
RETURNS double precision LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $2 = 0 THEN karve_oracle.ora_error('ORA-01476: divisor is equal to zero', $2)
                ELSE $1 / $2 END
$$;

CREATE FUNCTION karve_oracle.decode_eq(a anycompatible, b anycompatible) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT $1 IS NOT DISTINCT FROM $2
$$;

CREATE FUNCTION karve_oracle.nvl(a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT coalesce($1, $2)
$$;

CREATE FUNCTION karve_oracle.nvl2(a anycompatible, b anycompatible, c anycompatible)
RETURNS anycompatible LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $1 IS NULL THEN $3 ELSE $2 END
$$;

-- Rounding acts on the decimal value written (15 significant digits), half
-- away from zero, as the SQLite functions do.
CREATE FUNCTION karve_oracle.round(x double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT pg_catalog.round($1::numeric)::double precision
$$;

-- A scaled value below 1e15 whose fraction is farther from one half than its
-- 15-digit decimal can be (5e-15 of it) rounds to the same whole number as
-- that decimal, and the quotient by a power of ten is the double nearest the
-- decimal quotient: that common case stays in doubles (+0 as the decimal
-- path gives, never -0). Decimals are slow and run only near a half.
CREATE FUNCTION karve_oracle.round(x double precision, digits integer)
RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $2 > 15 THEN $1
                WHEN $2 >= 0 AND abs($1 * 10::double precision ^ $2) < 1e15::double precision
                     AND abs(abs($1 * 10::double precision ^ $2)
                             - pg_catalog.floor(abs($1 * 10::double precision ^ $2))
                             - 0.5::double precision)
                         > 1e-13::double precision * abs($1 * 10::double precision ^ $2)
                    THEN pg_catalog.round($1 * 10::double precision ^ $2)
                         / 10::double precision ^ $2 + 0::double precision
                WHEN $2 >= 0 THEN (pg_catalog.round(($1 * 10::double precision ^ $2)::numeric)
                                   / 10::numeric ^ $2)::double precision
                ELSE (pg_catalog.round(($1 / 10::double precision ^ (-$2))::numeric)
                      * 10::numeric ^ (-$2))::double precision END
$$;

CREATE FUNCTION karve_oracle.trunc(x double precision, digits integer)
RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $2 > 15 THEN $1
                WHEN $2 >= 0 THEN (pg_catalog.trunc(($1 * 10::double precision ^ $2)::numeric)
                                   / 10::numeric ^ $2)::double precision
                ELSE (pg_catalog.trunc(($1 / 10::double precision ^ (-$2))::numeric)
                      * 10::numeric ^ (-$2))::double precision END
$$;

CREATE FUNCTION karve_oracle.mod(a double precision, b double precision)
RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $2 = 0 THEN $1 ELSE $1 - $2 * pg_catalog.trunc($1 / $2) END
$$;

-- Text to number as the server converts it: sign, digits, one '.' or ','
-- and an exponent; anything else is ORA-01722. Digits alone, the usual
-- case, are read at once.
CREATE FUNCTION karve_oracle.to_number(text text) RETURNS double precision
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $1 IS NULL THEN NULL
                WHEN $1 ~ '^[0-9]+$' THEN $1::double precision
                WHEN $1 ~ '^\s*[+-]?([0-9]+[.,]?[0-9]*|[.,][0-9]+)([eE][+-]?[0-9]+)?\s*$'
                    THEN pg_catalog.replace(pg_catalog.btrim($1), ',', '.')::double precision
                ELSE karve_oracle.ora_error('ORA-01722: invalid number', $1) END
$$;

CREATE FUNCTION karve_oracle.to_number(x double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT $1
$$;

-- substr counts from the end for a negative start, treats 0 as 1 and gives
-- null instead of the empty text.
CREATE FUNCTION karve_oracle.substr(s text, start integer, count integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $3 < 1 OR -$2 > pg_catalog.length($1) THEN NULL
                ELSE NULLIF(pg_catalog.substr($1,
                         CASE WHEN $2 > 0 THEN $2 WHEN $2 = 0 THEN 1
                              ELSE pg_catalog.length($1) + $2 + 1 END, $3), '') END
$$;

CREATE FUNCTION karve_oracle.substr(s text, start integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT karve_oracle.substr($1, $2, 2147483647)
$$;

-- The current date and time as the host's date-time double (days since 30 Dec 1899).
CREATE FUNCTION karve_oracle.sysdate() RETURNS double precision
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT extract(epoch FROM localtimestamp(0))::double precision / 86400 + 25569
$$;

CREATE FUNCTION karve_oracle."user"() RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT current_setting('karve.usuario', true)
$$;
)SQL");
}

} // namespace karve::db

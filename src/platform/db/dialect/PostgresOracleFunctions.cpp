/*
 * Builds, as one fixed text, the SQL script that creates the karve_oracle schema and its
 * functions, which give statements in the host's dialect the behaviour of its built-ins on
 * PostgreSQL. Every date goes through ora_timestamp into a server timestamp and comes back as a
 * day count through ora_date_value, so the date functions agree with the schema's date columns.
 * Each failure goes through ora_error or a RAISE carrying the host's error text. SQL bodies are
 * checked when they are created under the server's default settings, so each function is created
 * after the ones it calls. CREATE SCHEMA has no IF NOT EXISTS, so the script runs once per
 * database.
 */
#include "PostgresOracleFunctions.h"

namespace karve::db {

// Returns a raw string literal with no arguments, so nothing varies between calls. Example of the
// date round trip: ora_timestamp(-1.25) truncates to -1 day and takes the fraction's absolute
// value, 0.25, as 6 hours, giving 1899-12-29 06:00. ora_date_value then finds d = -1 and f = 0.25,
// and because d is negative it returns d - f = -1.25. In to_date, '05/03/24' read with 'DD/MM/RR'
// sets d = 5 and mo = 3, and v = 24 is below 50, so the year is 2024. "user" returns null when
// karve.usuario is unset, because current_setting is called with missing_ok true.
QString PostgresOracleFunctions::definitions() {
    // The planner evaluates calls on constants while it estimates (stable
    // ones too), in every branch of a CASE: a failure therefore names the
    // value that fails, so that it is never a call on constants alone.
    return QStringLiteral(R"SQL(
CREATE SCHEMA karve_oracle;

-- Priced as cheap: a call that only ever runs when a statement fails must not
-- keep the planner from inlining the functions around it. Safe in parallel
-- workers (it only raises, and the leader raises the worker's error): the
-- functions that inline it, to_number among them, would otherwise keep every
-- scan they filter (the million billing lines) in one process.
CREATE FUNCTION karve_oracle.ora_error(message text, culprit anyelement)
RETURNS double precision LANGUAGE plpgsql STABLE PARALLEL SAFE COST 1 AS $$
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

-- Dates are the host's date-time values: days since 30 Dec 1899, the time of
-- day as the fraction (towards zero before that day), as in the schema's
-- date columns. These two go between them and the server's timestamps.
CREATE FUNCTION karve_oracle.ora_timestamp(x double precision) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT timestamp '1899-12-30'
           + make_interval(days => pg_catalog.trunc($1)::integer,
                           secs => pg_catalog.round(abs($1 - pg_catalog.trunc($1)) * 86400000)
                                   / 1000)
$$;

CREATE FUNCTION karve_oracle.ora_date_value(t timestamp) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT CASE WHEN d >= 0 THEN d + f ELSE d - f END
    FROM (SELECT ($1::date - date '1899-12-30')::double precision AS d,
                 extract(epoch FROM $1 - date_trunc('day', $1))::double precision / 86400 AS f) v
$$;

-- Text to date by a model as the host's server reads it: each element takes
-- at most its width of digits, any punctuation matches a separator, elements
-- missing at the end keep their defaults (this year and month, day 1,
-- midnight); the errors are the server's.
CREATE FUNCTION karve_oracle.to_date(value text, model text) RETURNS double precision
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
DECLARE
    y integer := extract(year FROM current_date);
    mo integer := extract(month FROM current_date);
    d integer := 1;
    doy integer := 0;
    h integer := 0;
    mi integer := 0;
    s integer := 0;
    i integer := 1;
    n integer := pg_catalog.length(value);
    p integer := 1;
    upper_model text := pg_catalog.upper(model);
    element text;
    literal text;
    c text;
    k text;
    j integer;
    v integer;
    digits integer;
    width integer;
    day date;
BEGIN
    IF value IS NULL OR model IS NULL THEN
        RETURN NULL;
    END IF;
    WHILE p <= pg_catalog.length(model) LOOP
        c := pg_catalog.substr(model, p, 1);
        element := NULL;
        IF c = '"' THEN
            j := pg_catalog.strpos(pg_catalog.substr(model, p + 1), '"');
            literal := CASE WHEN j = 0 THEN pg_catalog.substr(model, p + 1)
                            ELSE pg_catalog.substr(model, p + 1, j - 1) END;
            p := CASE WHEN j = 0 THEN pg_catalog.length(model) + 1 ELSE p + j + 1 END;
            element := 'quoted';
        ELSIF c !~ '^[[:alnum:]]$' THEN
            literal := c;
            p := p + 1;
            element := 'literal';
        ELSE
            FOREACH k IN ARRAY ARRAY['HH24', 'HH12', 'RRRR', 'YYYY', 'YYY', 'DDD', 'YY', 'RR',
                                     'MM', 'DD', 'HH', 'MI', 'SS', 'FM', 'Y'] LOOP
                IF pg_catalog.substr(upper_model, p, pg_catalog.length(k)) = k THEN
                    element := k;
                    p := p + pg_catalog.length(k);
                    EXIT;
                END IF;
            END LOOP;
            IF element IS NULL THEN
                RAISE EXCEPTION USING MESSAGE = 'ORA-01821: date format not recognized';
            END IF;
        END IF;
        CONTINUE WHEN element = 'FM';
        WHILE i <= n AND pg_catalog.substr(value, i, 1) ~ '^\s$' LOOP
            i := i + 1;
        END LOOP;
        EXIT WHEN i > n;
        c := pg_catalog.substr(value, i, 1);
        IF element IN ('literal', 'quoted') THEN
            IF c !~ '^[[:alnum:]]$' THEN
                i := i + 1;
            ELSIF element = 'quoted' AND pg_catalog.lower(pg_catalog.substr(value, i,
                      pg_catalog.length(literal))) = pg_catalog.lower(literal) THEN
                i := i + pg_catalog.length(literal);
            ELSIF pg_catalog.btrim(literal) <> '' AND c !~ '^[0-9]$' THEN
                RAISE EXCEPTION USING MESSAGE = 'ORA-01861: literal does not match format string';
            END IF;
            CONTINUE;
        END IF;
        width := CASE WHEN element IN ('YYYY', 'RRRR') THEN 4
                      WHEN element IN ('YYY', 'DDD') THEN 3
                      WHEN element = 'Y' THEN 1 ELSE 2 END;
        j := i;
        IF c IN ('-', '+') THEN
            j := j + 1;
        END IF;
        WHILE j <= n AND j - i < width AND pg_catalog.substr(value, j, 1) ~ '^[0-9]$' LOOP
            j := j + 1;
        END LOOP;
        IF pg_catalog.substr(value, i, j - i) !~ '^[+-]?[0-9]+$' THEN
            RAISE EXCEPTION USING MESSAGE =
                'ORA-01858: a non-numeric character was found where a numeric was expected';
        END IF;
        v := pg_catalog.substr(value, i, j - i)::integer;
        digits := j - i;
        i := j;
        CASE element
        WHEN 'YYYY', 'RRRR' THEN
            y := v;
        WHEN 'YYY' THEN
            y := extract(year FROM current_date)::integer / 1000 * 1000 + v;
        WHEN 'YY' THEN
            y := CASE WHEN digits > 2 THEN v
                      ELSE extract(year FROM current_date)::integer / 100 * 100 + v END;
        WHEN 'RR' THEN
            y := CASE WHEN digits > 2 THEN v WHEN v < 50 THEN 2000 + v ELSE 1900 + v END;
        WHEN 'Y' THEN
            y := extract(year FROM current_date)::integer / 10 * 10 + v;
        WHEN 'MM' THEN
            IF v < 1 OR v > 12 THEN
                RAISE EXCEPTION USING MESSAGE = 'ORA-01843: not a valid month';
            END IF;
            mo := v;
        WHEN 'DDD' THEN
            doy := v;
        WHEN 'DD' THEN
            d := v;
        WHEN 'HH24' THEN
            IF v < 0 OR v > 23 THEN
                RAISE EXCEPTION USING MESSAGE = 'ORA-01850: hour must be between 0 and 23';
            END IF;
            h := v;
        WHEN 'HH', 'HH12' THEN
            IF v < 1 OR v > 12 THEN
                RAISE EXCEPTION USING MESSAGE = 'ORA-01849: hour must be between 1 and 12';
            END IF;
            h := CASE WHEN v = 12 THEN 0 ELSE v END;
        WHEN 'MI' THEN
            IF v < 0 OR v > 59 THEN
                RAISE EXCEPTION USING MESSAGE = 'ORA-01851: minutes must be between 0 and 59';
            END IF;
            mi := v;
        WHEN 'SS' THEN
            IF v < 0 OR v > 59 THEN
                RAISE EXCEPTION USING MESSAGE = 'ORA-01852: seconds must be between 0 and 59';
            END IF;
            s := v;
        END CASE;
    END LOOP;
    WHILE i <= n AND pg_catalog.substr(value, i, 1) ~ '^\s$' LOOP
        i := i + 1;
    END LOOP;
    IF i <= n THEN
        RAISE EXCEPTION USING MESSAGE =
            'ORA-01830: date format picture ends before converting entire input string';
    END IF;
    IF y < 1 OR y > 9999 THEN
        RAISE EXCEPTION USING MESSAGE =
            'ORA-01841: (full) year must be between -4713 and +9999, and not be 0';
    END IF;
    IF doy > 0 THEN
        day := make_date(y, 1, 1) + (doy - 1);
        IF extract(year FROM day) <> y THEN
            RAISE EXCEPTION USING MESSAGE =
                'ORA-01848: day of year must be between 1 and 365 (366 for leap year)';
        END IF;
    ELSE
        IF d < 1 OR d > extract(day FROM make_date(y, mo, 1) + interval '1 month - 1 day') THEN
            RAISE EXCEPTION USING MESSAGE =
                'ORA-01847: day of month must be between 1 and last day of month';
        END IF;
        day := make_date(y, mo, d);
    END IF;
    RETURN (day - date '1899-12-30')::double precision + (h * 3600 + mi * 60 + s)::double precision / 86400;
END
$$;

CREATE FUNCTION karve_oracle.to_date(value text) RETURNS double precision
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT karve_oracle.to_date($1, 'DD/MM/YYYY')
$$;

-- A value that is already a date stays as it is.
CREATE FUNCTION karve_oracle.to_date(value double precision, model text)
RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT $1
$$;

CREATE FUNCTION karve_oracle.to_date(value double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT $1
$$;

-- to_char(n) without a model: the 15-digit decimal, no zero before the point.
CREATE FUNCTION karve_oracle.to_char(x double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT pg_catalog.regexp_replace(CAST(CAST($1 AS numeric) AS text), '^(-?)0\.', '\1.')
$$;

CREATE FUNCTION karve_oracle.to_char(x text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT $1
$$;

-- to_char(n, model) by the server's own to_char, mended where the host
-- writes otherwise: a model without digits before the point (".99") prints
-- a fraction, not '#'s; a model ending in its point keeps it ("10."); a
-- number too wide for the model is all '#'s, one more than the model's
-- characters.
CREATE FUNCTION karve_oracle.ora_format_number(x double precision, model text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    bare text := pg_catalog.regexp_replace(model, '^FM', '', 'i');
    fill boolean := bare <> model;
    leading_point boolean := bare ~* '^[.D]';
    result text;
BEGIN
    result := pg_catalog.to_char(x, CASE WHEN leading_point
                                         THEN CASE WHEN fill THEN 'FM9' ELSE '9' END || bare
                                         ELSE model END);
    IF pg_catalog.strpos(result, '#') > 0
       OR (leading_point AND pg_catalog.btrim(result) !~ '^-?[.]') THEN
        RETURN pg_catalog.repeat('#', pg_catalog.length(bare) + 1);
    END IF;
    IF leading_point AND NOT fill THEN
        result := pg_catalog.substr(result, 2);
    END IF;
    IF bare ~* '[.D]$' AND result !~ '[.]$' THEN
        result := result || '.';
    END IF;
    RETURN result;
END
$$;

-- The host's FM turns fill mode on or off for every element after it; the
-- server's applies to the next element only, so each element while fill
-- mode is on gets its own FM.
CREATE FUNCTION karve_oracle.ora_fill_model(model text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    result text := '';
    fill boolean := false;
    p integer := 1;
    j integer;
    k text;
    found boolean;
BEGIN
    WHILE p <= pg_catalog.length(model) LOOP
        IF pg_catalog.substr(model, p, 1) = '"' THEN
            j := pg_catalog.strpos(pg_catalog.substr(model, p + 1), '"');
            j := CASE WHEN j = 0 THEN pg_catalog.length(model) - p + 1 ELSE j + 1 END;
            result := result || pg_catalog.substr(model, p, j);
            p := p + j;
            CONTINUE;
        END IF;
        IF pg_catalog.upper(pg_catalog.substr(model, p, 2)) = 'FM' THEN
            fill := NOT fill;
            p := p + 2;
            CONTINUE;
        END IF;
        found := false;
        FOREACH k IN ARRAY ARRAY['HH24', 'HH12', 'YYYY', 'YYY', 'DDD', 'YY', 'MM', 'DD', 'HH',
                                 'MI', 'SS', 'Y'] LOOP
            IF pg_catalog.upper(pg_catalog.substr(model, p, pg_catalog.length(k))) = k THEN
                result := result || CASE WHEN fill THEN 'FM' ELSE '' END
                          || pg_catalog.substr(model, p, pg_catalog.length(k));
                p := p + pg_catalog.length(k);
                found := true;
                EXIT;
            END IF;
        END LOOP;
        IF NOT found THEN
            result := result || pg_catalog.substr(model, p, 1);
            p := p + 1;
        END IF;
    END LOOP;
    RETURN result;
END
$$;

-- to_char of a date by a date model (day, month, year, hour, minute, second
-- elements, quoted text and punctuation; RR and RRRR written as the year);
-- a model of another element fails as the host's server fails. Anything else
-- is a number, formatted by the server's own to_char.
CREATE FUNCTION karve_oracle.to_char(x double precision, model text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL
                WHEN $2 !~* '(HH|RR|MM|DD|MI|SS|Y)' THEN karve_oracle.ora_format_number($1, $2)
                WHEN pg_catalog.regexp_replace(pg_catalog.regexp_replace($2, '"[^"]*"?', '', 'g'),
                         '(HH24|HH12|RRRR|YYYY|YYY|DDD|YY|RR|MM|DD|HH|MI|SS|FM|Y)', '', 'gi')
                     ~ '[[:alnum:]]'
                    THEN karve_oracle.ora_error('ORA-01821: date format not recognized',
                                             $1::text || $2)::text
                ELSE pg_catalog.to_char(karve_oracle.ora_timestamp($1),
                         karve_oracle.ora_fill_model(pg_catalog.regexp_replace(
                             pg_catalog.regexp_replace($2, 'RRRR', 'YYYY', 'gi'), 'RR', 'YY', 'gi')))
           END
$$;

-- A literal or a whole-number column would otherwise find the server's own
-- to_char of its exact type first.
CREATE FUNCTION karve_oracle.to_char(x numeric, model text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT karve_oracle.to_char($1::double precision, $2)
$$;

CREATE FUNCTION karve_oracle.to_char(x integer, model text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT karve_oracle.to_char($1::double precision, $2)
$$;

CREATE FUNCTION karve_oracle.to_char(x bigint, model text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT karve_oracle.to_char($1::double precision, $2)
$$;

-- trunc(date, model): the start of the date's day, week (from Sunday, or the
-- ISO week from Monday), month, quarter or year.
CREATE FUNCTION karve_oracle.trunc(x double precision, model text) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL
                WHEN pg_catalog.upper(pg_catalog.btrim($2)) IN ('DD', 'DDD', 'J')
                    THEN karve_oracle.ora_date_value(date_trunc('day', t))
                WHEN pg_catalog.upper(pg_catalog.btrim($2)) IN ('DAY', 'DY', 'D')
                    THEN karve_oracle.ora_date_value(date_trunc('day', t)
                         - make_interval(days => extract(dow FROM t)::integer))
                WHEN pg_catalog.upper(pg_catalog.btrim($2)) IN ('MM', 'MON', 'MONTH', 'RM')
                    THEN karve_oracle.ora_date_value(date_trunc('month', t))
                WHEN pg_catalog.upper(pg_catalog.btrim($2)) = 'Q'
                    THEN karve_oracle.ora_date_value(date_trunc('quarter', t))
                WHEN pg_catalog.upper(pg_catalog.btrim($2))
                     IN ('YYYY', 'YYY', 'YY', 'Y', 'YEAR', 'SYYYY', 'RRRR', 'RR')
                    THEN karve_oracle.ora_date_value(date_trunc('year', t))
                WHEN pg_catalog.upper(pg_catalog.btrim($2)) = 'IW'
                    THEN karve_oracle.ora_date_value(date_trunc('week', t))
                ELSE karve_oracle.ora_error('ORA-01899: bad precision specifier', $1::text || $2) END
    FROM (SELECT karve_oracle.ora_timestamp($1) AS t) v
$$;

-- round(date, model): the nearest day (up from noon), month (up from the
-- 16th), quarter (up from the 16th of its second month), year (up from
-- July), ISO week (up from Thursday noon) or week from Sunday (up from
-- Wednesday noon).
CREATE FUNCTION karve_oracle.round(x double precision, model text) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL
                WHEN m IN ('DD', 'DDD', 'J')
                    THEN karve_oracle.ora_date_value(date_trunc('day', t + interval '12 hours'))
                WHEN m IN ('MM', 'MON', 'MONTH', 'RM')
                    THEN karve_oracle.ora_date_value(date_trunc('month', t)
                         + CASE WHEN extract(day FROM t) >= 16 THEN interval '1 month'
                                ELSE interval '0' END)
                WHEN m = 'Q'
                    THEN karve_oracle.ora_date_value(date_trunc('quarter', t)
                         + CASE WHEN (extract(month FROM t) - 1)::integer % 3 = 2
                                     OR ((extract(month FROM t) - 1)::integer % 3 = 1
                                         AND extract(day FROM t) >= 16)
                                THEN interval '3 months' ELSE interval '0' END)
                WHEN m IN ('YYYY', 'YYY', 'YY', 'Y', 'YEAR', 'SYYYY', 'RRRR', 'RR')
                    THEN karve_oracle.ora_date_value(date_trunc('year', t)
                         + CASE WHEN extract(month FROM t) >= 7 THEN interval '1 year'
                                ELSE interval '0' END)
                WHEN m = 'IW'
                    THEN karve_oracle.ora_date_value(date_trunc('week', t)
                         + CASE WHEN t - date_trunc('week', t) >= interval '3 days 12 hours'
                                THEN interval '7 days' ELSE interval '0' END)
                WHEN m IN ('DAY', 'DY', 'D')
                    THEN karve_oracle.ora_date_value(date_trunc('day', t)
                         - make_interval(days => extract(dow FROM t)::integer)
                         + CASE WHEN t - date_trunc('day', t) + make_interval(
                                         days => extract(dow FROM t)::integer)
                                     >= interval '3 days 12 hours'
                                THEN interval '7 days' ELSE interval '0' END)
                ELSE karve_oracle.ora_error('ORA-01899: bad precision specifier', $1::text || $2) END
    FROM (SELECT karve_oracle.ora_timestamp($1) AS t, pg_catalog.upper(pg_catalog.btrim($2)) AS m) v
$$;

-- The first date after x on the weekday named in English (its name or its
-- three-letter abbreviation, any case, letters after that ignored), the time kept.
CREATE FUNCTION karve_oracle.next_day(x double precision, weekday text) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL
                WHEN w IS NULL
                    THEN karve_oracle.ora_error('ORA-01846: not a valid day of the week',
                                                $1::text || $2)
                ELSE karve_oracle.ora_date_value(
                         t + make_interval(days => (w - extract(isodow FROM t)::integer + 6) % 7 + 1))
           END
    FROM (SELECT karve_oracle.ora_timestamp($1) AS t,
                 pg_catalog.array_position(ARRAY['MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT', 'SUN'],
                     pg_catalog.upper(pg_catalog.substr(pg_catalog.btrim($2), 1, 3))) AS w) v
$$;

-- The last day of the date's month, the time kept.
CREATE FUNCTION karve_oracle.last_day(x double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT karve_oracle.ora_date_value(date_trunc('month', t) + interval '1 month - 1 day'
                                        + (t - date_trunc('day', t)))
    FROM (SELECT karve_oracle.ora_timestamp($1) AS t) v
$$;

-- Whole months added (the count truncated); a month's last day gives the
-- last day of the month reached, a day past its end that month's last day.
CREATE FUNCTION karve_oracle.add_months(x double precision, months double precision)
RETURNS double precision LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT karve_oracle.ora_date_value(
               CASE WHEN t::date = (date_trunc('month', t) + interval '1 month - 1 day')::date
                    THEN date_trunc('month', t)
                         + make_interval(months => pg_catalog.trunc($2)::integer + 1)
                         - interval '1 day' + (t - date_trunc('day', t))
                    ELSE t + make_interval(months => pg_catalog.trunc($2)::integer) END)
    FROM (SELECT karve_oracle.ora_timestamp($1) AS t) v
$$;

-- Months from b to a: whole when both fall on the same day of the month or
-- both on a month's last day, otherwise the rest in 31-day months, times included.
CREATE FUNCTION karve_oracle.months_between(a double precision, b double precision)
RETURNS double precision LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT ((extract(year FROM ta) - extract(year FROM tb)) * 12
            + extract(month FROM ta) - extract(month FROM tb))::double precision
           + CASE WHEN extract(day FROM ta) = extract(day FROM tb)
                       OR (ta::date = (date_trunc('month', ta) + interval '1 month - 1 day')::date
                           AND tb::date = (date_trunc('month', tb) + interval '1 month - 1 day')::date)
                  THEN 0::double precision
                  ELSE (extract(day FROM ta) - extract(day FROM tb))::double precision / 31
                       + (extract(epoch FROM ta - date_trunc('day', ta))
                          - extract(epoch FROM tb - date_trunc('day', tb)))::double precision
                         / (86400 * 31) END
    FROM (SELECT karve_oracle.ora_timestamp($1) AS ta, karve_oracle.ora_timestamp($2) AS tb) v
$$;

-- Position of the occurrence-th match of sub, searching forwards from start,
-- or backwards from the end when start is negative; 0 when there is none.
CREATE FUNCTION karve_oracle.instr(s text, sub text, start integer, occurrence integer)
RETURNS integer LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    n integer := pg_catalog.length(s);
    m integer := pg_catalog.length(sub);
    pos integer;
    found integer := 0;
BEGIN
    IF s IS NULL OR sub IS NULL OR start IS NULL OR occurrence IS NULL THEN
        RETURN NULL;
    END IF;
    IF occurrence < 1 THEN
        RAISE EXCEPTION USING MESSAGE =
            format('ORA-01428: argument ''%s'' is out of range', occurrence);
    END IF;
    IF start = 0 THEN
        RETURN 0;
    END IF;
    pos := CASE WHEN start > 0 THEN start ELSE least(n + start + 1, n - m + 1) END;
    WHILE pos >= 1 AND pos + m - 1 <= n LOOP
        IF pg_catalog.substr(s, pos, m) = sub THEN
            found := found + 1;
            IF found = occurrence THEN
                RETURN pos;
            END IF;
        END IF;
        pos := pos + CASE WHEN start > 0 THEN 1 ELSE -1 END;
    END LOOP;
    RETURN 0;
END
$$;

CREATE FUNCTION karve_oracle.instr(s text, sub text, start integer) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT karve_oracle.instr($1, $2, $3, 1)
$$;

CREATE FUNCTION karve_oracle.instr(s text, sub text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT karve_oracle.instr($1, $2, 1, 1)
$$;

CREATE FUNCTION karve_oracle."user"() RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT current_setting('karve.usuario', true)
$$;
)SQL");
}

} // namespace karve::db

#pragma once

#include <QString>

struct sqlite3;

namespace karve::db {

// The Oracle built-in functions that adapted statements call, registered on a
// SQLite connection under their plain names (overriding SQLite's own upper,
// lower, substr, round and trunc, and its sum and avg, which add exact
// decimals as the server does), plus "ora_div", "decode_eq", "sysdate" and
// "user", which adapted statements call in place of operators and pseudo-columns.
// A function that fails reports the server's message ("ORA-01476: divisor is
// equal to zero", "ORA-01722: invalid number", ...).
class SqliteOracleFunctions {
public:
    struct Settings {
        QString userName; // value of USER
    };
    // Registers the functions on the connection and makes LIKE case-sensitive;
    // settings are copied per connection. Throws EDatabaseError when SQLite refuses.
    static void install(sqlite3* db, const Settings& settings);
};

} // namespace karve::db

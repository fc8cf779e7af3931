#pragma once

#include <QString>
#include <QStringList>

namespace karve::db {

// Rewrites a statement written for the host's Oracle server into SQLite
// statements that do the same on the stand-in database, relying on the
// functions that SqliteOracleFunctions registers (and on the routines the
// stand-in registers under quoted dotted names).
//
// On PostgreSQL the same rewrite applies (the server holds the built-ins and
// the routines under the same names); only the session's value lists differ:
// karve.clausula_in names the session's temporary table, and an INSERT into
// it goes through the temporary view that converts the texts it receives.
class OracleDialectAdapter {
public:
    // PostgresPerCall: a server database made before it offered the stock
    // balances of every key at once; its routines are called once per row.
    enum class Target { Sqlite, Postgres, PostgresPerCall };

    // Parentheses and CASE expressions nest at most this deep; the server
    // refuses deeper statements too.
    static constexpr int kMaxNesting = 128;

    // Returns the statements that together do what the Oracle text does, in order
    // (an anonymous block becomes several). Parameters stay as ":name" tokens.
    // Anything not understood is passed through as written (the engine then fails with its
    // message). Throws karve::EDatabaseError for a statement nested deeper than kMaxNesting.
    static QStringList adapt(const QString& oracleSql, Target target = Target::Sqlite);
};

} // namespace karve::db

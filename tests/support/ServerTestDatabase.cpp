/*
 * Creates, empties and drops one PostgreSQL scratch database per test process. The first openFresh
 * connects to the server named by KARVE_TEST_PG_URI, recreates a database named after the process
 * id, has PgServerDatabase create the host's schemas in it with no content, and registers
 * dropScratch to run at exit. Later calls truncate the scratch tables instead. Both paths end by
 * opening an engine connection on the scratch URI that is kept in the file-level globals.
 */
#include "ServerTestDatabase.h"

#include "Exception.h"
#include "PgServerDatabase.h"
#include "PostgresConnectionInfo.h"
#include "SqlQuote.h"
#include "StandInEngineBinding.h"

#include <QCoreApplication>
#include <cstdlib>
#include <libpq-fe.h>

namespace karve::test {

namespace {

// This is set only once the database has been created. An empty name therefore means openFresh has
// not yet succeeded, and dropScratch has nothing to remove.
QString g_scratchName;
QString g_scratchUri;

// Runs one statement and throws the server's message unless the statement finished as a command or
// a row-returning query. The result is cleared before the throw.
void run(PGconn* conn, const QString& sql) {
    PGresult* r = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw Exception(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
}

// A failed connection is finished before the throw, so its handle does not outlive the call.
PGconn* connect(const QString& uri) {
    PGconn* conn = PQconnectdb(uri.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString m = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        throw Exception(QStringLiteral("Test server unreachable: %1").arg(m));
    }
    return conn;
}

// Runs at process exit. FORCE ends any sessions still attached, and the result of the drop is not
// checked.
void dropScratch() {
    if (g_scratchName.isEmpty())
        return;
    PGconn* conn = PQconnectdb(ServerTestDatabase::uri().toUtf8().constData());
    if (PQstatus(conn) == CONNECTION_OK) {
        const QByteArray sql = QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                                   .arg(SqlQuote::identifier(g_scratchName))
                                   .toUtf8();
        PQclear(PQexec(conn, sql.constData()));
    }
    PQfinish(conn);
}

} // namespace

QString ServerTestDatabase::uri() {
    return qEnvironmentVariable("KARVE_TEST_PG_URI");
}

bool ServerTestDatabase::wanted() {
    return qEnvironmentVariable("KARVE_TEST_ENGINE") == QLatin1String("postgres");
}

QString ServerTestDatabase::scratchUri() {
    return g_scratchUri;
}

quintptr ServerTestDatabase::openFresh(const QString& userName) {
    if (uri().isEmpty())
        throw Exception(QStringLiteral("KARVE_TEST_PG_URI is not set"));
    // First call in this process. A leftover database with the same name is dropped before the new
    // one is made from template0.
    if (g_scratchName.isEmpty()) {
        const QString name =
            QStringLiteral("karve_test_%1").arg(QCoreApplication::applicationPid());
        PGconn* admin = connect(uri());
        try {
            run(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                           .arg(SqlQuote::identifier(name)));
            run(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'")
                           .arg(SqlQuote::identifier(name)));
        } catch (...) {
            PQfinish(admin);
            throw;
        }
        PQfinish(admin);
        g_scratchName = name;
        // Registered only once, because this branch runs only while g_scratchName is still empty.
        std::atexit(dropScratch);
        g_scratchUri = db::PostgresConnectionInfo::parse(uri()).withDatabase(name);
        standin::StandInDatabase::CreateOptions options;
        options.content = standin::StandInDatabase::Content::Empty;
        options.rolePassword = QStringLiteral("test-role-password");
        pgserver::PgServerDatabase::create(g_scratchUri, options);
    } else {
        // Every table but dual and the role goes back to empty.
        PGconn* conn = connect(g_scratchUri);
        try {
            // All matching tables go into a single TRUNCATE, so references among them do not block
            // it. RESTART IDENTITY also resets their sequences.
            run(conn, QStringLiteral(
                          "DO $$ DECLARE t text; BEGIN "
                          "SELECT string_agg(format('%I.%I', schemaname, tablename), ', ') INTO t "
                          "FROM pg_tables WHERE schemaname IN ('karve', 'karve_fis', 'karve_mat', "
                          "'karve_ven', 'karve_fin', 'karve_ger') AND NOT (schemaname = 'karve' "
                          "AND tablename IN ('dual', 'papel_banco')); "
                          "EXECUTE 'TRUNCATE ' || t || ' RESTART IDENTITY'; END $$"));
        } catch (...) {
            PQfinish(conn);
            throw;
        }
        PQfinish(conn);
    }
    // The handle lives in the engine's default session. TestDatabase closes it in its destructor.
    return host::StandInEngineBinding::openConnection(g_scratchUri, userName);
}

} // namespace karve::test

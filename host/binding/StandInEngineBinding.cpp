/*
 * Links the engine's db::Session to StandInDatabase folders. install registers the embedded schema
 * names and an unfinished-database marker, and adds a SQLite extension that configures each raw
 * connection and installs HostRoutines for that connection's user. openConnection runs install
 * first, then opens a PostgreSQL connection when the text looks like a server, or a SQLite
 * connection on the folder otherwise.
 */
#include "StandInEngineBinding.h"

#include "Connection.h"
#include "HostRoutines.h"
#include "PostgresConnectionInfo.h"
#include "Session.h"
#include "StandInDatabase.h"
#include "StandInSchema.h"

#include <QDir>
#include <QFileInfo>

namespace karve::host {

void StandInEngineBinding::install() {
    // A function-local flag: the first call does the work, and later calls return at once.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Tests of a run stopped midway slow the stand-in down in a child
    // process this way (see HostRoutines::setTestDelay).
    bool delayGiven = false;
    // delayGiven is set only when the variable exists and parses as an integer. Otherwise the test
    // delay is left as it was.
    const int delay = qEnvironmentVariableIntValue("KARVE_STANDIN_TEST_DELAY_US", &delayGiven);
    if (delayGiven)
        standin::HostRoutines::setTestDelay(delay);
    db::Session::setEmbeddedSchemas(standin::StandInSchema::schemaNames(),
                                    standin::StandInDatabase::unfinishedMarkName(),
                                    QStringLiteral("Make it again with karve-db create."));
    // The callback receives each raw handle with its Connection, so the routines are bound to that
    // connection's user name.
    db::Session::addSqliteExtension([](sqlite3* raw, const db::Connection& connection) {
        standin::StandInDatabase::configureConnection(raw);
        standin::HostRoutines::install(raw, connection.userName());
    });
}

quintptr StandInEngineBinding::openConnection(const QString& folder, const QString& userName) {
    install();
    db::ParamList params;
    params.setValue(QStringLiteral("USER NAME"), userName);
    // Server text is passed as URI, and anything else as PATH. USER NAME is set either way, and
    // the new connection's handle is returned.
    if (isServer(folder)) {
        params.setValue(QStringLiteral("URI"), folder);
        return db::Session::defaultSession()
            .openConnection(QStringLiteral("POSTGRESQL"), params)
            ->handle();
    }
    params.setValue(QStringLiteral("PATH"), folder);
    return db::Session::defaultSession().openConnection(QStringLiteral("SQLITE"), params)->handle();
}

bool StandInEngineBinding::isServer(const QString& database) {
    return db::PostgresConnectionInfo::looksLikeServer(database);
}

// An existing database is left untouched. Otherwise one is created with Demo content.
bool StandInEngineBinding::ensureDemoDatabase(const QString& folder) {
    if (standin::StandInDatabase::exists(folder))
        return false;
    standin::StandInDatabase::CreateOptions options;
    options.content = standin::StandInDatabase::Content::Demo;
    standin::StandInDatabase::create(folder, options);
    return true;
}

} // namespace karve::host

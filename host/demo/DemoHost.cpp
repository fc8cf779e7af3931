/*
 * Drives a report module the way a host would. It picks or creates the database folder, opens a
 * connection through StandInEngineBinding, and sets the company and writes session rows into
 * karve.karve_session through a host-named Database component. It then loads the shared library,
 * resolves DBSync, the report entry and LibExit, and calls them in that order. DBSync gets the
 * connection handle before the report runs, and LibExit runs before the library is unloaded and
 * the connection closed. In non-modal mode a LastWindowWatch keeps the event loop alive while the
 * module shows a window.
 */
#include "DemoHost.h"

#include "Connection.h"
#include "Database.h"
#include "Exception.h"
#include "LastWindowWatch.h"
#include "Query.h"
#include "Session.h"
#include "StandInEngineBinding.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLibrary>
#include <QStandardPaths>
#include <cstdio>

namespace karve::host {

namespace {
using DBSyncFn = void (*)(void*, void*, void*);
using ReportFn = void (*)(void*, unsigned char);
using LibExitFn = void (*)();

// The host's own component on its connection, for its own statements.
struct HostDatabase {
    // Naming the component "KarveHost" and adopting the handle lets any Query whose database name
    // is "KarveHost" run on the already opened connection.
    db::Database database{nullptr};
    explicit HostDatabase(quintptr handle) {
        database.setDatabaseName(QStringLiteral("KarveHost"));
        database.adoptHandle(handle);
    }
};
} // namespace

QString DemoHost::defaultDatabaseFolder() {
    // When no writable location is reported, falls back to the home folder: home /home/u gives
    // /home/u/.local/share/karve/demo-db.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/karve/demo-db");
}

void DemoHost::addSessionOptions(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("db"), QStringLiteral("Database folder or PostgreSQL URI."),
                      QStringLiteral("folder")});
    // language and company default to "1". db has no default, so leaving it out yields an empty
    // value, which run takes to mean the default folder.
    parser.addOption({QStringLiteral("language"),
                      QStringLiteral("1 Portuguese, 2 Spanish, 3 English."), QStringLiteral("n"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("company"), QStringLiteral("Current company."),
                      QStringLiteral("n"), QStringLiteral("1")});
}

DemoHost::Options DemoHost::sessionOptions(const QCommandLineParser& parser) {
    Options options;
    options.database = parser.value(QStringLiteral("db"));
    // toInt gives 0 for non-numeric input; no range check is made.
    options.language = parser.value(QStringLiteral("language")).toInt();
    options.company = parser.value(QStringLiteral("company")).toInt();
    return options;
}

// Sets the company through SET_EMPRESA first, then reuses the same Query for four inserts. Each
// name gets the "*BDE*" prefix, and n_value numbers the rows 1 to 4 in list order: DEFAULT COMPANY
// is stored as "*BDE*DEFAULT COMPANY" with n_value 2.
void DemoHost::writeSessionRows(quintptr handle, const Options& options, const QString& folder) {
    HostDatabase host(handle);
    db::Query q;
    q.setDatabaseName(QStringLiteral("KarveHost"));
    q.setSqlText(QStringLiteral("BEGIN KARVE.PKG_KARVE.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(options.company);
    q.execSql();
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("LANGUAGE"), QString::number(options.language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(options.company)},
        {QStringLiteral("PATH"), folder},
        {QStringLiteral("USER NAME"), QStringLiteral("KARVE")},
    };
    q.setSqlText(QStringLiteral(
        "insert into karve.karve_session (name, c_value, n_value) values (:name, :valor, :ordem)"));
    int order = 1;
    for (const auto& [name, value] : rows) {
        q.paramByName(QStringLiteral("name")).setAsString(QStringLiteral("*BDE*") + name);
        q.paramByName(QStringLiteral("valor")).setAsString(value);
        q.paramByName(QStringLiteral("ordem")).setAsInteger(order++);
        q.execSql();
    }
}

int DemoHost::run(const Options& options) {
    try {
        const QString folder =
            options.database.isEmpty() ? defaultDatabaseFolder() : options.database;
        // A database is created only when no --db was given; a given folder or URI is used as is.
        if (options.database.isEmpty() && StandInEngineBinding::ensureDemoDatabase(folder))
            std::fprintf(stderr, "Created the demo database in %s\n", qPrintable(folder));
        const quintptr handle = StandInEngineBinding::openConnection(folder);
        writeSessionRows(handle, options, folder);

        // Without an explicit path, libkarve_dre.so is taken from the executable's own folder.
        const QString modulePath = options.modulePath.isEmpty()
                                       ? QDir(QCoreApplication::applicationDirPath())
                                             .filePath(QStringLiteral("libkarve_dre.so"))
                                       : options.modulePath;
        QLibrary module(modulePath);
        if (!module.load()) {
            std::fprintf(stderr, "Cannot load the module: %s\n", qPrintable(module.errorString()));
            return 1;
        }
        auto dbSync = reinterpret_cast<DBSyncFn>(module.resolve("DBSync"));
        auto report =
            reinterpret_cast<ReportFn>(module.resolve("Ex_F_RDemonstrativoResultadoExercicio"));
        auto libExit = reinterpret_cast<LibExitFn>(module.resolve("LibExit"));
        // If any of the three exports is missing, none of them is called.
        if (!dbSync || !report || !libExit) {
            std::fprintf(stderr, "The module lacks an entry point\n");
            return 1;
        }
        // The connection handle goes in the second argument; the first and third are null.
        dbSync(nullptr, reinterpret_cast<void*>(handle), nullptr);
        if (!options.smoke) {
            if (options.modal) {
                // The second argument is 1 for modal and 0 otherwise.
                report(nullptr, 1);
            } else {
                // The host has no window of its own: it lives as long as the
                // module shows one.
                LastWindowWatch watch;
                report(nullptr, 0);
                // The event loop is entered only if a window is still visible once the report call
                // returns.
                if (LastWindowWatch::anyWindowVisible())
                    QApplication::exec();
                // Windows closed last are released before the module goes.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
        // Reached only on success. The module's exit routine runs before the library is unloaded
        // and the connection is closed.
        libExit();
        module.unload();
        db::Session::defaultSession().closeConnection(handle);
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

} // namespace karve::host

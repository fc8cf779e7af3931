#pragma once

#include <QString>
#include <QtGlobal>

class QCommandLineParser;
class QLibrary;

namespace karve::host {

// Stands in for the host application: opens its database, hands its session
// over through karve.karve_session, loads the module and calls its exports
// in the host's order.
class DemoHost {
public:
    struct Options {
        QString database; // folder; empty = the demo database in the user's data folder
        int language = 1; // 1 Portuguese, 2 Spanish, 3 English
        int company = 1;
        bool modal = true;
        bool smoke = false; // load, sync and unload without a window
        QString modulePath; // empty = libkarve_dre.so beside the executable
    };

    static QString defaultDatabaseFolder();
    // --db, --language and --company, shared by the demo programs.
    static void addSessionOptions(QCommandLineParser& parser);
    static Options sessionOptions(const QCommandLineParser& parser);
    // Returns the process exit code; never throws.
    static int run(const Options& options);
    // Writes the handed-over parameters into the session table.
    static void writeSessionRows(quintptr handle, const Options& options, const QString& folder);
};

} // namespace karve::host

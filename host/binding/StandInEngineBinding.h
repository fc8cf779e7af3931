#pragma once

#include <QString>
#include <QtGlobal>

namespace karve::host {

// Ties the embedded stand-in server to the database engine: every SQLite
// connection the process opens gets the host's server routines, and a
// database folder opens as a connection of the engine's default session.
class StandInEngineBinding {
public:
    // Idempotent.
    static void install();
    // Opens a connection on a database folder, or on a PostgreSQL server when
    // given its URI, for the given user; returns its handle.
    static quintptr openConnection(const QString& folder,
                                   const QString& userName = QStringLiteral("KARVE"));
    // True when the text names a PostgreSQL server (a URI or key=value string).
    static bool isServer(const QString& database);
    // Creates a demo database at folder when it holds none. Returns true when it created one.
    static bool ensureDemoDatabase(const QString& folder);
};

} // namespace karve::host

#pragma once

#include <QString>
#include <sqlite3.h>

namespace karve::standin {

// A stand-in database is a folder with one SQLite file per schema. A
// connection opens :memory: as main and attaches each file under its schema
// name, so "karve_mat.grupo" resolves natively.
class StandInDatabase {
public:
    enum class Content { Empty, Demo, Scale };

    struct CreateOptions {
        Content content = Content::Empty;
        int scale = 1;        // Scale only: the size factor N
        double asOf = 0;      // last day the data covers; 0 = today
        QString rolePassword; // password of role KARVE_USER; empty = random
    };

    // Creates the folder (it must not hold files yet), the six files and the
    // chosen data. Returns the role password in force. Throws karve::Exception.
    // While it builds, the folder holds the unfinished mark, which keeps every
    // connection out; the mark goes last, once the files are on disk, so the
    // database is seen complete or not at all, even when the process is
    // killed. A folder whose build was stopped (the mark without a live
    // builder) is built again; one another process is building is refused.
    static QString create(const QString& folder, const CreateOptions& options);

    // The file whose presence tells a folder that is not (yet) a whole database.
    static QString unfinishedMarkName();

    // Opens :memory: and attaches the six files read-write. The caller closes
    // with sqlite3_close. Throws karve::EDatabaseError, also for a folder
    // whose build did not finish.
    static sqlite3* openRaw(const QString& folder);

    // Sizes the page caches of a connection's schemas, as a server keeps its
    // working set in memory instead of reading every page from the file, and
    // puts every schema file in write-ahead-log mode.
    static void configureConnection(sqlite3* db);

    // The server's message with what it leaves out: which of the folder's
    // files is not a database or is damaged, and whether the folder or a file
    // refuses writing. Other messages come back as they are.
    static QString describeFailure(const QString& folder, const QString& message);

    // True when the folder holds all six files and its build finished.
    static bool exists(const QString& folder);
    // Empty when exists(folder); else what is wrong (no database, a file
    // missing, its build unfinished) and how to make it again.
    static QString problem(const QString& folder);
};

} // namespace karve::standin

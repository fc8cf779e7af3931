#pragma once

#include <QString>
#include <sqlite3.h>

namespace karve::standin {

// The host database's server routines, registered on one raw connection that
// already has the six schemas attached. Names are the dotted lower-case names
// the SQL dialect uses, quoted: "karve_mat.custo_medio"(mat, d, emp).
//
// Each connection gets its own session state (current company, formats,
// enabled role, its value lists in temp.clausula_in) and its own cached
// prepared statements. The cached statements
// are finalized when the connection closes (through the connection's close
// trace); a caller that installs its own sqlite3_trace_v2 callback must call
// release() before closing.
class HostRoutines {
public:
    // userName is the database user of the connection (permissions compare it
    // without regard to case).
    static void install(sqlite3* db, const QString& userName);
    // Finalizes the cached statements of the connection; the routines stay
    // usable and prepare again on their next call.
    static void release(sqlite3* db);
    // For tests that watch a statement run: every connection installed from
    // now on pauses this long after each hundred steps of any statement, so
    // a small database reads as slowly as a large one (and an interrupt still
    // stops it between two pauses). 0, the default, turns it off.
    static void setTestDelay(int microsecondsPerHundredSteps);
};

} // namespace karve::standin

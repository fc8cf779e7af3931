#pragma once

namespace karve::db {
class ConnectionInterrupt;
}

namespace karve::reports {

// SIGINT and SIGTERM for the command line: a thread of its own takes them
// (they are blocked everywhere else), interrupts the query running on the
// registered connection and lets the program end by its own path, which
// writes nothing once a signal came (check()). A program that is still busy
// after kGraceMs (laying out pages, say) ends there with the same exit code.
class CommandInterruption {
public:
    static constexpr int kGraceMs = 800;

    // Call first in main, before any other thread starts.
    static void install();
    // The signal taken, 0 before any.
    static int signal();
    // 130 for SIGINT, 143 for SIGTERM (128 + the signal's number).
    static int exitCode();
    // Throws the silent abort once a signal came.
    static void check();
    // The connection whose statement a signal interrupts (null: none).
    static void setTarget(db::ConnectionInterrupt* target);
};

} // namespace karve::reports

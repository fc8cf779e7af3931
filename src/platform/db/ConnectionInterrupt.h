#pragma once

#include <QString>
#include <atomic>
#include <mutex>

struct sqlite3;
struct pg_cancel;

namespace karve::db {

class Connection;

// Stops the statement a connection is running, from any thread: SQLite's
// interrupt on the stand-in, a cancel request on PostgreSQL. Made on the
// connection's own thread while it is open; disarm() before the connection
// closes, after which interrupt() only records the request.
class ConnectionInterrupt {
public:
    explicit ConnectionInterrupt(const Connection& connection);
    ~ConnectionInterrupt();
    ConnectionInterrupt(const ConnectionInterrupt&) = delete;
    ConnectionInterrupt& operator=(const ConnectionInterrupt&) = delete;

    // Thread-safe; the statement running now (or the next one to start, on
    // SQLite while another is still running) fails with the engine's error.
    void interrupt();
    bool interrupted() const { return m_interrupted.load(); }
    // The connection is about to close: later requests no longer reach it.
    void disarm();

private:
    std::mutex m_mutex;
    sqlite3* m_sqlite = nullptr;
    pg_cancel* m_pgCancel = nullptr;
    std::atomic<bool> m_interrupted{false};
};

} // namespace karve::db

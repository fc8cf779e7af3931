#pragma once

namespace karve::db {

class Session;

// Makes a session the default one of the calling thread while it lives: a
// worker that reads on a connection of its own names the same aliases as the
// window's thread (Data_Base), and every query, batch and snapshot it
// creates or runs there finds its own connection. Other threads keep theirs.
class ThreadSession {
public:
    explicit ThreadSession(Session& session);
    ~ThreadSession();
    ThreadSession(const ThreadSession&) = delete;
    ThreadSession& operator=(const ThreadSession&) = delete;

    // The session set for this thread, or null.
    static Session* current();

private:
    Session* m_previous;
};

} // namespace karve::db

/*
 * Sets this thread's session while alive and restores the previous one, so instances nest.
 */
#include "ThreadSession.h"

namespace karve::db {

namespace {
thread_local Session* t_session = nullptr;
}

ThreadSession::ThreadSession(Session& session) : m_previous(t_session) {
    t_session = &session;
}

ThreadSession::~ThreadSession() {
    t_session = m_previous;
}

Session* ThreadSession::current() {
    return t_session;
}

} // namespace karve::db

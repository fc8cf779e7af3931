/*
 * Each object makes its sink current for its thread until destroyed, then restores the one before,
 * so step() reaches only the innermost live sink.
 */
#include "StatementRunProgress.h"

namespace karve::reports {

namespace {
thread_local StatementRunProgress* t_current = nullptr;
}

StatementRunProgress::StatementRunProgress(Sink sink)
    : m_sink(std::move(sink)), m_previous(t_current) {
    t_current = this;
}

StatementRunProgress::~StatementRunProgress() {
    t_current = m_previous;
}

void StatementRunProgress::step(StatementStep step) {
    if (t_current && t_current->m_sink)
        t_current->m_sink(step);
}

} // namespace karve::reports

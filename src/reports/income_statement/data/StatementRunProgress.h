#pragma once

#include <functional>

namespace karve::reports {

// The queries a statement run reads, in order; a comparative reads each for
// all its periods at once.
enum class StatementStep {
    Stock, // opening stock, purchases, sales and closing stock (one query)
    Receipts,
    Payments,
    Expenses,
    Results, // updated gross profit and net result
    Count
};

// Where a statement run tells which query it is about to read. A runner sets
// a sink for its thread while the run lives; the sink may stop the run by
// throwing (a cancel). Without a sink, step() does nothing, so the command
// line and tests read as before.
class StatementRunProgress {
public:
    using Sink = std::function<void(StatementStep)>;
    explicit StatementRunProgress(Sink sink);
    ~StatementRunProgress();
    StatementRunProgress(const StatementRunProgress&) = delete;
    StatementRunProgress& operator=(const StatementRunProgress&) = delete;

    static void step(StatementStep step);

private:
    Sink m_sink;
    StatementRunProgress* m_previous;
};

} // namespace karve::reports

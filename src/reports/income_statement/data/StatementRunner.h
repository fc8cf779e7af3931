#pragma once

#include "StatementRunProgress.h"

#include "ParamList.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace karve::db {
class ConnectionInterrupt;
}

namespace karve::db {
class Connection;
}

namespace karve::reports {

// Runs a statement off the calling (window's) thread, on a connection of its
// own to the database behind the calling thread's Data_Base: same driver, same
// parameters. Inside the work that connection is the thread's Data_Base, so
// the statement's queries, value lists, batches and snapshots are all its
// own; it closes when the work ends, taking the run's value lists with it.
// A cancel interrupts the query running then; the outcome is reported on the
// calling thread, where a failure of the work is raised again as it was.
class StatementRunner : public QObject {
    Q_OBJECT
public:
    enum class Outcome { None, Finished, Failed, Cancelled };

    explicit StatementRunner(QObject* parent = nullptr);
    // Cancels a run still going and waits for it.
    ~StatementRunner() override;

    // Starts work on a thread of its own. Throws EDatabaseError when the
    // calling thread has no Data_Base connection; false while a run goes on.
    bool start(std::function<void()> work);
    bool running() const { return m_running; }
    // Any thread. Stops the query running now and every later step.
    void cancel();
    bool cancelRequested() const { return m_cancel.load(); }
    // Blocks until the run has ended (its thread and connection are gone).
    void wait();
    // After the run: cancelled when cancel() came before finished() was
    // handled, whatever the work did; failed with the work's exception.
    Outcome outcome() const { return m_outcome; }
    // Raises the failure of the last run (EAbort when it was cancelled).
    void rethrow() const;

    // Every runner alive cancels and waits: the module leaves no thread behind.
    static void cancelAndWaitAll();
    // The driver name that opens another connection like this one.
    static QString driverOf(const db::Connection& connection);

Q_SIGNALS:
    // On the runner's thread, as the work reaches each query.
    void stepStarted(int step);
    void finished();

private:
    void runOnOwnConnection(const std::function<void()>& work);
    void finish();

    QString m_driver;
    db::ParamList m_params;
    QThread* m_thread = nullptr;
    bool m_running = false;
    std::atomic<bool> m_cancel{false};
    std::mutex m_interruptMutex;
    db::ConnectionInterrupt* m_interrupt = nullptr;
    std::exception_ptr m_error;
    Outcome m_outcome = Outcome::None;
};

} // namespace karve::reports

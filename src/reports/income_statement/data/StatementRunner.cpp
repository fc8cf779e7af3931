/*
 * start() copies the driver and parameters of the calling thread's Data_Base and runs the work on
 * a new QThread that opens its own Data_Base. cancel() sets a flag, which is checked at each
 * progress step, and breaks the running query through an interrupt published under a mutex.
 * finish() settles the outcome and deletes the thread; it is queued back to the runner's thread
 * when the thread ends, or called directly by wait().
 */
#include "StatementRunner.h"

#include "Connection.h"
#include "ConnectionInterrupt.h"
#include "Database.h"
#include "Exception.h"
#include "Session.h"
#include "ThreadSession.h"

#include <QList>
#include <QThread>

namespace karve::reports {

namespace {

// Every live runner registers here, so cancelAndWaitAll() can reach all of them; the list is built
// on first use.
QList<StatementRunner*>& runners() {
    static QList<StatementRunner*> list;
    return list;
}

} // namespace

StatementRunner::StatementRunner(QObject* parent) : QObject(parent) {
    runners().append(this);
}

StatementRunner::~StatementRunner() {
    runners().removeAll(this);
    cancel();
    wait();
}

bool StatementRunner::start(std::function<void()> work) {
    if (m_running)
        return false;
    db::Database* source = db::Session::defaultSession().findDatabase(QStringLiteral("Data_Base"));
    if (!source)
        throw EDatabaseError(QStringLiteral("Unknown database: Data_Base"));
    // Driver and parameters are copied here, on the calling thread, because the work thread opens
    // its connection from these copies alone.
    const db::Connection* connection = source->requireConnection();
    m_driver = driverOf(*connection);
    m_params = connection->params();
    m_cancel = false;
    m_error = nullptr;
    m_outcome = Outcome::None;
    m_running = true;
    m_thread = QThread::create([this, work = std::move(work)] { runOnOwnConnection(work); });
    m_thread->setObjectName(QStringLiteral("StatementRunner"));
    connect(m_thread, &QThread::finished, this, &StatementRunner::finish, Qt::QueuedConnection);
    m_thread->start();
    return true;
}

void StatementRunner::runOnOwnConnection(const std::function<void()>& work) {
    // Nothing leaves this thread but the exception object, taken up by the
    // runner's own thread.
    try {
        db::Session session(QStringLiteral("StatementRun"));
        db::ThreadSession own(session);
        db::Database database(nullptr, &session);
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setDriverName(m_driver);
        database.setParams(m_params);
        database.open();
        db::ConnectionInterrupt interrupt(*database.connection());
        {
            // Published under the mutex, so a concurrent cancel() sees either no interrupt yet,
            // which the flag check below catches, or a live one.
            std::lock_guard lock(m_interruptMutex);
            m_interrupt = &interrupt;
        }
        // Declared after the interrupt, so it is destroyed first: the pointer is cleared under the
        // mutex before the interrupt object goes away.
        struct Release {
            StatementRunner* runner;
            db::ConnectionInterrupt& interrupt;
            ~Release() {
                std::lock_guard lock(runner->m_interruptMutex);
                runner->m_interrupt = nullptr;
                interrupt.disarm();
            }
        } release{this, interrupt};
        StatementRunProgress progress([this](StatementStep step) {
            if (m_cancel)
                Abort();
            Q_EMIT stepStarted(static_cast<int>(step));
        });
        if (m_cancel)
            Abort();
        work();
    } catch (...) {
        // Any failure, including the abort a cancel raises, is kept here for rethrow() on the
        // runner's thread.
        m_error = std::current_exception();
    }
}

void StatementRunner::cancel() {
    m_cancel = true;
    std::lock_guard lock(m_interruptMutex);
    if (m_interrupt)
        m_interrupt->interrupt();
}

void StatementRunner::wait() {
    if (m_thread)
        m_thread->wait();
    finish();
}

void StatementRunner::finish() {
    // A queued finish arriving after wait() already ran finds no thread and returns, so finished()
    // is emitted once per run.
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_running = false;
    // Cancel wins over a failure, so a run cancelled after its work threw still reports Cancelled.
    m_outcome = m_cancel ? Outcome::Cancelled : m_error ? Outcome::Failed : Outcome::Finished;
    Q_EMIT finished();
}

void StatementRunner::rethrow() const {
    if (m_outcome == Outcome::Cancelled)
        Abort();
    if (m_outcome == Outcome::Failed && m_error)
        std::rethrow_exception(m_error);
}

QString StatementRunner::driverOf(const db::Connection& connection) {
    if (connection.isPostgres())
        return QStringLiteral("POSTGRESQL");
    if (connection.isSqlite())
        return QStringLiteral("SQLITE");
    return QStringLiteral("ORACLE");
}

void StatementRunner::cancelAndWaitAll() {
    for (StatementRunner* runner : runners()) {
        runner->cancel();
        runner->wait();
    }
}

} // namespace karve::reports

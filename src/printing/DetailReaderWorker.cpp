/*
 * Runs each request of a DetailReader against its source on the reading thread and turns every
 * outcome into a signal. The factory makes the source on the first open and is dropped after that.
 * open and read go through guarded; after a failure or a cancel, later requests do nothing. The
 * source pointer is swapped under m_sourceMutex, so cancel and canDrill on other threads see
 * either the whole source or none.
 */
#include "DetailReaderWorker.h"

#include "Exception.h"

namespace karve::printing {

DetailReaderWorker::DetailReaderWorker(std::function<std::unique_ptr<DetailSource>()> factory)
    : m_factory(std::move(factory)) {}

// The source is taken out under the lock, so a concurrent cancel or canDrill stops seeing it. It
// is then destroyed outside the lock.
DetailReaderWorker::~DetailReaderWorker() {
    std::unique_ptr<DetailSource> source;
    {
        std::lock_guard lock(m_sourceMutex);
        source = std::move(m_source);
    }
    // Closing a source (its query and connection) may fail; nothing leaves a destructor.
    try {
        source.reset();
    } catch (...) {
    }
}

// A pending cancel aborts before the step starts. An EAbort, or any failure while a cancel was
// requested, ends in cancelled(). Any other failure is kept in m_error and reported by failed().
// Either way, m_stopped makes later requests return with no signal.
template <typename F> void DetailReaderWorker::guarded(F&& step) {
    if (m_stopped)
        return;
    try {
        if (m_cancel)
            Abort();
        step();
        return;
    } catch (const EAbort&) {
    } catch (...) {
        if (!m_cancel) {
            m_stopped = true;
            m_error = std::current_exception();
            Q_EMIT failed();
            return;
        }
    }
    // A cancel: the engine's interrupt makes the statement fail with its own
    // error, which is not the user's concern.
    m_stopped = true;
    Q_EMIT cancelled();
}

void DetailReaderWorker::open(int firstRows) {
    guarded([&] {
        // The factory runs once; a second open would leave no source.
        std::unique_ptr<DetailSource> made = m_factory ? m_factory() : nullptr;
        m_factory = nullptr;
        {
            std::lock_guard lock(m_sourceMutex);
            m_source = std::move(made);
        }
        // No source: an empty header, sum column -1 and an empty row list at its end, so nothing
        // is read.
        if (!m_source) {
            Q_EMIT opened({}, {}, -1, 0);
            Q_EMIT rowsRead({}, true);
            return;
        }
        // A cancel that came while the factory ran stops before the source is opened.
        if (m_cancel)
            Abort();
        m_source->open();
        Q_EMIT opened(m_source->header(), m_source->columns(), m_source->sumColumn(),
                      m_source->sum());
        fetch(firstRows);
    });
}

void DetailReaderWorker::read(int maxRows) {
    guarded([&] {
        if (!m_source) {
            Q_EMIT rowsRead({}, true);
            return;
        }
        fetch(maxRows);
    });
}

void DetailReaderWorker::fetch(int maxRows) {
    QList<QVariantList> rows;
    if (!m_source->atEnd())
        rows = m_source->fetch(maxRows);
    // Rows read after a cancel are dropped, not reported.
    if (m_cancel)
        Abort();
    Q_EMIT rowsRead(rows, m_source->atEnd());
}

// The flag is set before the interrupt, so the failure the interrupt causes is taken for a cancel
// in guarded.
void DetailReaderWorker::cancel() {
    m_cancel = true;
    std::lock_guard lock(m_sourceMutex);
    if (m_source)
        m_source->interrupt();
}

// An exception from the source's answer counts as no drill.
bool DetailReaderWorker::canDrill(const QVariantList& row) const {
    std::lock_guard lock(m_sourceMutex);
    try {
        return m_source && m_source->canDrill(row);
    } catch (...) {
        return false;
    }
}

} // namespace karve::printing

#include "DetailReader.h"

#include "DetailReaderWorker.h"

#include <QList>
#include <QThread>

#include <mutex>

namespace karve::printing {

namespace {

// The reading thread ends with the last reader on it (a detail and the
// further details drilled from it share one, as their sources share a
// connection).
std::shared_ptr<QThread> newReadingThread() {
    std::shared_ptr<QThread> thread(new QThread, [](QThread* t) {
        t->quit();
        t->wait();
        delete t;
    });
    thread->setObjectName(QStringLiteral("DetailReader"));
    thread->start();
    return thread;
}

std::mutex g_liveMutex;

// The readers on threads of their own, for the module's unload.
QList<DetailReader*>& liveReaders() {
    static QList<DetailReader*> readers;
    return readers;
}

} // namespace

std::unique_ptr<DetailReader> DetailReader::inBackground(Factory factory) {
    return std::unique_ptr<DetailReader>(new DetailReader(newReadingThread(), std::move(factory)));
}

std::unique_ptr<DetailReader> DetailReader::inPlace(std::unique_ptr<DetailSource> source) {
    auto shared = std::make_shared<std::unique_ptr<DetailSource>>(std::move(source));
    return std::unique_ptr<DetailReader>(
        new DetailReader(nullptr, [shared] { return std::move(*shared); }));
}

DetailReader::DetailReader(std::shared_ptr<QThread> thread, Factory factory)
    : m_thread(std::move(thread)) {
    if (m_thread) {
        m_worker = new DetailReaderWorker(std::move(factory));
        m_worker->moveToThread(m_thread.get());
        std::lock_guard lock(g_liveMutex);
        liveReaders() << this;
    } else {
        m_ownedWorker = std::make_shared<DetailReaderWorker>(std::move(factory));
        m_worker = m_ownedWorker.get();
    }
    connect(m_worker, &DetailReaderWorker::opened, this, &DetailReader::opened);
    connect(m_worker, &DetailReaderWorker::rowsRead, this, [this](const auto& rows, bool atEnd) {
        answered();
        Q_EMIT rowsRead(rows, atEnd);
    });
    connect(m_worker, &DetailReaderWorker::failed, this, [this] {
        answered();
        m_error = m_worker->error();
        Q_EMIT failed();
    });
    connect(m_worker, &DetailReaderWorker::cancelled, this, [this] {
        answered();
        Q_EMIT cancelled();
    });
}

DetailReader::~DetailReader() {
    disconnect(m_worker, nullptr, this, nullptr);
    if (!m_thread)
        return;
    {
        std::lock_guard lock(g_liveMutex);
        liveReaders().removeOne(this);
    }
    // The source closes on its own thread, after the step it is in ends
    // (interrupted, so at once).
    m_worker->cancel();
    DetailReaderWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
}

void DetailReader::answered() {
    if (m_pending > 0)
        --m_pending;
}

void DetailReader::request(std::function<void(DetailReaderWorker&)> step) {
    ++m_pending;
    DetailReaderWorker* worker = m_worker;
    if (m_thread)
        QMetaObject::invokeMethod(
            worker, [worker, step = std::move(step)] { step(*worker); }, Qt::QueuedConnection);
    else
        step(*worker);
}

void DetailReader::start(int firstRows) {
    request([firstRows](DetailReaderWorker& worker) { worker.open(firstRows); });
}

void DetailReader::read(int maxRows) {
    request([maxRows](DetailReaderWorker& worker) { worker.read(maxRows); });
}

void DetailReader::cancel() {
    m_worker->cancel();
}

void DetailReader::cancelAndWaitAll() {
    QList<DetailReaderWorker*> workers;
    {
        std::lock_guard lock(g_liveMutex);
        for (DetailReader* reader : std::as_const(liveReaders()))
            workers << reader->m_worker;
    }
    for (DetailReaderWorker* worker : std::as_const(workers))
        worker->cancel();
    // Readers are destroyed on this thread only, so each worker outlives the
    // wait; an empty step queued behind the current one returns when it ends.
    for (DetailReaderWorker* worker : std::as_const(workers))
        QMetaObject::invokeMethod(
            worker, [] {}, Qt::BlockingQueuedConnection);
}

bool DetailReader::cancelRequested() const {
    return m_worker->cancelRequested();
}

bool DetailReader::canDrill(const QVariantList& row) const {
    return m_worker->canDrill(row);
}

std::unique_ptr<DetailReader> DetailReader::drill(const QVariantList& row) {
    if (!canDrill(row))
        return nullptr;
    // Made where the source lives, when the further reader starts; this
    // reader outlives it (a further detail window is a child of this one's).
    DetailReaderWorker* parent = m_worker;
    Factory factory = [parent, row]() -> std::unique_ptr<DetailSource> {
        DetailSource* source = parent->source();
        return source ? source->drill(row) : nullptr;
    };
    return std::unique_ptr<DetailReader>(new DetailReader(m_thread, std::move(factory)));
}

} // namespace karve::printing

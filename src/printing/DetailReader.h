#pragma once

#include "DetailSource.h"

#include <QObject>
#include <exception>
#include <functional>
#include <memory>

class QThread;

namespace karve::printing {

class DetailReaderWorker;

// Reads a DetailSource for the detail window: either on a thread of its own
// (the source is made there, so a database connection it opens belongs to
// that thread, and its answers come back queued) or in place (answers before
// the call returns, for sources that read from memory). Requests are served
// one after the other; what the source says comes back as signals on the
// reader's thread, a failure included (kept as the exception it was).
class DetailReader : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<DetailSource>()>;

    // The factory runs on the reading thread; the source it makes is opened
    // (DetailSource::open) and read there, and destroyed there.
    static std::unique_ptr<DetailReader> inBackground(Factory factory);
    static std::unique_ptr<DetailReader> inPlace(std::unique_ptr<DetailSource> source);
    // Stops a reading still going (the source's interrupt) and waits for the
    // source to be closed on its thread.
    ~DetailReader() override;

    // Makes and opens the source, then reads the first rows: opened(), then
    // rowsRead() (or failed()).
    void start(int firstRows);
    // The next rows, at most maxRows: rowsRead() once.
    void read(int maxRows);
    bool busy() const { return m_pending > 0; }
    bool inBackgroundThread() const { return m_thread != nullptr; }
    // Stops the statement running now; nothing is read after it (cancelled()).
    // Safe from any thread.
    void cancel();
    bool cancelRequested() const;
    // Every reader on a thread of its own stops what it reads and returns
    // once the step it was in has ended, so no source is reading when the
    // module is unloaded. Window thread only.
    static void cancelAndWaitAll();

    // The source's answer from the row alone (any thread).
    bool canDrill(const QVariantList& row) const;
    // A reader of the row's further documents, on the same thread as this one
    // (a source with a connection makes the further source on it). Null when
    // the row has none (found out when it starts: a reader whose source is
    // null reports no rows).
    std::unique_ptr<DetailReader> drill(const QVariantList& row);

    // After failed(): the exception the source raised.
    std::exception_ptr error() const { return m_error; }

Q_SIGNALS:
    void opened(const QStringList& header, const QList<karve::printing::DetailColumn>& columns,
                int sumColumn, double sum);
    void rowsRead(const QList<QVariantList>& rows, bool atEnd);
    void failed();
    void cancelled();

private:
    DetailReader(std::shared_ptr<QThread> thread, Factory factory);
    void answered();
    // Runs a step on the worker: queued to its thread, or here and now.
    void request(std::function<void(DetailReaderWorker&)> step);

    std::shared_ptr<QThread> m_thread;
    DetailReaderWorker* m_worker = nullptr;
    std::shared_ptr<DetailReaderWorker> m_ownedWorker; // in place
    std::exception_ptr m_error;
    int m_pending = 0;
};

} // namespace karve::printing

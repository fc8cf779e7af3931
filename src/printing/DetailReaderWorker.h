#pragma once

#include "DetailSource.h"

#include <QObject>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace karve::printing {

// The reading side of a DetailReader: lives on the reading thread, makes the
// source there, reads it as asked and destroys it there. Nothing it calls
// lets an exception out: a failure is kept and reported by failed().
class DetailReaderWorker : public QObject {
    Q_OBJECT
public:
    explicit DetailReaderWorker(std::function<std::unique_ptr<DetailSource>()> factory);
    ~DetailReaderWorker() override;

    // On the worker's thread.
    void open(int firstRows);
    void read(int maxRows);
    DetailSource* source() const { return m_source.get(); }

    // Any thread.
    void cancel();
    bool cancelRequested() const { return m_cancel.load(); }
    bool canDrill(const QVariantList& row) const;
    // After failed(), read on the reader's thread.
    std::exception_ptr error() const { return m_error; }

Q_SIGNALS:
    void opened(const QStringList& header, const QList<karve::printing::DetailColumn>& columns,
                int sumColumn, double sum);
    void rowsRead(const QList<QVariantList>& rows, bool atEnd);
    void failed();
    void cancelled();

private:
    void fetch(int maxRows);
    // Runs one step, turning what it throws into failed() or cancelled().
    template <typename F> void guarded(F&& step);

    std::function<std::unique_ptr<DetailSource>()> m_factory;
    std::unique_ptr<DetailSource> m_source;
    mutable std::mutex m_sourceMutex; // the source as interrupt and canDrill see it
    std::atomic<bool> m_cancel{false};
    bool m_stopped = false; // a failure or a cancel: nothing more is read
    std::exception_ptr m_error;
};

} // namespace karve::printing

#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>

class QApplication;

namespace karve {
class Exception;
}

namespace karve::ui {

// The module's own application object: owns the module's long-lived windows,
// holds the exception hook that every module event handler reports to, and
// offers message processing and the wait cursor. The process has one
// QApplication; the host makes it, and the module makes one only when there is none.
class ModuleApplication : public QObject {
    Q_OBJECT
public:
    using ExceptionHook = std::function<void(QObject* sender, const karve::Exception& e)>;

    static ModuleApplication& instance();
    // Creates the QApplication when the host has none.
    static void ensureQApplication();

    // The hidden application window; created on demand.
    QWidget* applicationWindow();
    bool hasApplicationWindow() const { return !m_window.isNull(); }

    void setExceptionHook(ExceptionHook hook) { m_hook = std::move(hook); }
    const ExceptionHook& exceptionHook() const { return m_hook; }
    void clearExceptionHook() { m_hook = nullptr; }

    // Routes an exception that escaped an event handler: the silent abort is
    // dropped, everything else goes to the hook (or a plain message box).
    // Never throws.
    void handleException(QObject* sender, std::exception_ptr error) noexcept;
    // Runs an event handler under the module's guard. Returns false when it failed.
    bool guard(QObject* sender, const std::function<void()>& handler) noexcept;

    void processMessages();
    void setWaitCursor(bool on);

private:
    ModuleApplication();
    ExceptionHook m_hook;
    QPointer<QWidget> m_window;
    int m_waitDepth = 0;
};

} // namespace karve::ui

/*
 * Holds the module's process-wide state: one instance with the exception hook, the hidden
 * application window and the wait-cursor depth. guard runs a handler and sends anything it throws
 * to handleException, which drops EAbort and passes the rest, wrapped as Exception, to the hook or
 * an error box.
 */
#include "ModuleApplication.h"

#include "Exception.h"
#include "MessageService.h"

#include <QApplication>
#include <QCoreApplication>

namespace karve::ui {

ModuleApplication::ModuleApplication() = default;

ModuleApplication& ModuleApplication::instance() {
    // Created on first use and never deleted, so it stays reachable during shutdown.
    static ModuleApplication* app = new ModuleApplication();
    return *app;
}

void ModuleApplication::ensureQApplication() {
    if (QCoreApplication::instance())
        return;
    // Static because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "karve-module";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

QWidget* ModuleApplication::applicationWindow() {
    if (!m_window) {
        m_window = new QWidget();
        m_window->setObjectName(QStringLiteral("Application"));
        m_window->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return m_window;
}

void ModuleApplication::handleException(QObject* sender, std::exception_ptr error) noexcept {
    try {
        // The inner try sorts the exception by type; the outer one catches a hook or message box
        // that throws in turn, keeping the noexcept promise.
        try {
            std::rethrow_exception(error);
        } catch (const EAbort&) {
            return;
        } catch (const Exception& e) {
            if (m_hook)
                m_hook(sender, e);
            else
                MessageService::error(e.message());
        } catch (const std::exception& e) {
            const Exception wrapped(QString::fromLocal8Bit(e.what()));
            if (m_hook)
                m_hook(sender, wrapped);
            else
                MessageService::error(wrapped.message());
        } catch (...) {
            const Exception wrapped(QStringLiteral("Unknown failure"));
            if (m_hook)
                m_hook(sender, wrapped);
            else
                MessageService::error(wrapped.message());
        }
    } catch (...) {
        // The hook itself failed; nothing more can be shown safely.
        qWarning("karve: the exception hook failed");
    }
}

bool ModuleApplication::guard(QObject* sender, const std::function<void()>& handler) noexcept {
    try {
        handler();
        return true;
    } catch (...) {
        handleException(sender, std::current_exception());
        return false;
    }
}

void ModuleApplication::processMessages() {
    QCoreApplication::processEvents();
}

void ModuleApplication::setWaitCursor(bool on) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (on) {
        // Counts nested requests: on, on, off keeps the wait cursor and the second off restores
        // it; an off at depth zero is ignored.
        if (m_waitDepth++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_waitDepth > 0 && --m_waitDepth == 0) {
        QApplication::restoreOverrideCursor();
    }
}

} // namespace karve::ui

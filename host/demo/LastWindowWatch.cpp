/*
 * Filters events for the whole application, and when a top-level widget hides or closes it quits
 * the application one event-loop turn later if no window is still visible. The constructor saves
 * quitOnLastWindowClosed and turns it off; the destructor restores it and removes the filter.
 * m_checkQueued makes several Hide or Close events in one turn queue a single check.
 */
#include "LastWindowWatch.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace karve::host {

LastWindowWatch::LastWindowWatch(QObject* parent) : QObject(parent) {
    m_previousQuitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    qApp->installEventFilter(this);
}

LastWindowWatch::~LastWindowWatch() {
    qApp->removeEventFilter(this);
    QGuiApplication::setQuitOnLastWindowClosed(m_previousQuitOnLastWindowClosed);
}

bool LastWindowWatch::anyWindowVisible() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Tooltips, popups and widgets marked WA_DontShowOnScreen do not count as visible windows.
        if (w->isVisible() && !w->testAttribute(Qt::WA_DontShowOnScreen) &&
            w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
            return true;
    }
    return false;
}

bool LastWindowWatch::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if ((t == QEvent::Hide || t == QEvent::Close) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow() && !m_checkQueued) {
        // Decided once the closing is over: a dialog that closes and the
        // window that takes the focus back are then settled.
        m_checkQueued = true;
        QMetaObject::invokeMethod(this, &LastWindowWatch::check, Qt::QueuedConnection);
    }
    // Returning false lets every event still reach its widget.
    return false;
}

void LastWindowWatch::check() {
    // Cleared before checking, so the next Hide or Close can queue another check.
    m_checkQueued = false;
    if (!anyWindowVisible())
        QCoreApplication::quit();
}

} // namespace karve::host

#include "FormKeyRouter.h"

#include "Form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace karve::ui {

void FormKeyRouter::install() {
    // Guarded: the router goes with the application object it filters.
    static QPointer<FormKeyRouter> router;
    if (router || !QCoreApplication::instance())
        return;
    router = new FormKeyRouter();
    router->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(router);
}

bool FormKeyRouter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        m_lastEvent = nullptr;
        return false;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // The same event travelling up to a parent was routed already. A new
    // event may reuse the address of the last one, so the receiver itself
    // never counts as travelling up.
    if (event == m_lastEvent && m_lastReceiver && widget != m_lastReceiver &&
        widget->isAncestorOf(m_lastReceiver))
        return false;
    m_lastEvent = event;
    m_lastReceiver = widget;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* form = qobject_cast<Form*>(w))
            return form->dispatchKey(widget, static_cast<QKeyEvent*>(event));
        if (w->isWindow())
            break;
    }
    return false;
}

} // namespace karve::ui

/*
 * Attaches a handler object to a control as a named child, found again by that name, and turns the
 * control's signals and its focus, double-click and key events into calls of the assignable
 * handlers. Handlers started by the toolkit go through the module's guard. click and runExit call
 * their handlers directly, so failures reach their caller. Each call copies the handler first, so
 * a handler that rebinds itself keeps running to its end.
 */
#include "ControlEvents.h"

#include "Exception.h"
#include "ModuleApplication.h"

#include <QAbstractButton>
#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace karve::ui {

// The control is the QObject parent, so this object is deleted with it. Buttons and actions feed
// onClick, and a line edit's text changes feed onChange; only widgets get the event filter.
ControlEvents::ControlEvents(QObject* control) : QObject(control), m_control(control) {
    setObjectName(QStringLiteral("karveControlEvents"));
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        connect(button, &QAbstractButton::clicked, this, [this] { fire(onClick); });
    } else if (auto* action = qobject_cast<QAction*>(control)) {
        connect(action, &QAction::triggered, this, [this] { fire(onClick); });
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textChanged, this, [this] { fire(onChange); });
    if (control->isWidgetType())
        control->installEventFilter(this);
}

// There is one handler object per control: later calls return the object made by the first.
ControlEvents& ControlEvents::of(QObject* control) {
    if (ControlEvents* existing = find(control))
        return *existing;
    return *new ControlEvents(control);
}

// Null for a null control or one that has no handler object yet.
ControlEvents* ControlEvents::find(QObject* control) {
    if (!control)
        return nullptr;
    return control->findChild<ControlEvents*>(QStringLiteral("karveControlEvents"),
                                              Qt::FindDirectChildrenOnly);
}

void ControlEvents::fire(const NotifyEvent& handler) {
    if (!handler)
        return;
    const NotifyEvent copy = handler; // the handler may rebind itself
    ModuleApplication::instance().guard(m_control, [&] { copy(m_control); });
}

void ControlEvents::click() {
    if (onClick) {
        const NotifyEvent copy = onClick;
        copy(m_control);
    }
}

// A false exit check calls karve::Abort before onExit; unlike the focus-out path, nothing here
// runs under the guard.
void ControlEvents::runExit() {
    if (exitCheck && !exitCheck())
        karve::Abort();
    if (onExit) {
        const NotifyEvent copy = onExit;
        copy(m_control);
    }
}

bool ControlEvents::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_control)
        return false;
    switch (event->type()) {
    // Focus changes caused by popups or window activation are ignored, so opening a menu or
    // switching windows runs neither the enter nor the exit handler.
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            fire(onEnter);
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break;
        // Set by Form::setActiveControl while it clears the focus, after it has already run the
        // exit itself.
        if (m_skipExit)
            break;
        if (exitCheck) {
            // A failing check (a range handler's message and silent abort)
            // refuses the exit like a false answer and never reaches Qt.
            bool passed = false;
            ModuleApplication::instance().guard(m_control, [&] { passed = exitCheck(); });
            if (!passed)
                break;
        }
        fire(onExit);
        break;
    }
    // Buttons keep their own double-click handling; for other controls onDblClick runs and the
    // event is consumed.
    case QEvent::MouseButtonDblClick:
        if (onDblClick && !qobject_cast<QAbstractButton*>(m_control)) {
            fire(onDblClick);
            return true;
        }
        break;
    // onKeyDown may rewrite the code; only 0 has an effect, consuming the event so that neither
    // onKeyPress nor the control sees the key. Any other new code is not written back to the
    // event.
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (onKeyDown) {
            int code = key->key();
            const KeyEvent copy = onKeyDown;
            ModuleApplication::instance().guard(m_control,
                                                [&] { copy(m_control, code, key->modifiers()); });
            if (code == 0)
                return true;
        }
        // Only keys that type text reach onKeyPress, with their first character; setting it to
        // null swallows the key, while any other change is not written back.
        if (onKeyPress && !key->text().isEmpty()) {
            QChar c = key->text().at(0);
            const KeyPressEvent copy = onKeyPress;
            ModuleApplication::instance().guard(m_control, [&] { copy(m_control, c); });
            if (c.isNull())
                return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace karve::ui

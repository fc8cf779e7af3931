/*
 * Adds a modal result and Delphi-like handlers to QDialog. showModal runs the dialog loop; the
 * show handler is queued from showEvent so it runs inside that loop, and a failure there is stored
 * and rethrown by showModal after the loop ends. Key presses reach dispatchKey through the key
 * router, which tries menu shortcuts from the focused control outwards and then the key preview
 * handler. setActiveControl with null runs the exit handler before the focus goes.
 */
#include "Form.h"

#include "Exception.h"
#include "FormKeyRouter.h"
#include "ModuleApplication.h"
#include "PopupMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QShowEvent>

namespace karve::ui {

Form::Form(QWidget* parent) : QDialog(parent) {
    FormKeyRouter::install();
}

Form::~Form() = default;

ModalResult Form::showModal() {
    m_modalResult = ModalResult::None;
    m_showError = nullptr;
    ++m_modalDepth;
    // The depth drops again on every way out of this function.
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{m_modalDepth};
    exec();
    // The stored failure is rethrown here, so it reaches the caller of showModal and not the event
    // loop.
    if (m_showError) {
        const std::exception_ptr error = m_showError;
        m_showError = nullptr;
        std::rethrow_exception(error);
    }
    return m_modalResult;
}

void Form::setModalResult(ModalResult result) {
    m_modalResult = result;
    // None is only recorded and leaves the window open.
    if (result != ModalResult::None)
        QDialog::done(static_cast<int>(result));
}

void Form::done(int result) {
    // Rejected, as from Esc or the close box, maps to Cancel; every other code is cast, so the
    // ModalResult values double as dialog result codes.
    m_modalResult =
        result == QDialog::Rejected ? ModalResult::Cancel : static_cast<ModalResult>(result);
    QDialog::done(result);
}

void Form::release() {
    hide();
    // Deferred deletion lets any handlers still on the stack finish first.
    deleteLater();
}

void Form::setPopupMenu(PopupMenu* menu) {
    menu->attachTo(this);
}

PopupMenu* Form::popupMenu() const {
    return PopupMenu::of(this);
}

QWidget* Form::activeControl() const {
    // The application's focus widget is used when it lies inside this form; otherwise the form's
    // last focused child is.
    QWidget* f = QApplication::focusWidget();
    if (f && isAncestorOf(f))
        return f;
    return focusWidget();
}

void Form::setActiveControl(QWidget* control) {
    if (control) {
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* current = activeControl();
    if (!current)
        return;
    ControlEvents* events = ControlEvents::find(current);
    // The exit runs first; if it throws, the focus stays where it is. Skipping the exit stops the
    // focus-out filter from running it a second time.
    if (events) {
        events->runExit();
        events->setSkipExit(true);
    }
    current->clearFocus();
    // Whether or not a focus-out came, the exit has been handled.
    if (events)
        events->setSkipExit(false);
}

void Form::selectNext(bool forward) {
    focusNextPrevChild(forward);
}

QChar Form::keyChar(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Tab:
        return QChar(9);
    default:
        break;
    }
    const QString text = event->text();
    return text.isEmpty() ? QChar() : text.at(0);
}

bool Form::runShortcut(QWidget* control, const QKeySequence& key) {
    // Menus nearer the control win; the walk stops at the form, so menus of outer windows are not
    // searched.
    for (QWidget* w = control; w; w = w->parentWidget()) {
        if (PopupMenu* menu = PopupMenu::of(w)) {
            if (QAction* item = menu->findShortcut(key)) {
                // The item's click runs under the guard, so its failure is handled by the module.
                ModuleApplication::instance().guard(item,
                                                    [item] { ControlEvents::of(item).click(); });
                return true;
            }
        }
        if (w == this)
            break;
    }
    return false;
}

bool Form::dispatchKey(QWidget* receiver, QKeyEvent* event) {
    // The keypad's Enter is the same key as Return for the user.
    Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    int code = event->key();
    if (code == Qt::Key_Enter)
        code = Qt::Key_Return;
    const QKeySequence key(QKeyCombination(modifiers, static_cast<Qt::Key>(code)));
    if (runShortcut(receiver, key))
        return true;
    // Shortcuts come before key preview; the preview handler consumes the key by setting the
    // character to null.
    if (m_keyPreview && onKeyPress) {
        QChar c = keyChar(event);
        if (!c.isNull()) {
            const ControlEvents::KeyPressEvent copy = onKeyPress;
            ModuleApplication::instance().guard(this, [&] { copy(this, c); });
            if (c.isNull())
                return true;
        }
    }
    return false;
}

void Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show is the window coming back from minimised: the window
    // was never hidden, and the show handler would reset what the user typed.
    if (event->spontaneous() || m_showQueued)
        return;
    m_showQueued = true;
    // Runs once the modal loop is running, so the handler may close the window.
    QMetaObject::invokeMethod(this, &Form::runShowHandler, Qt::QueuedConnection);
}

void Form::runShowHandler() {
    m_showQueued = false;
    // The window may have closed before the queued call runs.
    if (!isVisible())
        return;
    if (onShow) {
        const ControlEvents::NotifyEvent copy = onShow;
        try {
            copy(this);
        } catch (const karve::EAbort&) {
        } catch (...) {
            // When shown modally, the failure is stored for showModal and the window closes with
            // Cancel, without emitting shown; otherwise the module handles it and shown follows.
            if (m_modalDepth > 0) {
                m_showError = std::current_exception();
                setModalResult(ModalResult::Cancel);
                return;
            }
            ModuleApplication::instance().handleException(this, std::current_exception());
        }
    }
    Q_EMIT shown();
}

// QDialog's handling would reject on Esc and press the default button on Enter.
void Form::keyPressEvent(QKeyEvent* event) {
    // Not QDialog's: Esc and Enter mean only what the form's menus bind them to.
    QWidget::keyPressEvent(event);
}

} // namespace karve::ui

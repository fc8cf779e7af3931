#pragma once

#include <QChar>
#include <QObject>
#include <functional>

class QWidget;

namespace karve::ui {

// The assignable event handlers of one control (a widget or a menu item).
// Handlers are plain properties: a form may read one, keep it and bind another,
// and a click always runs whatever handler is bound at that moment. Handlers that
// the toolkit fires run under the module's guard, so no exception reaches Qt.
class ControlEvents : public QObject {
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(QObject* sender)>;
    // The key is passed by reference; setting it to 0 swallows it.
    using KeyPressEvent = std::function<void(QObject* sender, QChar& key)>;
    using KeyEvent = std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)>;

    // The handlers of a control, created on first use and owned by the control.
    static ControlEvents& of(QObject* control);
    static ControlEvents* find(QObject* control);

    NotifyEvent onClick;
    NotifyEvent onDblClick;
    NotifyEvent onEnter;
    NotifyEvent onExit;
    NotifyEvent onChange;
    KeyPressEvent onKeyPress;
    KeyEvent onKeyDown;
    // Asked before the exit handler when the focus leaves; false keeps the
    // control's own refusal (it has put the focus back) and skips onExit.
    std::function<bool()> exitCheck;

    QObject* control() const { return m_control; }

    // Runs the click handler now; failures go to the caller.
    void click();
    // Runs the exit check and exit handler now; failures go to the caller. A
    // refused exit check ends the caller's action with the silent abort.
    void runExit();
    // While set, a focus loss does not run the exit handler (it already ran).
    void setSkipExit(bool on) { m_skipExit = on; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ControlEvents(QObject* control);
    void fire(const NotifyEvent& handler);

    QObject* m_control;
    bool m_skipExit = false;
};

} // namespace karve::ui

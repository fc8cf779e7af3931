#pragma once

#include "ControlEvents.h"
#include "MessageService.h"

#include <QDialog>
#include <exception>

class QKeyEvent;

namespace karve::ui {

class PopupMenu;

// The module's window class: modal showing with a modal result, a show handler
// that runs once the window is on screen, key preview, menu shortcuts resolved
// from the focused control outwards, an active control whose exit handler runs
// when the form takes the focus away, and deferred release.
class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Shows the window modally and returns how it was closed. A failure of the
    // show handler (other than the silent abort) closes the window and leaves
    // here; cancelling by Esc or the close box gives Cancel.
    ModalResult showModal();
    ModalResult modalResult() const { return m_modalResult; }
    // Any result but None closes the window.
    void setModalResult(ModalResult result);
    bool isShowingModal() const { return m_modalDepth > 0; }

    // Destroys the window once its pending events are processed.
    void release();

    // Handlers of the form itself (sender is the form).
    ControlEvents::NotifyEvent onShow;
    ControlEvents::KeyPressEvent onKeyPress; // runs only with key preview
    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on) { m_keyPreview = on; }

    // The form's own context menu, the last resort for shortcuts.
    void setPopupMenu(PopupMenu* menu);
    PopupMenu* popupMenu() const;

    QWidget* activeControl() const;
    // Moves the focus. With null the focused control's exit handler runs at
    // once, and a failure there leaves here before the focus changes.
    void setActiveControl(QWidget* control);
    // Focus to the next (or previous) control in tab order.
    void selectNext(bool forward = true);

    // Called by the key router for every key press in the form; true consumes it.
    bool dispatchKey(QWidget* receiver, QKeyEvent* event);
    // Resolves a key against the menus from the control outwards; true when an item ran.
    bool runShortcut(QWidget* control, const QKeySequence& key);

    // The character a key event types as the form's key handlers see it (0 for none).
    static QChar keyChar(const QKeyEvent* event);

Q_SIGNALS:
    // After the show handler has run.
    void shown();

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void runShowHandler();

    ModalResult m_modalResult = ModalResult::None;
    std::exception_ptr m_showError;
    int m_modalDepth = 0;
    bool m_keyPreview = false;
    bool m_showQueued = false;
};

} // namespace karve::ui

#pragma once

#include "ControlEvents.h"

#include <QKeySequence>
#include <QMenu>

class QAction;

namespace karve::ui {

// A context menu whose items carry shortcuts. The shortcuts are not registered
// with Qt: the form resolves them from the focused control's menu outwards, so
// the same key can mean different things in different controls.
class PopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent = nullptr);

    // Adds an item; its click handler is ControlEvents::of(item).onClick.
    QAction* addItem(const QString& caption, const QKeySequence& shortcut = {},
                     ControlEvents::NotifyEvent onClick = {});
    // The enabled, visible item bound to the key, or null.
    QAction* findShortcut(const QKeySequence& key) const;

    // Binds the menu to a control (the control's context menu and shortcut scope).
    void attachTo(QWidget* control);
    static PopupMenu* of(const QWidget* control);
};

} // namespace karve::ui

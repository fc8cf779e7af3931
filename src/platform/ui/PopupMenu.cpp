/*
 * Context menus whose item shortcuts are looked up by findShortcut rather than triggered by Qt;
 * attachTo records the menu in a control property, of reads it back, and only the menu currently
 * recorded pops up for that control.
 */
#include "PopupMenu.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

namespace karve::ui {

namespace {
const char* const kMenuProperty = "karvePopupMenu";
}

PopupMenu::PopupMenu(QWidget* parent) : QMenu(parent) {}

QAction* PopupMenu::addItem(const QString& caption, const QKeySequence& shortcut,
                            ControlEvents::NotifyEvent onClick) {
    auto* item = addAction(caption);
    if (!shortcut.isEmpty()) {
        item->setShortcut(shortcut);
        // Only shown in the menu; the form does the resolving.
        item->setShortcutContext(Qt::WidgetShortcut);
    }
    ControlEvents::of(item).onClick = std::move(onClick);
    return item;
}

QAction* PopupMenu::findShortcut(const QKeySequence& key) const {
    if (key.isEmpty())
        return nullptr;
    for (QAction* item : actions()) {
        if (item->isSeparator() || !item->isEnabled() || !item->isVisible())
            continue;
        // Partial matches are skipped: an item bound to Ctrl+K, Ctrl+S is not found by Ctrl+K
        // alone.
        if (!item->shortcut().isEmpty() &&
            item->shortcut().matches(key) == QKeySequence::ExactMatch)
            return item;
        // Enter and Return are one key for the user.
        if (item->shortcut() == QKeySequence(Qt::Key_Return) && key == QKeySequence(Qt::Key_Enter))
            return item;
    }
    return nullptr;
}

void PopupMenu::attachTo(QWidget* control) {
    control->setProperty(kMenuProperty, QVariant::fromValue<QObject*>(this));
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    QPointer<PopupMenu> menu(this);
    // Each attachTo adds a connection; the check lets only the menu last attached to the control
    // open, and the QPointer check covers a menu already deleted.
    connect(control, &QWidget::customContextMenuRequested, this, [menu, control](const QPoint& p) {
        if (menu && of(control) == menu)
            menu->popup(control->mapToGlobal(p));
    });
}

PopupMenu* PopupMenu::of(const QWidget* control) {
    if (!control)
        return nullptr;
    // No property, or an object that is not a PopupMenu, gives null.
    return qobject_cast<PopupMenu*>(control->property(kMenuProperty).value<QObject*>());
}

} // namespace karve::ui

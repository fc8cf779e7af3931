/*
 * Fills a non-editable combo from a query, keeping m_keys parallel to the items so item index
 * equals query row, and a pick positions the query by that index. The list refills when the query
 * opens or closes and keeps the chosen key if it is still there. Closing the popup schedules
 * closedUp; a pick fires it earlier, and m_closeUpPending lets only one of the two through.
 */
#include "LookupComboBox.h"

#include "ControlEvents.h"
#include "ModuleApplication.h"
#include "Query.h"

#include <QAbstractItemView>

namespace karve::ui {

LookupComboBox::LookupComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // Positioning and the change handler run under separate guards, so a failed positioning
        // still lets onChange run.
        ModuleApplication::instance().guard(this, [&] { position(index); });
        if (ControlEvents* events = ControlEvents::find(this); events && events->onChange) {
            // Copied first, so the handler may reassign onChange while it is running.
            const ControlEvents::NotifyEvent copy = events->onChange;
            ModuleApplication::instance().guard(this, [&] { copy(this); });
        }
        // A pick from the list: the close-up sees the entry just chosen.
        emitClosedUp();
    });
}

void LookupComboBox::setListSource(karve::db::Query* query, const QString& keyField,
                                   const QString& listField) {
    m_query = query;
    m_keyField = keyField;
    m_listField = listField;
    connect(query, &karve::db::Query::opened, this, &LookupComboBox::reload);
    connect(query, &karve::db::Query::closed, this, &LookupComboBox::reload);
    reload();
}

void LookupComboBox::reload() {
    // Read before clear(); if the key is among the new rows it is chosen again and the query moved
    // to its row, otherwise nothing is chosen.
    const QVariant keep = keyValue();
    QSignalBlocker block(this);
    clear();
    m_keys.clear();
    if (!m_query || !m_query->active())
        return;
    const int key = m_query->fieldByName(m_keyField)->index();
    const int list = m_query->fieldByName(m_listField)->index();
    const int count = m_query->recordCount();
    for (int row = 0; row < count; ++row) {
        m_keys.append(m_query->valueAt(row, key));
        addItem(m_query->valueAt(row, list).toString());
    }
    setCurrentIndex(-1);
    if (keep.isValid())
        setKeyValue(keep);
}

QVariant LookupComboBox::keyValue() const {
    const int i = currentIndex();
    return i >= 0 && i < m_keys.size() ? m_keys.at(i) : QVariant();
}

void LookupComboBox::setKeyValue(const QVariant& key) {
    int found = -1;
    for (int i = 0; i < m_keys.size(); ++i) {
        // Compared as text, so 20 and "20" match; an invalid key never matches and leaves no entry
        // chosen.
        if (m_keys.at(i).isValid() && key.isValid() && m_keys.at(i).toString() == key.toString()) {
            found = i;
            break;
        }
    }
    setCurrentIndex(found);
    position(found);
}

void LookupComboBox::position(int index) {
    if (m_query && m_query->active() && index >= 0)
        m_query->gotoBookmark(index);
}

void LookupComboBox::hidePopup() {
    // The list closes before the combo applies a pick made in it (mouse or
    // keyboard); the close-up waits for that pick, or for the loop to come
    // back when the list closed without one.
    const bool wasOpen = view() && view()->isVisible();
    QComboBox::hidePopup();
    if (!wasOpen || m_closeUpPending)
        return;
    // Queued, so an activated pick handled after the list closes emits closedUp first and clears
    // the flag, leaving this call nothing to do.
    m_closeUpPending = true;
    QMetaObject::invokeMethod(this, &LookupComboBox::emitClosedUp, Qt::QueuedConnection);
}

void LookupComboBox::emitClosedUp() {
    if (!m_closeUpPending)
        return;
    m_closeUpPending = false;
    Q_EMIT closedUp();
}

} // namespace karve::ui

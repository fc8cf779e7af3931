#pragma once

#include "Query.h"
#include <QComboBox>
#include <QPointer>
#include <QVariant>

namespace karve::ui {

// A drop-down list filled from a query: the list field is shown, the key field
// is the value, and choosing an entry makes its row the query's current row.
class LookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget* parent = nullptr);

    // Fills the list now and whenever the query opens again.
    void setListSource(karve::db::Query* query, const QString& keyField, const QString& listField);
    QVariant keyValue() const;
    // Chooses the entry with the key (none when absent) and positions the query.
    void setKeyValue(const QVariant& key);

    // Closes the list; closedUp follows, whether an entry was picked or not.
    void hidePopup() override;

Q_SIGNALS:
    // The list has closed and its pick (if any) is the current entry.
    void closedUp();

private:
    void reload();
    void position(int index);
    void emitClosedUp();

    QPointer<karve::db::Query> m_query;
    QString m_keyField;
    QString m_listField;
    QVariantList m_keys;
    bool m_closeUpPending = false;
};

} // namespace karve::ui

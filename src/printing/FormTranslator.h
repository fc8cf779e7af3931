#pragma once

#include "LanguageDispatcher.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>

class QWidget;

namespace karve::printing {

// A window's translation table: captions and hints of its controls in
// Portuguese, Spanish and English (languages 1..3; any other number reads as
// Portuguese). Follows a language dispatcher, so a language change switches
// the texts of every open window that has one.
class FormTranslator : public QObject {
    Q_OBJECT
public:
    enum class Property { Caption, Hint };
    using Texts = std::array<QString, 3>; // Portuguese, Spanish, English

    // Owned by the window it translates.
    explicit FormTranslator(QWidget* form);

    // An empty object name means the window itself (its caption). A second
    // entry for the same control and property replaces the first.
    void add(const QString& objectName, Property property, const Texts& texts);
    // Texts that belong to no control (the message dialogs' captions and buttons).
    void addText(const QString& key, const Texts& texts);
    // The text of a control entry or a free text in a language; empty when absent.
    QString text(const QString& objectName, Property property, int language) const;
    QString text(const QString& key, int language) const;

    // Follows the dispatcher (null: none) and applies its active language now.
    void setDispatcher(karve::ui::LanguageDispatcher* dispatcher);
    karve::ui::LanguageDispatcher* dispatcher() const { return m_dispatcher; }
    // Writes the language's texts into the window's controls.
    void apply(int language);
    int language() const { return m_language; }

    // The module's dispatcher (the data module's siLangDispatcher_Main under
    // the application object), or null before module start.
    static karve::ui::LanguageDispatcher* moduleDispatcher();

private:
    struct Entry {
        QString objectName;
        Property property;
        Texts texts;
    };
    static int column(int language);

    QWidget* m_form;
    QList<Entry> m_entries;
    QHash<QString, Texts> m_free;
    QPointer<karve::ui::LanguageDispatcher> m_dispatcher;
    QMetaObject::Connection m_connection;
    int m_language = 1;
};

} // namespace karve::printing

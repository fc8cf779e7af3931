/*
 * Keeps one window's texts in three languages and writes the chosen language into that window's
 * controls. Control entries are kept in a list and looked up by object name and property; free
 * texts sit in a hash by key. setDispatcher connects this object to a dispatcher's
 * languageChanged, so each change calls apply, and it also applies the dispatcher's active
 * language at once. apply looks each control up by name under the window at the moment it runs, so
 * the controls must already exist and carry their object names when a language is applied.
 */
#include "FormTranslator.h"

#include "LanguageDispatcher.h"
#include "ModuleApplication.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QWidget>

namespace karve::printing {

// Parented to the form, so it is deleted with the form; its object name is a fixed prefix joined
// to the form's object name.
FormTranslator::FormTranslator(QWidget* form) : QObject(form), m_form(form) {
    setObjectName(QStringLiteral("siLang_") + form->objectName());
}

// Turns a language number into an index into Texts: 1, 2 and 3 give 0, 1 and 2, and any other
// number (0, 4, negative) gives 0, the Portuguese column. Example: 3 gives 2, 7 gives 0.
int FormTranslator::column(int language) {
    return language >= 1 && language <= 3 ? language - 1 : 0;
}

// The search is linear, and entries stay in the order they were first added, which is the order
// apply writes them in.
void FormTranslator::add(const QString& objectName, Property property, const Texts& texts) {
    // A derived window's entry takes the place of its base's.
    for (Entry& e : m_entries)
        if (e.objectName == objectName && e.property == property) {
            e.texts = texts;
            return;
        }
    m_entries.append({objectName, property, texts});
}

void FormTranslator::addText(const QString& key, const Texts& texts) {
    // QHash::insert replaces an earlier text stored under the same key.
    m_free.insert(key, texts);
}

QString FormTranslator::text(const QString& objectName, Property property, int language) const {
    // add keeps at most one entry per name and property, so the first match found is the only one.
    for (const Entry& e : m_entries)
        if (e.objectName == objectName && e.property == property)
            return e.texts[static_cast<size_t>(column(language))];
    return {};
}

QString FormTranslator::text(const QString& key, int language) const {
    const auto it = m_free.constFind(key);
    return it == m_free.constEnd() ? QString() : it->at(static_cast<size_t>(column(language)));
}

void FormTranslator::setDispatcher(karve::ui::LanguageDispatcher* dispatcher) {
    // The old connection is dropped first, so the translator never follows two dispatchers at
    // once; passing null only disconnects.
    if (m_connection)
        disconnect(m_connection);
    m_dispatcher = dispatcher;
    if (!dispatcher)
        return;
    m_connection = connect(dispatcher, &karve::ui::LanguageDispatcher::languageChanged, this,
                           [this](int language) { apply(language); });
    apply(dispatcher->activeLanguage());
}

void FormTranslator::apply(int language) {
    // The language is recorded before the loop, even when some controls are missing.
    m_language = language;
    const size_t col = static_cast<size_t>(column(language));
    for (const Entry& e : m_entries) {
        const QString& value = e.texts[col];
        QObject* target = e.objectName.isEmpty() ? static_cast<QObject*>(m_form)
                                                 : m_form->findChild<QObject*>(e.objectName);
        // A name that matches no child of the window is skipped without an error.
        if (!target)
            continue;
        if (e.property == Property::Hint) {
            if (auto* w = qobject_cast<QWidget*>(target))
                w->setToolTip(value);
            else if (auto* a = qobject_cast<QAction*>(target))
                a->setToolTip(value);
            continue;
        }
        // The casts run in a fixed order: buttons and labels are also QWidgets, so the last branch
        // reaches only other widgets, whose window title takes the caption.
        if (target == m_form)
            m_form->setWindowTitle(value);
        else if (auto* b = qobject_cast<QAbstractButton*>(target))
            b->setText(value);
        else if (auto* l = qobject_cast<QLabel*>(target))
            l->setText(value);
        else if (auto* a = qobject_cast<QAction*>(target))
            a->setText(value);
        else if (auto* w = qobject_cast<QWidget*>(target))
            w->setWindowTitle(value);
    }
}

// Looks the dispatcher up by its object name among the application object's children; it is null
// while none exists.
karve::ui::LanguageDispatcher* FormTranslator::moduleDispatcher() {
    return karve::ui::ModuleApplication::instance().findChild<karve::ui::LanguageDispatcher*>(
        QStringLiteral("siLangDispatcher_Main"));
}

} // namespace karve::printing

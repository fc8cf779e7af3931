/*
 * Keeps one Qt base translation installed in the application, following the dispatcher's language.
 * The constructor applies the active language and reapplies it on each languageChanged. apply()
 * removes the previous translator before loading the next one.
 */
#include "ToolkitTranslations.h"

#include "LanguageDispatcher.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace karve::ui {

ToolkitTranslations::ToolkitTranslations(LanguageDispatcher* dispatcher, QObject* parent)
    : QObject(parent) {
    // Without a dispatcher, nothing is connected or installed here.
    if (!dispatcher)
        return;
    connect(dispatcher, &LanguageDispatcher::languageChanged, this,
            [this](int language) { apply(language); });
    apply(dispatcher->activeLanguage());
}

ToolkitTranslations::~ToolkitTranslations() {
    remove();
}

QString ToolkitTranslations::localeName(int language) {
    switch (language) {
    case 2:
        return QStringLiteral("es");
    case 3:
        return QStringLiteral("en");
    default:
        return QStringLiteral("pt_BR");
    }
}

bool ToolkitTranslations::apply(int language) {
    // The old translator is removed first, so a failed load leaves no translation rather than the
    // previous language's.
    remove();
    auto* translator = new QTranslator(this);
    if (!translator->load(QStringLiteral("qtbase_") + localeName(language),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The translator has this object as parent, but it is deleted at once so failures do not
        // pile up.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    m_translator = translator;
    return true;
}

void ToolkitTranslations::remove() {
    if (!m_translator)
        return;
    QCoreApplication::removeTranslator(m_translator);
    delete m_translator;
    m_translator = nullptr;
}

} // namespace karve::ui

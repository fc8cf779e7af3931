/*
 * Keeps the active language number, hands the message service a number clamped to 1..3, and tells
 * listeners the number exactly as it was given.
 */
#include "LanguageDispatcher.h"

#include "MessageService.h"

namespace karve::ui {

LanguageDispatcher::LanguageDispatcher(QObject* parent) : QObject(parent) {}

QStringList LanguageDispatcher::languages() const {
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

void LanguageDispatcher::setActiveLanguage(int language) {
    m_active = language;
    MessageService::setLanguage(language >= 1 && language <= 3 ? language : 1);
    Q_EMIT languageChanged(language);
}

} // namespace karve::ui

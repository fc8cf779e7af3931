#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace karve::ui {

// Switches the translated texts of every registered window between the
// module's languages (1 Portuguese, 2 Spanish, 3 English).
class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    explicit LanguageDispatcher(QObject* parent = nullptr);

    QStringList languages() const;
    int activeLanguage() const { return m_active; }
    // Numbers outside 1..3 are kept; translators then fall back to Portuguese.
    void setActiveLanguage(int language);

Q_SIGNALS:
    void languageChanged(int language);

private:
    int m_active = 1;
};

} // namespace karve::ui

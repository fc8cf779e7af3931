#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace karve::ui {

// Texts of the control library's own strings, loaded from an INI file whose
// sections are languages (one "key=text" per line).
class ControlLocalizer : public QObject {
    Q_OBJECT
public:
    explicit ControlLocalizer(QObject* parent = nullptr);

    // Throws karve::Exception when the file exists but cannot be read.
    void loadFromFile(const QString& path);
    QStringList languages() const { return m_languages; }
    void setLanguageIndex(int index) { m_index = index; }
    int languageIndex() const { return m_index; }
    void setActive(bool active) { m_active = active; }
    bool active() const { return m_active; }
    // The localized text, or the built-in one when inactive or missing.
    QString text(const QString& key, const QString& builtIn) const;

private:
    QStringList m_languages;
    QHash<QString, QHash<QString, QString>> m_texts;
    int m_index = 0;
    bool m_active = false;
};

} // namespace karve::ui

/*
 * Reads an INI-style file into one key-to-text table per section, each section being a language,
 * and answers lookups from the table of the selected language, falling back to the built-in text
 * when localization is inactive, the index is out of range or the key is missing.
 */
#include "ControlLocalizer.h"

#include "Exception.h"

#include <QFile>

namespace karve::ui {

ControlLocalizer::ControlLocalizer(QObject* parent) : QObject(parent) {}

void ControlLocalizer::loadFromFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    // The old tables are cleared only after the file has opened, so a failed load keeps what was
    // loaded before.
    m_languages.clear();
    m_texts.clear();
    QString section;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // A section seen again adds to its existing table and keeps its first position in the
        // language list.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            if (!m_languages.contains(section))
                m_languages << section;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines before the first section and lines with no '=' or a leading '=' are ignored. The
        // key is trimmed and the value is everything after the first '=', so "a=b=c" maps a to
        // "b=c".
        if (eq > 0 && !section.isEmpty())
            m_texts[section].insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
}

QString ControlLocalizer::text(const QString& key, const QString& builtIn) const {
    // A negative or too-large index gives the built-in text, just as an inactive localizer does.
    if (!m_active || m_index < 0 || m_index >= m_languages.size())
        return builtIn;
    const auto& table = m_texts.value(m_languages.at(m_index));
    return table.value(key, builtIn);
}

} // namespace karve::ui

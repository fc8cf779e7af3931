/*
 * Keeps connection parameters as NAME=VALUE lines in their given order. Lookups split each line at
 * its first equals sign, so a value may itself contain '='. Names compare without regard to case,
 * and a line with no '=' is kept but never matches.
 */
#include "ParamList.h"

namespace karve::db {

namespace {
bool splitLine(const QString& line, QString* name, QString* value) {
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *name = line.left(eq);
    *value = line.mid(eq + 1);
    return true;
}
} // namespace

ParamList ParamList::fromText(const QString& text) {
    QString t = text;
    // CR LF becomes LF, and the empty piece left by a final line break is dropped, so fromText
    // reads back what text() wrote: "A=1\r\nB=2\r\n" gives two lines.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return ParamList(lines);
}

QString ParamList::text() const {
    QString out;
    for (const QString& l : m_lines)
        out += l + QStringLiteral("\r\n");
    return out;
}

bool ParamList::contains(const QString& name) const {
    QString n, v;
    for (const QString& l : m_lines)
        if (splitLine(l, &n, &v) && n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ParamList::value(const QString& name, const QString& fallback) const {
    QString n, v;
    for (const QString& l : m_lines)
        if (splitLine(l, &n, &v) && n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return fallback;
}

void ParamList::setValue(const QString& name, const QString& value) {
    QString n, v;
    for (QString& l : m_lines) {
        if (splitLine(l, &n, &v) && n.compare(name, Qt::CaseInsensitive) == 0) {
            // The name keeps its existing spelling; only the value is replaced.
            l = n + QLatin1Char('=') + value;
            return;
        }
    }
    m_lines << name + QLatin1Char('=') + value;
}

} // namespace karve::db

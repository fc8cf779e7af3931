/*
 * Reads PostgreSQL connection text through libpq's own parser and keeps only the keywords that
 * were given a non-empty value. It writes them back either as a key=value string for another
 * database or as message text without the password.
 */
#include "PostgresConnectionInfo.h"

#include "Exception.h"

#include <QRegularExpression>
#include <libpq-fe.h>

namespace karve::db {

bool PostgresConnectionInfo::looksLikeServer(const QString& text) {
    // Either a URI scheme or a leading keyword followed by '=' marks server text: "host=db"
    // matches, while "/data/folder" does not.
    static const QRegularExpression keyValue(QStringLiteral("^\\s*[A-Za-z_]+\\s*="));
    return text.startsWith(QLatin1String("postgresql://")) ||
           text.startsWith(QLatin1String("postgres://")) || keyValue.match(text).hasMatch();
}

PostgresConnectionInfo PostgresConnectionInfo::parse(const QString& text) {
    char* error = nullptr;
    const QByteArray utf8 = text.toUtf8();
    PQconninfoOption* options = PQconninfoParse(utf8.constData(), &error);
    if (!options) {
        QString why = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        PQfreemem(error);
        throw EDatabaseError(QStringLiteral("Invalid PostgreSQL connection URI: %1").arg(why));
    }
    PostgresConnectionInfo info;
    info.m_text = text;
    // The option array ends at an entry with a null keyword and lists every keyword libpq knows,
    // so unset ones are skipped.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (o->val && *o->val)
            info.m_entries.append({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
    }
    PQconninfoFree(options);
    return info;
}

QString PostgresConnectionInfo::value(const char* key) const {
    for (const auto& e : m_entries)
        if (e.first == QLatin1String(key))
            return e.second;
    return QString();
}

QString PostgresConnectionInfo::withDatabase(const QString& database) const {
    auto quoted = [](QString v) {
        // Backslashes are escaped before quotes so that the backslash added for a quote is not
        // doubled: it's becomes 'it\'s'.
        v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        v.replace(QLatin1Char('\''), QLatin1String("\\'"));
        return QLatin1Char('\'') + v + QLatin1Char('\'');
    };
    // dbname goes first and any given dbname is skipped, so the new database replaces the old one.
    QStringList parts{QStringLiteral("dbname=") + quoted(database)};
    for (const auto& e : m_entries)
        if (e.first != QLatin1String("dbname"))
            parts.append(e.first + QLatin1Char('=') + quoted(e.second));
    return parts.join(QLatin1Char(' '));
}

QString PostgresConnectionInfo::display() const {
    QStringList parts;
    for (const auto& e : m_entries)
        if (e.first != QLatin1String("password"))
            parts.append(e.first + QLatin1Char('=') + e.second);
    return parts.join(QLatin1Char(' '));
}

} // namespace karve::db

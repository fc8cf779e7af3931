/*
 * Quotes text for SQL by doubling each quote character inside and wrapping it: O'Neil becomes
 * 'O''Neil', and a"b becomes "a""b".
 */
#include "SqlQuote.h"

namespace karve {

QString SqlQuote::literal(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QString SqlQuote::identifier(const QString& name) {
    QString v = name;
    v.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

} // namespace karve

#include "SqlParameterParser.h"

#include "SqlTokenizer.h"

namespace karve::db {

PositionalSql SqlParameterParser::toPositional(const QString& sql) {
    PositionalSql result;
    for (const SqlToken& t : SqlTokenizer::tokenize(sql)) {
        if (t.kind == SqlTokenKind::Parameter) {
            result.sql += QLatin1Char('?');
            result.names.append(t.text.mid(1));
        } else if (t.kind == SqlTokenKind::Comment) {
            // Qt looks for placeholders in the whole text, comments included;
            // a blank keeps the words on either side apart.
            result.sql += QLatin1Char(' ');
        } else {
            result.sql += t.text;
        }
    }
    return result;
}

} // namespace karve::db

#include "SqlParameterParser.h"

#include "SqlTokenizer.h"

namespace karve::db {

PositionalSql SqlParameterParser::toPositional(const QString& sql) {
    PositionalSql result;
    for (const SqlToken& t : SqlTokenizer::tokenize(sql)) {
        if (t.kind == SqlTokenKind::Parameter) {
            result.sql += QLatin1Char('?');
            result.names.append(t.text.mid(1));
        } else {
            result.sql += t.text;
        }
    }
    return result;
}

} // namespace karve::db

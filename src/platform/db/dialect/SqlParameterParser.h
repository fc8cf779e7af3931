#pragma once

#include <QString>
#include <QStringList>

namespace karve::db {

struct PositionalSql {
    QString sql;
    QStringList names;
};

// Turns ":name" parameters into "?" placeholders; names lists each occurrence
// in order, as written. Colons inside strings, quoted identifiers, comments,
// "::" and ":=" are not parameters. Comments are left out of the text.
class SqlParameterParser {
public:
    static PositionalSql toPositional(const QString& sql);
};

} // namespace karve::db

#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace karve::host {

// Runs a script of statements through the engine and its dialect adapter:
// statements end at ";" (not inside quotes or comments), anonymous blocks
// (BEGIN or DECLARE) at their final "END;".
class SqlScript {
public:
    static QStringList split(const QString& script);
    // Prints the rows of each query as tab-separated text (a header line
    // first). Throws on the first failing statement.
    static void run(const QString& script, const QString& databaseAlias, QTextStream& out);
};

} // namespace karve::host

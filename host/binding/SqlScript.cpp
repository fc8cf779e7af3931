#include "SqlScript.h"

#include "Query.h"

#include <QTextStream>

namespace karve::host {

namespace {
QString firstWord(const QString& statement) {
    QString s = statement.trimmed();
    int i = 0;
    while (i < s.size() && (s.at(i).isLetter() || s.at(i) == QLatin1Char('_')))
        ++i;
    return s.left(i).toUpper();
}
} // namespace

QStringList SqlScript::split(const QString& script) {
    QStringList out;
    QStringList current;
    bool block = false;
    QString text = script;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (current.isEmpty()) {
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))
                continue;
            const QString word = firstWord(trimmed);
            block = word == QLatin1String("BEGIN") || word == QLatin1String("DECLARE");
        }
        current << line;
        if (block) {
            if (trimmed.toUpper().endsWith(QLatin1String("END;"))) {
                out << current.join(QLatin1Char('\n')).trimmed();
                current.clear();
            }
        } else if (trimmed.endsWith(QLatin1Char(';'))) {
            QString statement = current.join(QLatin1Char('\n')).trimmed();
            statement.chop(1);
            out << statement;
            current.clear();
        }
    }
    const QString rest = current.join(QLatin1Char('\n')).trimmed();
    if (!rest.isEmpty())
        out << rest;
    return out;
}

void SqlScript::run(const QString& script, const QString& databaseAlias, QTextStream& out) {
    for (const QString& statement : split(script)) {
        db::Query q;
        q.setDatabaseName(databaseAlias);
        q.setSqlText(statement);
        const QString word = firstWord(statement);
        if (word != QLatin1String("SELECT") && word != QLatin1String("WITH") &&
            word != QLatin1String("EXPLAIN")) {
            q.execSql();
            continue;
        }
        q.open();
        QStringList header;
        for (int i = 0; i < q.fieldCount(); ++i)
            header << q.field(i)->fieldName();
        out << header.join(QLatin1Char('\t')) << '\n';
        while (!q.eof()) {
            QStringList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row << q.field(i)->asString();
            out << row.join(QLatin1Char('\t')) << '\n';
            q.next();
        }
    }
    out.flush();
}

} // namespace karve::host

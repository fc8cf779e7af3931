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

// The statement without its leading blanks and comments.
QString significant(const QString& text) {
    int i = 0;
    while (i < text.size()) {
        if (text.at(i).isSpace()) {
            ++i;
        } else if (text.mid(i, 2) == QLatin1String("--")) {
            const int end = text.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? text.size() : end + 1;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const int end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? text.size() : end + 2;
        } else {
            break;
        }
    }
    return text.mid(i);
}

bool isBlock(const QString& text) {
    const QString word = firstWord(significant(text));
    return word == QLatin1String("BEGIN") || word == QLatin1String("DECLARE");
}

// True when the text ends with the word END (blanks after it allowed).
bool endsWithEnd(const QString& text) {
    const QString t = text.trimmed();
    if (!t.endsWith(QLatin1String("END"), Qt::CaseInsensitive))
        return false;
    if (t.size() == 3)
        return true;
    const QChar before = t.at(t.size() - 4);
    return !(before.isLetterOrNumber() || before == QLatin1Char('_'));
}
} // namespace

QStringList SqlScript::split(const QString& script) {
    QString text = script;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList out;
    QString current;
    auto finish = [&](bool keepSemicolon) {
        QString statement = current.trimmed();
        if (keepSemicolon)
            statement += QLatin1Char(';');
        current.clear();
        if (!significant(statement).isEmpty())
            out << statement;
    };
    enum class In { Code, Text, Name, LineComment, BlockComment } in = In::Code;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        switch (in) {
        case In::Text:
            current += c;
            if (c == QLatin1Char('\'')) // a doubled quote reopens at once
                in = In::Code;
            continue;
        case In::Name:
            current += c;
            if (c == QLatin1Char('"'))
                in = In::Code;
            continue;
        case In::LineComment:
            current += c;
            if (c == QLatin1Char('\n'))
                in = In::Code;
            continue;
        case In::BlockComment:
            current += c;
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                current += next;
                ++i;
                in = In::Code;
            }
            continue;
        case In::Code:
            break;
        }
        if (c == QLatin1Char('\'')) {
            in = In::Text;
        } else if (c == QLatin1Char('"')) {
            in = In::Name;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            in = In::LineComment;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            in = In::BlockComment;
        } else if (c == QLatin1Char(';')) {
            // An anonymous block ends only at its final END.
            if (!isBlock(current)) {
                finish(false);
                continue;
            }
            if (endsWithEnd(current)) {
                finish(true);
                continue;
            }
        }
        current += c;
    }
    finish(false);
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

/*
 * Cuts a SQL script into statements and runs each one through db::Query on a named database,
 * printing query results as tab-separated text. split reads character by character with a small
 * state machine, so semicolons inside quoted text, quoted names and comments never end a
 * statement. It keeps a BEGIN or DECLARE block whole until a semicolon follows a final END. run
 * executes statements whose first word is not SELECT, WITH or EXPLAIN, and opens the rest,
 * printing a header line and then each row. Date columns are recognised from the field type and
 * from the types OracleResultTypes derives by re-reading the tables the statement names, so dates
 * that come back as numbers still print as dates.
 */
#include "SqlScript.h"

#include "Exception.h"
#include "Field.h"
#include "FormatSettings.h"
#include "OracleResultTypes.h"
#include "Query.h"
#include "SqlQuote.h"

#include <QHash>
#include <QTextStream>

namespace karve::host {

namespace {
// Upper-cased leading run of letters and underscores after trimming: "  select*" gives "SELECT".
// Text starting with a digit, a quote or a comment gives "".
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
    // Case-insensitive. The character before END must not be a letter, digit or underscore, so "x
    // END" and a bare "END" count, but "BACKEND" and "MY_END" do not. split calls this before the
    // semicolon is appended.
    const QString t = text.trimmed();
    if (!t.endsWith(QLatin1String("END"), Qt::CaseInsensitive))
        return false;
    if (t.size() == 3)
        return true;
    const QChar before = t.at(t.size() - 4);
    return !(before.isLetterOrNumber() || before == QLatin1Char('_'));
}
// A table's columns as the engine types them, read from an empty result;
// none when the name does not read as a table.
QList<db::OracleResultTypes::Column> tableColumns(const QString& databaseAlias,
                                                  const QStringList& name) {
    // The WHERE 1 = 0 query returns no rows but still types its fields. Each part of the name is
    // quoted separately: {"A","T"} reads the table as quoted A, a dot, quoted T. Any Exception,
    // for example a name that is no table, gives an empty list; other exception types propagate.
    QStringList quoted;
    for (const QString& part : name)
        quoted << SqlQuote::identifier(part);
    QList<db::OracleResultTypes::Column> columns;
    try {
        db::Query q;
        q.setDatabaseName(databaseAlias);
        q.setSqlText(QStringLiteral("SELECT * FROM ") + quoted.join(QLatin1Char('.')) +
                     QStringLiteral(" WHERE 1 = 0"));
        q.open();
        for (int i = 0; i < q.fieldCount(); ++i)
            columns << qMakePair(q.field(i)->fieldName().toUpper(), q.field(i)->isDate());
    } catch (const Exception&) {
        columns.clear();
    }
    return columns;
}

// Which columns of the open query hold dates: those the engine types as
// dates, and expressions over dates, which both engines return as numbers.
QList<bool> dateColumns(const db::Query& q, const QString& statement,
                        const QString& databaseAlias) {
    // A table named again (a sub-select, a self-join) is read once.
    QHash<QStringList, QList<db::OracleResultTypes::Column>> known;
    // The lookup callback caches by name, so each distinct table is queried at most once per call.
    // The derived types are used only when their count equals fieldCount; otherwise only each
    // field's own isDate decides.
    const QList<db::OracleResultTypes::Type> types =
        db::OracleResultTypes::columns(statement, [&](const QStringList& name) {
            auto at = known.constFind(name);
            if (at == known.constEnd())
                at = known.insert(name, tableColumns(databaseAlias, name));
            return *at;
        });
    QList<bool> dates;
    for (int i = 0; i < q.fieldCount(); ++i)
        dates << (q.field(i)->isDate() || (types.size() == q.fieldCount() &&
                                           types.at(i) == db::OracleResultTypes::Type::Date));
    return dates;
}

// A value as the host prints it: a date as dd/mm/yyyy, with the time when it has one.
QString shown(const db::Field& field, bool date) {
    // Only a Double, LongLong or Int value in a date column goes through formatDateTime. Null,
    // invalid and other values fall back to asString.
    const QVariant v = field.value();
    if (date && v.isValid() && !v.isNull() &&
        (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
         v.typeId() == QMetaType::Int))
        return FormatSettings::formatDateTime(v.toDouble());
    return field.asString();
}
} // namespace

// CRLF is normalised first. finish trims the piece and appends ";" only for blocks. A plain
// statement's separating semicolon is dropped, and pieces empty once comments are removed are
// discarded, so ";;" or a trailing comment adds nothing.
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
            // Text 'a;''b' stays whole: the first closing quote returns to Code, and the next
            // quote re-enters Text through the branch below, so the ";" never reaches the
            // splitting code.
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
        // Opening quotes and comment markers change state, then fall through to be appended, so
        // they stay in the statement text.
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
                // A plain statement ends at its first semicolon in Code state.
                finish(false);
                continue;
            }
            // Inside a block, only a semicolon after END closes it, with the ";" kept: "BEGIN x;
            // END;" comes out whole. Any other semicolon falls through and is appended.
            if (endsWithEnd(current)) {
                finish(true);
                continue;
            }
        }
        current += c;
    }
    // Picks up a last statement that has no closing semicolon.
    finish(false);
    return out;
}

// Each statement gets a fresh Query on databaseAlias. An exception from any statement leaves run,
// so later statements never execute.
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
        for (int i = 0; i < q.fieldCount(); ++i) {
            // The host names a column by its unquoted alias in upper case;
            // the server's engine already does.
            const QString name = q.field(i)->fieldName();
            // An all-lowercase name is upper-cased; any other is kept: "total" becomes "TOTAL",
            // while "Total" stays as it is.
            header << (name == name.toLower() ? name.toUpper() : name);
        }
        out << header.join(QLatin1Char('\t')) << '\n';
        // Worked out after the header is printed and before the first row; this may open one extra
        // query per table named.
        const QList<bool> dates = dateColumns(q, statement, databaseAlias);
        while (!q.eof()) {
            QStringList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row << shown(*q.field(i), dates.at(i));
            out << row.join(QLatin1Char('\t')) << '\n';
            q.next();
        }
    }
    out.flush();
}

} // namespace karve::host

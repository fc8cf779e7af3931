#include "SqlTokenizer.h"

namespace karve::db {

namespace {

bool isIdentStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentPart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#');
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Length of the quoted piece starting at i (closing quote doubled to escape);
// an unterminated one runs to the end of the text.
int quotedLength(const QString& s, int i, QChar quote) {
    // Example: in 'a''b' the doubled quote at offset 2 is skipped, and the closing quote at offset
    // 5 gives a length of 6.
    int j = i + 1;
    while (j < s.size()) {
        if (s.at(j) == quote) {
            if (j + 1 < s.size() && s.at(j + 1) == quote) {
                j += 2;
                continue;
            }
            return j + 1 - i;
        }
        ++j;
    }
    return s.size() - i;
}

int numberLength(const QString& s, int i) {
    int j = i;
    while (j < s.size() && isDigit(s.at(j)))
        ++j;
    // A dot followed by another dot is left out, so in "1..5" the number is only "1".
    if (j < s.size() && s.at(j) == QLatin1Char('.') &&
        !(j + 1 < s.size() && s.at(j + 1) == QLatin1Char('.'))) {
        ++j;
        while (j < s.size() && isDigit(s.at(j)))
            ++j;
    }
    // The exponent counts only when digits follow. "1e+5" is one number, while in "1ex" the number
    // stops at "1" and "ex" becomes an identifier.
    if (j < s.size() && (s.at(j) == QLatin1Char('e') || s.at(j) == QLatin1Char('E'))) {
        int k = j + 1;
        if (k < s.size() && (s.at(k) == QLatin1Char('+') || s.at(k) == QLatin1Char('-')))
            ++k;
        if (k < s.size() && isDigit(s.at(k))) {
            while (k < s.size() && isDigit(s.at(k)))
                ++k;
            j = k;
        }
    }
    return j - i;
}

const char* const kTwoCharOperators[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "::", "=>"};

} // namespace

QList<SqlToken> SqlTokenizer::tokenize(const QString& sql) {
    QList<SqlToken> out;
    const int n = sql.size();
    out.reserve(n / 3 + 1); // about one piece in three characters, blanks included
    int i = 0;
    auto push = [&](SqlTokenKind kind, int len) {
        out.append(SqlToken{kind, sql.mid(i, len), i});
        i += len;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        // Past the end this is a null QChar, which matches none of the tests below.
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c.isSpace()) {
            int j = i;
            while (j < n && sql.at(j).isSpace())
                ++j;
            push(SqlTokenKind::Whitespace, j - i);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // The line break stays outside the comment, as whitespace.
            int j = i;
            while (j < n && sql.at(j) != QLatin1Char('\n') && sql.at(j) != QLatin1Char('\r'))
                ++j;
            push(SqlTokenKind::Comment, j - i);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // An unclosed block comment runs to the end of the text.
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            push(SqlTokenKind::Comment, end < 0 ? n - i : end + 2 - i);
        } else if (c == QLatin1Char('\'')) {
            push(SqlTokenKind::String, quotedLength(sql, i, c));
        } else if ((c == QLatin1Char('x') || c == QLatin1Char('X')) && next == QLatin1Char('\'')) {
            // A blob literal is one piece, so its quotes are never read as an empty text.
            push(SqlTokenKind::String, 1 + quotedLength(sql, i + 1, next));
        } else if (c == QLatin1Char('"')) {
            push(SqlTokenKind::QuotedIdentifier, quotedLength(sql, i, c));
        } else if (isIdentStart(c)) {
            int j = i + 1;
            while (j < n && isIdentPart(sql.at(j)))
                ++j;
            push(SqlTokenKind::Identifier, j - i);
        } else if (isDigit(c)) {
            push(SqlTokenKind::Number, numberLength(sql, i));
        } else if (c == QLatin1Char('.') && isDigit(next) &&
                   (out.isEmpty() || (out.last().kind != SqlTokenKind::Identifier &&
                                      out.last().kind != SqlTokenKind::QuotedIdentifier))) {
            push(SqlTokenKind::Number, numberLength(sql, i));
        } else if (c == QLatin1Char(':') && (isIdentStart(next) || isDigit(next))) {
            int j = i + 1;
            while (j < n && isIdentPart(sql.at(j)))
                ++j;
            push(SqlTokenKind::Parameter, j - i);
        } else if (QStringLiteral("(),;.[]{}").contains(c)) {
            push(SqlTokenKind::Punctuation, 1);
        } else {
            // Any other character is a one-character operator unless it pairs up with the next one
            // as listed in kTwoCharOperators.
            int len = 1;
            for (const char* op : kTwoCharOperators) {
                if (c == QLatin1Char(op[0]) && next == QLatin1Char(op[1])) {
                    len = 2;
                    break;
                }
            }
            // A surrogate pair stays one piece.
            if (len == 1 && c.isHighSurrogate() && next.isLowSurrogate())
                len = 2;
            push(SqlTokenKind::Operator, len);
        }
    }
    // The End token sits at offset n, so passes can look one token ahead without a bounds check.
    out.append(SqlToken{SqlTokenKind::End, QString(), n});
    return out;
}

} // namespace karve::db

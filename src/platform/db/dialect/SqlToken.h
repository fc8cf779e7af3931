#pragma once

#include <QString>

namespace karve::db {

enum class SqlTokenKind {
    Whitespace,
    Comment,
    Identifier,
    QuotedIdentifier,
    String,
    Number,
    Parameter,
    Operator,
    Punctuation,
    End
};

// One lexical piece of a statement; position is the offset in the original
// text (-1 for pieces made up by a rewrite).
struct SqlToken {
    SqlTokenKind kind;
    QString text;
    int position;
};

// What a token is, as the passes over a statement ask it.
inline bool isTrivia(const SqlToken& t) {
    return t.kind == SqlTokenKind::Whitespace || t.kind == SqlTokenKind::Comment;
}

inline bool isWord(const SqlToken& t, const char* word) {
    return t.kind == SqlTokenKind::Identifier &&
           t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

inline bool isPunct(const SqlToken& t, char c) {
    return t.kind == SqlTokenKind::Punctuation && t.text.size() == 1 &&
           t.text.at(0) == QLatin1Char(c);
}

inline bool isOperator(const SqlToken& t, const char* op) {
    return t.kind == SqlTokenKind::Operator && t.text == QLatin1String(op);
}

inline bool isName(const SqlToken& t) {
    return t.kind == SqlTokenKind::Identifier || t.kind == SqlTokenKind::QuotedIdentifier;
}

// A quoted identifier's name without its quotes; any other token's text.
inline QString unquote(const SqlToken& t) {
    if (t.kind != SqlTokenKind::QuotedIdentifier)
        return t.text;
    QString s = t.text.mid(1);
    if (s.endsWith(QLatin1Char('"')))
        s.chop(1);
    return s.replace(QLatin1String("\"\""), QLatin1String("\""));
}

} // namespace karve::db

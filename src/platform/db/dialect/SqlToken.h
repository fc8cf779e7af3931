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

} // namespace karve::db

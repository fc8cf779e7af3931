#pragma once

#include <QString>

namespace karve {

// The only ways text goes into SQL: one character literal or one quoted
// identifier, the quote character doubled inside, so no text can change what
// a statement does.
class SqlQuote {
public:
    static QString literal(const QString& value);
    static QString identifier(const QString& name);
};

} // namespace karve

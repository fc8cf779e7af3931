#pragma once

#include "SqlToken.h"

#include <QList>

namespace karve::db {

// Splits Oracle SQL text into tokens without losing a character: joining the
// texts gives back the input. The last token is always End (empty text).
class SqlTokenizer {
public:
    static QList<SqlToken> tokenize(const QString& sql);
};

} // namespace karve::db

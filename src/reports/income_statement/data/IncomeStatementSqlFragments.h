#pragma once

#include <QString>

namespace karve::reports {

// Pieces of statement text that the single statement and the comparative
// statement share, so that both read the same rows under the same
// conditions. A text names a piece as @NAME@, or @NAME(start,end)@ for the
// pieces that take the period's bounds.
class IncomeStatementSqlFragments {
public:
    // The text with every piece it names put in.
    static QString expand(QString text);
};

} // namespace karve::reports

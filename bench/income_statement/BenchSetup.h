#pragma once

#include "IncomeStatementParameters.h"

#include <QDate>

namespace karve::bench {

// What the statement benchmarks share: the year they run.
class BenchSetup {
public:
    // The year ending on end for company 1, its active warehouses, group
    // type "Todos", base date the year's end. Reads the warehouses.
    static reports::IncomeStatementParameters yearParameters(const QDate& end);
    // A dd/mm/yyyy date from the command line; throws when it is none.
    static QDate date(const QString& text);
};

} // namespace karve::bench

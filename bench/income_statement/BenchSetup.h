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
};

} // namespace karve::bench

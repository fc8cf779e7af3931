#pragma once

#include "ComparativePeriods.h"
#include "IncomeStatementFigures.h"
#include "IncomeStatementParameters.h"

#include <QList>

namespace karve::reports {

// Reads the income statement of several periods in one pass over
// each source: one query per statement query for all the periods (a long
// comparative in runs of up to 25 periods), whose rows are then dealt out to
// the periods. Each period's figures equal a single
// run of that period. A last period that the others tile (whole days one
// after the other, one base date) adds most of its sums from theirs, exactly
// (ComparativeSql's totalFromParts). The value lists must already be written.
class ComparativeData {
public:
    // baseDates holds each period's base date (the same length as periods).
    static QList<IncomeStatementFigures> read(const IncomeStatementParameters& params,
                                              const QList<StatementPeriod>& periods,
                                              const QList<double>& baseDates);
};

} // namespace karve::reports

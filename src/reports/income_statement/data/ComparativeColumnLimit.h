#pragma once

#include "ComparativePeriods.h"

#include <QString>
#include <optional>

namespace karve::reports {

// How many period columns a comparative statement may have. Worked out from
// the chosen dates alone, so that a mistyped year is refused before anything
// is written or read.
class ComparativeColumnLimit {
public:
    // Ten years by month; the whole period's column comes on top.
    static constexpr int kMaxPeriods = 120;

    // The period columns the split gives (the whole period's column left out).
    static qint64 periodCount(const StatementPeriod& chosen, PeriodSplit split);
    // The refusal, in Portuguese, when the split gives more than kMaxPeriods.
    static std::optional<QString> refusal(const StatementPeriod& chosen, PeriodSplit split);
    // The refusal's text with %1 (the limit) and %2 (the count asked for):
    // Portuguese, Spanish, English.
    static QString text(int language);
};

} // namespace karve::reports

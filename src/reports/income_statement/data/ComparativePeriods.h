#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace karve::reports {

// How a comparative statement divides the chosen period into columns.
enum class PeriodSplit {
    None,        // the chosen period alone
    Month,       // calendar months, then the whole period
    Quarter,     // calendar quarters, then the whole period
    Year,        // calendar years, then the whole period
    PreviousYear // the same period one year earlier (see previousYear), then the chosen one
};

// One column's period, as host date values (whole days).
struct StatementPeriod {
    double from = 0;
    double to = 0;
    bool operator==(const StatementPeriod&) const = default;
};

// The periods of a comparative statement and their captions.
class ComparativePeriods {
public:
    // The columns in print order. Split periods follow the calendar: the first
    // and last columns are cut at the chosen start and end. The whole period's
    // column of a split is not among them (see hasTotal).
    static QList<StatementPeriod> periods(const StatementPeriod& chosen, PeriodSplit split);
    // Split periods end with a column for the whole period.
    static bool hasTotal(PeriodSplit split);
    // The same day one year earlier; 29/02 becomes 28/02.
    static double yearBefore(double day);
    // The period the previous-year column shows: for whole months (from the
    // first day of a month to the last day of a month) the same whole months
    // a year earlier, so 28/02/2025 maps to 29/02/2024; otherwise each day
    // one year earlier (yearBefore).
    static StatementPeriod previousYear(const StatementPeriod& chosen);
    // "jan/2025", "1º trim/2025" or "2025" for a whole calendar month, quarter
    // or year of the split; otherwise "dd/mm/yyyy a dd/mm/yyyy" (two-digit
    // years would make 1900 and 2000 alike).
    static QString caption(const StatementPeriod& period, PeriodSplit split);
    // "dd/mm/yyyy a dd/mm/yyyy".
    static QString text(const StatementPeriod& period);
    // month, quarter, year (command line words); nothing for any other text.
    static std::optional<PeriodSplit> fromWord(const QString& word);
};

} // namespace karve::reports

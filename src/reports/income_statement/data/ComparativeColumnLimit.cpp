/*
 * Counts the period columns a split would give from the chosen dates' year and month fields alone,
 * and turns a count above kMaxPeriods into a message. No period list is built, so the check costs
 * the same for any span. periodCount does the arithmetic, and refusal compares its result with the
 * limit and fills text's placeholders.
 */
#include "ComparativeColumnLimit.h"

#include "DateTimeValue.h"

#include <QDate>

namespace karve::reports {

qint64 ComparativeColumnLimit::periodCount(const StatementPeriod& chosen, PeriodSplit split) {
    const QDate from = DateTimeValue::toDate(chosen.from);
    const QDate to = DateTimeValue::toDate(chosen.to);
    switch (split) {
    case PeriodSplit::None:
        return 1;
    case PeriodSplit::PreviousYear:
        return 2;
    default:
        break;
    }
    // Only splits past None and PreviousYear get here. Unreadable or reversed dates count as no
    // columns, which refusal then accepts because 0 is within the limit.
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    // Counted, not listed: a period of a few thousand years stays cheap.
    const qint64 months = (static_cast<qint64>(to.year()) - from.year()) * 12 + to.month() - 1;
    // Months are counted from year 0, so a span across years subtracts directly. For example,
    // 15/11/2024 to 10/02/2025 gives months = 12 + 1 = 13 and firstMonth = 10, so 13 - 10 + 1 = 4
    // columns (Nov, Dec, Jan, Feb).
    const qint64 firstMonth = from.month() - 1;
    switch (split) {
    case PeriodSplit::Month:
        return months - firstMonth + 1;
    // Quarters are numbered as year * 4 plus the quarter's index. For example, Feb 2025 to Aug
    // 2025 gives first = 8100 + 0 and last = 8100 + 2, so 3 columns.
    case PeriodSplit::Quarter: {
        const qint64 fromYearQuarters = static_cast<qint64>(from.year()) * 4;
        const qint64 first = fromYearQuarters + firstMonth / 3;
        const qint64 last = static_cast<qint64>(to.year()) * 4 + (to.month() - 1) / 3;
        return last - first + 1;
    }
    default:
        return static_cast<qint64>(to.year()) - from.year() + 1;
    }
}

std::optional<QString> ComparativeColumnLimit::refusal(const StatementPeriod& chosen,
                                                       PeriodSplit split) {
    const qint64 count = periodCount(chosen, split);
    if (count <= kMaxPeriods)
        return std::nullopt;
    // text(1) falls to the default case, the Portuguese text; the limit fills %1 and the count
    // fills %2.
    return text(1).arg(kMaxPeriods).arg(count);
}

QString ComparativeColumnLimit::text(int language) {
    switch (language) {
    case 2:
        return QStringLiteral("ATENCIÓN: El comparativo admite como máximo %1 columnas de "
                              "período; el período informado daría %2. Acorte el período o "
                              "elija una división mayor.");
    case 3:
        return QStringLiteral("WARNING: A comparison takes at most %1 period columns; the "
                              "period given would make %2. Shorten the period or choose a "
                              "larger split.");
    default:
        return QStringLiteral("ATENÇÃO: O comparativo admite no máximo %1 colunas de período; "
                              "o período informado daria %2. Reduza o período ou escolha uma "
                              "divisão maior.");
    }
}

} // namespace karve::reports

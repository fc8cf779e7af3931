/*
 * Turns a chosen period and a split into the list of column periods, maps a period one year back,
 * and words the captions and the command-line split names. unitStart and nextUnit give calendar
 * unit bounds that both periods and caption use, so a column reads as a whole unit exactly when it
 * runs from a unit's first day to the day before the next unit starts.
 */
#include "ComparativePeriods.h"

#include "DateTimeValue.h"

#include <QDate>
#include <QStringList>

namespace karve::reports {

namespace {

// First day of the calendar unit of the split that holds day.
QDate unitStart(const QDate& day, PeriodSplit split) {
    switch (split) {
    case PeriodSplit::Month:
        return QDate(day.year(), day.month(), 1);
    case PeriodSplit::Quarter:
        return QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
    default:
        // Year and any later split land here. periods and caption reach this case only for Year.
        return QDate(day.year(), 1, 1);
    }
}

QDate nextUnit(const QDate& start, PeriodSplit split) {
    switch (split) {
    case PeriodSplit::Month:
        return start.addMonths(1);
    case PeriodSplit::Quarter:
        return start.addMonths(3);
    default:
        return start.addYears(1);
    }
}

QDate dayOf(double value) {
    return DateTimeValue::toDate(value);
}

} // namespace

QList<StatementPeriod> ComparativePeriods::periods(const StatementPeriod& chosen,
                                                   PeriodSplit split) {
    switch (split) {
    case PeriodSplit::None:
        return {chosen};
    case PeriodSplit::PreviousYear:
        return {previousYear(chosen), chosen};
    default:
        break;
    }
    QList<StatementPeriod> out;
    const QDate last = dayOf(chosen.to);
    QDate start = dayOf(chosen.from);
    // Example by month from 15/01/2025 to 10/03/2025: the columns are 15/01–31/01, 01/02–28/02 and
    // 01/03–10/03. Only the first column starts on the chosen day; later ones start on a unit's
    // first day, and the last is cut at the chosen end. An invalid start, or an end before the
    // start, gives an empty list.
    while (start.isValid() && start <= last) {
        const QDate next = nextUnit(unitStart(start, split), split);
        const QDate end = qMin(next.addDays(-1), last);
        out.append(StatementPeriod{DateTimeValue::fromDate(start), DateTimeValue::fromDate(end)});
        start = next;
    }
    return out;
}

bool ComparativePeriods::hasTotal(PeriodSplit split) {
    return split == PeriodSplit::Month || split == PeriodSplit::Quarter ||
           split == PeriodSplit::Year;
}

double ComparativePeriods::yearBefore(double day) {
    // QDate moves 29/02 to 28/02 of a common year.
    return DateTimeValue::fromDate(dayOf(day).addYears(-1));
}

StatementPeriod ComparativePeriods::previousYear(const StatementPeriod& chosen) {
    const QDate from = dayOf(chosen.from);
    const QDate to = dayOf(chosen.to);
    if (from.day() != 1 || to.day() != to.daysInMonth())
        return StatementPeriod{yearBefore(chosen.from), yearBefore(chosen.to)};
    // Whole months: February 2025 is set against the whole of February 2024.
    const QDate endMonth(to.year() - 1, to.month(), 1);
    return StatementPeriod{DateTimeValue::fromDate(from.addYears(-1)),
                           DateTimeValue::fromDate(endMonth.addDays(endMonth.daysInMonth() - 1))};
}

QString ComparativePeriods::caption(const StatementPeriod& period, PeriodSplit split) {
    const QDate from = dayOf(period.from);
    const QDate to = dayOf(period.to);
    // The whole period's column of a month split, such as 01/01–31/03, is not one unit, so it
    // falls to text.
    const bool whole = hasTotal(split) && unitStart(from, split) == from &&
                       nextUnit(from, split).addDays(-1) == to;
    if (whole) {
        static const char* const months[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                             "jul", "ago", "set", "out", "nov", "dez"};
        switch (split) {
        case PeriodSplit::Month:
            return QStringLiteral("%1/%2")
                .arg(QLatin1String(months[from.month() - 1]))
                .arg(from.year());
        case PeriodSplit::Quarter:
            return QStringLiteral("%1º trim/%2").arg((from.month() - 1) / 3 + 1).arg(from.year());
        default:
            return QString::number(from.year());
        }
    }
    return text(period);
}

QString ComparativePeriods::text(const StatementPeriod& period) {
    return dayOf(period.from).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
           dayOf(period.to).toString(QStringLiteral("dd/MM/yyyy"));
}

std::optional<PeriodSplit> ComparativePeriods::fromWord(const QString& word) {
    // Case is ignored, so MONTH and Month both give Month. None and PreviousYear have no word
    // here.
    const QString w = word.toLower();
    if (w == QLatin1String("month"))
        return PeriodSplit::Month;
    if (w == QLatin1String("quarter"))
        return PeriodSplit::Quarter;
    if (w == QLatin1String("year"))
        return PeriodSplit::Year;
    return std::nullopt;
}

} // namespace karve::reports

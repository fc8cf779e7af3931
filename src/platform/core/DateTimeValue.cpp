/*
 * Converts between Qt dates or date-times and a count of days from 30 December 1899, with whole
 * days in the integer part and the time of day as the fraction. Invalid inputs give 0.
 */
#include "DateTimeValue.h"

#include <cmath>

namespace karve {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
} // namespace

double DateTimeValue::fromDate(const QDate& date) {
    return date.isValid() ? static_cast<double>(kEpoch.daysTo(date)) : 0.0;
}

double DateTimeValue::fromDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return 0.0;
    const double day = fromDate(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / kMsPerDay;
    // Negative day numbers carry the time as a positive fraction towards zero.
    return day >= 0 ? day + fraction : day - fraction;
}

QDate DateTimeValue::toDate(double value) {
    // Truncating towards zero keeps -1.25 on day -1 (29 December 1899), which matches the sign
    // rule in fromDateTime.
    return kEpoch.addDays(static_cast<qint64>(std::trunc(value)));
}

QTime DateTimeValue::timeOf(double value) {
    double fraction = std::fabs(value - std::trunc(value));
    qint64 ms = std::llround(fraction * kMsPerDay);
    // A fraction that rounds up to a full day would wrap to midnight, so it is held at the last
    // millisecond.
    if (ms >= 86400000)
        ms = 86399999;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QDateTime DateTimeValue::toDateTime(double value) {
    return QDateTime(toDate(value), timeOf(value));
}

double DateTimeValue::now() {
    return fromDateTime(QDateTime::currentDateTime());
}

double DateTimeValue::today() {
    return fromDate(QDate::currentDate());
}

} // namespace karve

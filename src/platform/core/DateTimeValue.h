#pragma once

#include <QDate>
#include <QDateTime>

namespace karve {

// The host's date-time value: days since 30 December 1899, the fraction being
// the time of day (0.125 is three hours). Dates travel as this double
// everywhere: in parameters, fields and the stand-in database.
class DateTimeValue {
public:
    static double fromDate(const QDate& date);
    static double fromDateTime(const QDateTime& dateTime);
    static QDate toDate(double value);
    static QDateTime toDateTime(double value);
    static double now();
    static double today();
    // Rounds to the millisecond so that a value read back prints the time typed.
    static QTime timeOf(double value);
};

} // namespace karve

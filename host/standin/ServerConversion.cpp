#include "ServerConversion.h"

#include "DateTimeValue.h"

#include <QDate>
#include <QTime>

namespace karve::standin {

namespace {

// Malformed numbers and missing date digits share these two messages; the other date errors name
// the field that is out of range.
const char* const kInvalidNumber = "ORA-01722: invalid number";
const char* const kNonNumeric =
    "ORA-01858: a non-numeric character was found where a numeric was expected";

// Accepts only ASCII 0 to 9, so other Unicode digits count as invalid characters.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Lets a caller set the message and return false in one statement. error may be null when only the
// result matters.
bool fail(QString* error, const char* message) {
    if (error)
        *error = QString::fromLatin1(message);
    return false;
}

// Reads up to maxDigits digits at pos; false when none is there.
bool readNumber(const QString& s, int& pos, int maxDigits, int* out) {
    int value = 0;
    int n = 0;
    // Stops at the first non-digit or after maxDigits. With maxDigits 2, "123" gives 12 and leaves
    // pos on the 3.
    while (pos < s.size() && n < maxDigits && isDigit(s.at(pos))) {
        value = value * 10 + (s.at(pos).unicode() - '0');
        ++pos;
        ++n;
    }
    *out = value;
    return n > 0;
}

} // namespace

// Surrounding whitespace is ignored, and one sign is allowed, only in first place. With
// sessionFormats, '.' groups thousands and ',' is the decimal mark. Without it, either '.' or ','
// is the decimal mark and grouping is rejected.
bool ServerConversion::toNumber(const QString& text, bool sessionFormats, double* out,
                                QString* error) {
    const QString s = text.trimmed();
    QString normal;
    int i = 0;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
        normal += s.at(i++);
    bool decimalSeen = false;
    int digits = 0;
    int groupDigits = -1; // digits since the last group separator, -1 when none seen
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (isDigit(c)) {
            normal += c;
            ++digits;
            if (groupDigits >= 0 && !decimalSeen)
                ++groupDigits;
            continue;
        }
        const bool comma = c == QLatin1Char(',');
        const bool dot = c == QLatin1Char('.');
        // Example: "1.234.567,8" passes each separator with groupDigits at 3 and becomes
        // "1234567.8". "1.23,4" fails at the comma, and "1.2345" fails at the end.
        if (sessionFormats && dot && !decimalSeen) {
            // Thousands separator: needs digits before it and groups of three.
            if (digits == 0 || (groupDigits >= 0 && groupDigits != 3))
                return fail(error, kInvalidNumber);
            groupDigits = 0;
            continue;
        }
        // A second decimal mark fails at the final return, as does a '.' after the decimal mark
        // under session formats.
        if ((comma || (dot && !sessionFormats)) && !decimalSeen) {
            if (groupDigits >= 0 && groupDigits != 3)
                return fail(error, kInvalidNumber);
            decimalSeen = true;
            normal += QLatin1Char('.');
            continue;
        }
        return fail(error, kInvalidNumber);
    }
    // Rejects text with no digits, such as "-" or ",", and a last group that is not three digits
    // long when no decimal mark follows it.
    if (digits == 0 || (groupDigits >= 0 && !decimalSeen && groupDigits != 3))
        return fail(error, kInvalidNumber);
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok)
        return fail(error, kInvalidNumber);
    *out = value;
    return true;
}

// Accepts D/M/YYYY with a one- or two-digit day and month and a year of up to four digits. Spaces
// and H:MI or H:MI:SS may follow. A short year is taken as written, so 24 means year 24.
bool ServerConversion::toDate(const QString& text, double* out, QString* error) {
    const QString s = text.trimmed();
    int pos = 0;
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    auto separator = [&](QChar c) {
        if (pos < s.size() && s.at(pos) == c) {
            ++pos;
            return true;
        }
        return false;
    };
    if (!readNumber(s, pos, 2, &day) || !separator(QLatin1Char('/')) ||
        !readNumber(s, pos, 2, &month) || !separator(QLatin1Char('/')) ||
        !readNumber(s, pos, 4, &year))
        return fail(error, kNonNumeric);
    // After the year only a space may follow; any other character gives the format-ends-early
    // error, not the non-numeric one.
    if (pos < s.size()) {
        if (!separator(QLatin1Char(' ')))
            return fail(error, "ORA-01830: date format picture ends before converting entire "
                               "input string");
        // Skips any further spaces before the time.
        while (separator(QLatin1Char(' '))) {
        }
        if (!readNumber(s, pos, 2, &hour) || !separator(QLatin1Char(':')) ||
            !readNumber(s, pos, 2, &minute))
            return fail(error, kNonNumeric);
        // Seconds are optional, but a second ':' must be followed by digits.
        if (separator(QLatin1Char(':')) && !readNumber(s, pos, 2, &second))
            return fail(error, kNonNumeric);
        if (pos < s.size())
            return fail(error, "ORA-01830: date format picture ends before converting entire "
                               "input string");
    }
    // Fields are checked in this order, so a text with both a bad month and a bad day reports the
    // month.
    if (month < 1 || month > 12)
        return fail(error, "ORA-01843: not a valid month");
    if (year < 1)
        return fail(error, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    // The first of the month is valid once month and year are. QDate gives that month's length
    // with leap years, so day 29 of month 2 is accepted only in leap years.
    const QDate date(year, month, 1);
    if (day < 1 || day > date.daysInMonth())
        return fail(error, "ORA-01847: day of month must be between 1 and last day of month");
    if (hour > 23)
        return fail(error, "ORA-01850: hour must be between 0 and 23");
    if (minute > 59)
        return fail(error, "ORA-01851: minutes must be between 0 and 59");
    if (second > 59)
        return fail(error, "ORA-01852: seconds must be between 0 and 59");
    *out = DateTimeValue::fromDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
    return true;
}

} // namespace karve::standin

/*
 * Implements the server's rounding, number text and date rules on doubles and Qt dates. Rounding
 * and truncation go through scaledSigned, which scales by a power of ten, applies an op and scales
 * back, using decimalClean to remove binary noise when the fast path cannot be proven safe. Date
 * values travel as doubles: each date function converts them with DateTimeValue, works on QDate
 * and QTime, and converts back. Date models are split by dateTokens into elements, which
 * isDateModel, formatDate and parseDate switch over. Failure is reported by returning false and
 * leaving the output untouched; parseDate also sets a server-style error text.
 */
#include "OracleFormat.h"

#include "DateTimeValue.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace karve::db {

namespace {

// Gets rid of the binary noise of a scaled value (0.29 * 100 is 28.999...),
// so that rounding and truncation act on the decimal value that was written.
// Runs once per row in large aggregates, so it avoids QString.
double decimalClean(double v) {
    // NaN and infinities have no decimal text to tidy, so they come back as they are.
    if (!std::isfinite(v))
        return v;
    // 64 bytes hold any 15-significant-digit general form, which is at most about 22 characters.
    char buffer[64];
    // Printing with 15 significant digits drops the binary tail, so 28.999999999999996 prints as
    // "29" and reads back as exactly 29.
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
    // If parsing fails, from_chars leaves out alone, so v is returned.
    double out = v;
    std::from_chars(buffer, written.ptr, out);
    return out;
}

// Halves go away from zero (2.5 gives 3, -2.5 gives -3). The function's address also tells
// settlesUncleaned which op it is checking.
double roundAway(double x) {
    return std::round(x);
}
double truncZero(double x) {
    return std::trunc(x);
}

// Cleaning moves a scaled value by less than one part in 1e14 of itself. When
// the nearest value where rounding (a half) or truncation (a whole) changes
// is farther away than that, the clean value gives the same result and the
// costly text round trip can be skipped. A whole number below 1e15 over a
// power of ten has 15 or fewer significant digits, so cleaning the result
// would not change it either.
bool settlesUncleaned(double scaledValue, double (*op)(double)) {
    // The fraction is taken on the magnitude so that both rounding and truncation edges are
    // measured the same way for negative values.
    const double magnitude = std::fabs(scaledValue);
    // This also catches NaN, because every comparison with NaN is false.
    if (!(magnitude < 1e15))
        return false;
    const double fraction = magnitude - std::floor(magnitude);
    // For rounding, the edge is the distance from the half. For truncation, it is the distance to
    // the nearest whole. Truncating 28.999999999999996 gives an edge of about 4e-15, below the
    // threshold of about 2.9e-13, so the clean path is taken and the result is 29.
    const double edge =
        op == roundAway ? std::fabs(fraction - 0.5) : std::min(fraction, 1.0 - fraction);
    // The tiny term keeps a zero magnitude with a zero truncation edge off the shortcut, while a
    // rounding edge of 0.5 at zero still passes.
    return edge > magnitude * 1e-14 + 1e-300;
}

// Applies op at digits decimal places. Negative digits act left of the point.
double scaledSigned(double value, int digits, double (*op)(double)) {
    // More than 15 places returns the value unchanged, as does a NaN or infinity.
    if (!std::isfinite(value) || digits > 15)
        return value;
    if (digits < -300)
        return 0.0;
    // Example: 0.29 truncated to 2 places scales to 28.999999999999996. That value does not
    // settle, so it is cleaned to 29, truncated to 29, divided to 0.29 and cleaned again.
    if (digits >= 0) {
        const double factor = std::pow(10.0, digits);
        const double up = value * factor;
        if (settlesUncleaned(up, op))
            return op(up) / factor;
        // The quotient is cleaned as well, because dividing by the factor can bring the noise
        // back.
        return decimalClean(op(decimalClean(up)) / factor);
    }
    // Here the value is divided instead. For example, 1234.5 at -2 rounds 12.345 to 12 and gives
    // 1200.
    const double factor = std::pow(10.0, -digits);
    return decimalClean(op(decimalClean(value / factor)) * factor);
}

// The server's numbers have no negative zero: -0.004 rounded to two places
// is 0, as the other engine gives it.
double scaled(double value, int digits, double (*op)(double)) {
    const double out = scaledSigned(value, digits, op);
    // -0.0 compares equal to 0.0, so any zero result comes back as positive zero.
    return out == 0.0 ? 0.0 : out;
}

// Only ASCII 0 to 9 counts. QChar::isDigit would also accept decimal digits from other scripts.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Literal and Quoted carry text to copy or match. FillMode toggles padding. Unknown marks a letter
// or digit that starts no known element.
enum class DateElement {
    Literal,
    Quoted,
    FillMode,
    Year4,
    Year3,
    Year2,
    Year1,
    RoundYear2,
    Month,
    DayOfYear,
    Day,
    Hour24,
    Hour12,
    Minute,
    Second,
    Unknown
};

// text holds the model's own spelling of the element, or the inside of a quoted literal.
struct DateToken {
    DateElement element;
    QString text;
};

// Splits a date model into its elements.
QList<DateToken> dateTokens(const QString& model) {
    // The first match wins, so each longer name comes before its prefixes: HH24 and HH12 before
    // HH, RRRR before RR, YYYY before YYY, YY and Y, and DDD before DD.
    static const struct {
        const char* name;
        DateElement element;
    } known[] = {{"HH24", DateElement::Hour24}, {"HH12", DateElement::Hour12},
                 {"RRRR", DateElement::Year4},  {"YYYY", DateElement::Year4},
                 {"YYY", DateElement::Year3},   {"DDD", DateElement::DayOfYear},
                 {"YY", DateElement::Year2},    {"RR", DateElement::RoundYear2},
                 {"MM", DateElement::Month},    {"DD", DateElement::Day},
                 {"HH", DateElement::Hour12},   {"MI", DateElement::Minute},
                 {"SS", DateElement::Second},   {"FM", DateElement::FillMode},
                 {"Y", DateElement::Year1}};
    QList<DateToken> out;
    // Matching uses an upper-case copy, so "yyyy" also matches, while the token keeps the model's
    // own spelling.
    const QString upper = model.toUpper();
    int i = 0;
    while (i < model.size()) {
        const QChar c = model.at(i);
        if (c == QLatin1Char('"')) {
            // An unclosed quote runs to the end of the model.
            int j = model.indexOf(QLatin1Char('"'), i + 1);
            if (j < 0)
                j = model.size();
            out.append(DateToken{DateElement::Quoted, model.mid(i + 1, j - i - 1)});
            i = j + 1;
            continue;
        }
        // Spaces and punctuation each become a one-character literal.
        if (!c.isLetterOrNumber()) {
            out.append(DateToken{DateElement::Literal, QString(c)});
            ++i;
            continue;
        }
        bool found = false;
        for (const auto& k : known) {
            const QLatin1String name(k.name);
            if (upper.mid(i, name.size()) == name) {
                out.append(DateToken{k.element, model.mid(i, name.size())});
                i += name.size();
                found = true;
                break;
            }
        }
        // Unmatched characters are taken one at a time, so "MON" becomes three Unknown tokens.
        if (!found) {
            out.append(DateToken{DateElement::Unknown, QString(c)});
            ++i;
        }
    }
    return out;
}

// Width of a numeric date element, the most digits its text may have.
int elementWidth(DateElement e) {
    // parseDate reads at most this many characters per element. That lets a run of eight digits
    // split 4+2+2 under "YYYYMMDD" without separators.
    switch (e) {
    case DateElement::Year4:
        return 4;
    case DateElement::Year3:
    case DateElement::DayOfYear:
        return 3;
    case DateElement::Year1:
        return 1;
    default:
        return 2;
    }
}

} // namespace

// Example: 2.675 to 2 places scales to 267.49999999999997, which is cleaned to 267.5, rounded to
// 268, and gives 2.68.
double OracleFormat::roundHalfAway(double value, int digits) {
    return scaled(value, digits, roundAway);
}

// Truncation goes toward zero: -1.239 at 2 places gives -1.23.
double OracleFormat::truncate(double value, int digits) {
    return scaled(value, digits, truncZero);
}

// Accepts surrounding blanks, an optional sign, digits with at most one '.' or ',' as the decimal
// point, and an optional exponent. At least one mantissa digit is required.
bool OracleFormat::parseNumber(const QString& text, Number* out) {
    const QString s = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    QString mantissa;
    int digits = 0;
    bool hasPoint = false;
    // A second point ends the loop, and the end check below then rejects the text, as with
    // "1.2.3".
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (isDigit(c)) {
            mantissa += c;
            ++digits;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !hasPoint) {
            mantissa += QLatin1Char('.');
            hasPoint = true;
        } else {
            break;
        }
    }
    // Rejects "", "+" and ".".
    if (digits == 0)
        return false;
    QString exponent;
    if (i < s.size() && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < s.size() && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')))
            ++j;
        // An exponent needs a digit, so "1e" and "1e+" fail.
        if (j >= s.size() || !isDigit(s.at(j)))
            return false;
        // The rest of the text is taken here; the end check then ensures it held only the
        // exponent.
        exponent = s.mid(i, s.size() - i);
        while (j < s.size() && isDigit(s.at(j)))
            ++j;
        i = j;
    }
    if (i != s.size())
        return false;
    const QString sign = negative ? QStringLiteral("-") : QString();
    // Plain integer text is kept exact as a qint64. Text that overflows qint64 fails toLongLong
    // and falls through to become a real.
    if (!hasPoint && exponent.isEmpty()) {
        bool ok = false;
        const qint64 v = (sign + mantissa).toLongLong(&ok);
        if (ok) {
            *out = Number{true, v, static_cast<double>(v)};
            return true;
        }
    }
    bool ok = false;
    const double v = (sign + mantissa + exponent).toDouble(&ok);
    if (!ok)
        return false;
    *out = Number{false, 0, v};
    return true;
}

QString OracleFormat::numberToText(double value) {
    // Non-finite values get fixed spellings.
    if (std::isnan(value))
        return QStringLiteral("Nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("~") : QStringLiteral("-~");
    // Whole values below 1e15 print without a point or exponent, so 42.0 gives "42".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    QString s = QString::number(value, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        // Large values print in full fixed notation: 1e20 prints with 21 digits. Small values keep
        // an upper-case exponent, as in "1.5E-07".
        if (std::fabs(value) >= 1e15)
            return QString::number(value, 'f', 0);
        return s.toUpper();
    }
    // The leading zero is dropped: 0.5 gives ".5" and -0.25 gives "-.25".
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

QString OracleFormat::numberToText(const Number& n) {
    // Integers print from the qint64, so they stay exact beyond 2^53.
    return n.isInteger ? QString::number(n.integer) : numberToText(n.real);
}

// Handles models made of an optional FM prefix, digit positions 9 and 0, group separators ',' or
// 'G', and one point '.' or 'D'. Any other character returns false.
bool OracleFormat::formatNumber(double value, const QString& model, QString* out) {
    QString m = model;
    bool fill = false;
    if (m.startsWith(QLatin1String("FM"), Qt::CaseInsensitive)) {
        fill = true;
        m = m.mid(2);
    }
    int point = -1;
    for (int i = 0; i < m.size(); ++i) {
        const QChar c = m.at(i).toUpper();
        if (c == QLatin1Char('.') || c == QLatin1Char('D')) {
            if (point >= 0)
                return false;
            point = i;
        } else if (c != QLatin1Char('0') && c != QLatin1Char('9') && c != QLatin1Char(',') &&
                   c != QLatin1Char('G')) {
            return false;
        }
    }
    const QString intModel = point < 0 ? m : m.left(point);
    const QString fracModel = point < 0 ? QString() : m.mid(point + 1);
    int fracDigits = 0;
    for (QChar c : fracModel) {
        if (c == QLatin1Char('0') || c == QLatin1Char('9'))
            ++fracDigits;
        else
            return false; // group separators after the decimal point
    }
    // Rounding acts on the magnitude, and the sign is added only if the rounded value is nonzero.
    // So -0.004 under "0.00" prints without a minus.
    const double rounded = roundHalfAway(std::fabs(value), fracDigits);
    const bool negative = value < 0 && rounded != 0.0;
    // The text is split at its point: 12.5 with two places gives "12.50", then "12" and "50".
    const QString text = QString::number(rounded, 'f', fracDigits);
    QString intDigits = fracDigits > 0 ? text.left(text.size() - fracDigits - 1) : text;
    QString fracText = fracDigits > 0 ? text.right(fracDigits) : QString();
    // Fill mode drops the zeros that '9' positions would print at the end.
    while (fill && !fracText.isEmpty() && fracText.endsWith(QLatin1Char('0')) &&
           fracModel.at(fracText.size() - 1) == QLatin1Char('9'))
        fracText.chop(1);
    // A model '0' position puts this zero back further down.
    if (intDigits == QLatin1String("0") && fracDigits > 0)
        intDigits.clear(); // ".50" unless the model forces the zero

    // positions counts the integer digit positions. From firstZero rightward, positions with no
    // digit print '0', so 5 under "099" gives "005".
    int positions = 0;
    int firstZero = intModel.size();
    for (int i = 0; i < intModel.size(); ++i) {
        const QChar c = intModel.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('9')) {
            ++positions;
            if (c == QLatin1Char('0') && firstZero == intModel.size())
                firstZero = i;
        }
    }
    // When there are too many digits, the whole field is '#' at the model's width plus the sign
    // place: 1234 under "999" gives "####".
    if (intDigits.size() > positions) {
        *out = QString(m.size() + 1, QLatin1Char('#'));
        return true;
    }
    // Fill the integer positions from the right; remember the leftmost one printed.
    QString printed(intModel.size(), QLatin1Char(' '));
    int leftmost = intModel.size();
    int d = intDigits.size() - 1;
    for (int i = intModel.size() - 1; i >= 0; --i) {
        const QChar c = intModel.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('9')) {
            if (d >= 0) {
                printed[i] = intDigits.at(d--);
                leftmost = i;
            } else if (i >= firstZero) {
                printed[i] = QLatin1Char('0');
                leftmost = i;
            }
        }
    }
    // Separators print only inside the printed digits, so 1234 under "9,999" gives " 1,234" and 5
    // gives "     5".
    for (int i = leftmost + 1; i < intModel.size(); ++i) {
        const QChar c = intModel.at(i).toUpper();
        if (c == QLatin1Char(',') || c == QLatin1Char('G'))
            printed[i] = QLatin1Char(',');
    }
    // The sign sits just left of the first printed digit, and a blank takes its place for positive
    // values: -5 under "999" gives "  -5".
    QString result = QString(leftmost, QLatin1Char(' ')) +
                     (negative ? QLatin1Char('-') : QLatin1Char(' ')) + printed.mid(leftmost);
    if (point >= 0)
        result += QLatin1Char('.') + fracText;
    *out = fill ? result.trimmed() : result;
    return true;
}

// True once any element that reads or prints a date or time part appears. Y alone, FM, literals
// and unknown characters do not count, so "9999" is not a date model.
bool OracleFormat::isDateModel(const QString& model) {
    for (const DateToken& t : dateTokens(model)) {
        switch (t.element) {
        case DateElement::Year4:
        case DateElement::Year3:
        case DateElement::Year2:
        case DateElement::RoundYear2:
        case DateElement::Month:
        case DateElement::DayOfYear:
        case DateElement::Day:
        case DateElement::Hour24:
        case DateElement::Hour12:
        case DateElement::Minute:
        case DateElement::Second:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool OracleFormat::formatDate(double dateTime, const QString& model, QString* out) {
    const QDateTime dt = DateTimeValue::toDateTime(dateTime);
    const QDate date = dt.date();
    const QTime time = dt.time();
    bool fill = false;
    QString s;
    for (const DateToken& t : dateTokens(model)) {
        // fill is captured by reference, so each FM switches padding for the elements after it.
        auto number = [&](int v, int width) {
            s += fill ? QString::number(v)
                      : QString::number(v).rightJustified(width, QLatin1Char('0'));
        };
        switch (t.element) {
        case DateElement::Literal:
        case DateElement::Quoted:
            s += t.text;
            break;
        case DateElement::FillMode:
            fill = !fill;
            break;
        case DateElement::Year4:
            number(date.year(), 4);
            break;
        case DateElement::Year3:
            number(date.year() % 1000, 3);
            break;
        case DateElement::Year2:
        case DateElement::RoundYear2:
            // RR prints like YY, as the last two digits of the year.
            number(date.year() % 100, 2);
            break;
        case DateElement::Year1:
            number(date.year() % 10, 1);
            break;
        case DateElement::Month:
            number(date.month(), 2);
            break;
        case DateElement::DayOfYear:
            number(date.dayOfYear(), 3);
            break;
        case DateElement::Day:
            number(date.day(), 2);
            break;
        case DateElement::Hour24:
            number(time.hour(), 2);
            break;
        case DateElement::Hour12:
            // Hours 0 and 12 both print as 12, and hour 13 prints as 01.
            number(time.hour() % 12 == 0 ? 12 : time.hour() % 12, 2);
            break;
        case DateElement::Minute:
            number(time.minute(), 2);
            break;
        case DateElement::Second:
            number(time.second(), 2);
            break;
        case DateElement::Unknown:
            return false;
        }
    }
    *out = s;
    return true;
}

// Defaults are this year and month, day 1 and midnight. Elements the model lacks, or that come
// after the text runs out, keep these defaults.
bool OracleFormat::parseDate(const QString& text, const QString& model, double* out,
                             QString* error) {
    const QDate today = QDate::currentDate();
    int year = today.year();
    int month = today.month();
    int day = 1;
    int dayOfYear = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
    };
    for (const DateToken& t : dateTokens(model)) {
        if (t.element == DateElement::FillMode)
            continue;
        if (t.element == DateElement::Unknown) {
            *error = QStringLiteral("ORA-01821: date format not recognized");
            return false;
        }
        // Blanks are skipped before each element, so " 12 : 30" parses under "HH24:MI".
        skipBlanks();
        if (i >= text.size())
            break; // missing trailing elements keep their defaults
        // Literals match loosely. A digit where a separator was expected is left for the next
        // element, so "1230" parses under "HH24:MI". A blank in the model never fails.
        if (t.element == DateElement::Literal || t.element == DateElement::Quoted) {
            // Any punctuation matches a separator of the model.
            if (!text.at(i).isLetterOrNumber())
                ++i;
            else if (t.element == DateElement::Quoted &&
                     text.mid(i, t.text.size()).compare(t.text, Qt::CaseInsensitive) == 0)
                i += t.text.size();
            else if (!t.text.trimmed().isEmpty() && !isDigit(text.at(i))) {
                *error = QStringLiteral("ORA-01861: literal does not match format string");
                return false;
            }
            continue;
        }
        const int width = elementWidth(t.element);
        int j = i;
        if (j < text.size() && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
            ++j;
        // The width counts a leading sign character, so the sign takes one of the element's
        // places.
        while (j < text.size() && j - i < width && isDigit(text.at(j)))
            ++j;
        bool ok = false;
        // Fails when no digit was read, for example on a letter or a lone sign.
        const int v = text.mid(i, j - i).toInt(&ok);
        if (!ok) {
            *error = QStringLiteral(
                "ORA-01858: a non-numeric character was found where a numeric was expected");
            return false;
        }
        const int digits = j - i;
        i = j;
        switch (t.element) {
        case DateElement::Year4:
            year = v;
            break;
        case DateElement::Year3:
            year = today.year() / 1000 * 1000 + v;
            break;
        case DateElement::Year2:
            // YY takes the current century. RR puts values below 50 in the 2000s and the rest in
            // the 1900s, so 49 gives 2049 and 50 gives 1950.
            year = digits > 2 ? v : today.year() / 100 * 100 + v;
            break;
        case DateElement::RoundYear2:
            year = digits > 2 ? v : (v < 50 ? 2000 + v : 1900 + v);
            break;
        case DateElement::Year1:
            year = today.year() / 10 * 10 + v;
            break;
        case DateElement::Month:
            // The month is checked at once. The day waits until the year and month are final.
            if (v < 1 || v > 12) {
                *error = QStringLiteral("ORA-01843: not a valid month");
                return false;
            }
            month = v;
            break;
        case DateElement::DayOfYear:
            dayOfYear = v;
            break;
        case DateElement::Day:
            day = v;
            break;
        case DateElement::Hour24:
        case DateElement::Hour12:
            // HH24 accepts 0 to 23 and HH12 accepts 1 to 12. HH12 stores 12 as hour 0 and keeps 1
            // to 11 as read, since no meridian element exists.
            if (v < 0 || v > 23 || (t.element == DateElement::Hour12 && (v < 1 || v > 12))) {
                *error = t.element == DateElement::Hour24
                             ? QStringLiteral("ORA-01850: hour must be between 0 and 23")
                             : QStringLiteral("ORA-01849: hour must be between 1 and 12");
                return false;
            }
            hour = t.element == DateElement::Hour12 && v == 12 ? 0 : v;
            break;
        case DateElement::Minute:
            if (v < 0 || v > 59) {
                *error = QStringLiteral("ORA-01851: minutes must be between 0 and 59");
                return false;
            }
            minute = v;
            break;
        case DateElement::Second:
            if (v < 0 || v > 59) {
                *error = QStringLiteral("ORA-01852: seconds must be between 0 and 59");
                return false;
            }
            second = v;
            break;
        default:
            break;
        }
    }
    skipBlanks();
    // Leftover non-blank text means the model ended too soon.
    if (i < text.size()) {
        *error = QStringLiteral(
            "ORA-01830: date format picture ends before converting entire input string");
        return false;
    }
    if (year < 1 || year > 9999) {
        *error = QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not "
                                "be 0");
        return false;
    }
    QDate date;
    // A day of year overrides month and day. A value beyond the year's length rolls into the next
    // year, and the year check catches that.
    if (dayOfYear > 0) {
        date = QDate(year, 1, 1).addDays(dayOfYear - 1);
        if (date.year() != year) {
            *error = QStringLiteral("ORA-01848: day of year must be between 1 and 365 (366 for "
                                    "leap year)");
            return false;
        }
    } else {
        // The day is checked against the month's length, so 31 fails in any 30-day month.
        if (day < 1 || day > QDate(year, month, 1).daysInMonth()) {
            *error =
                QStringLiteral("ORA-01847: day of month must be between 1 and last day of month");
            return false;
        }
        date = QDate(year, month, day);
    }
    *out = DateTimeValue::fromDateTime(QDateTime(date, QTime(hour, minute, second)));
    return true;
}

namespace {

bool isMonthModel(const QString& m) {
    return m == QLatin1String("MM") || m == QLatin1String("MON") || m == QLatin1String("MONTH") ||
           m == QLatin1String("RM");
}

bool isYearModel(const QString& m) {
    return m == QLatin1String("YYYY") || m == QLatin1String("YYY") || m == QLatin1String("YY") ||
           m == QLatin1String("Y") || m == QLatin1String("YEAR") || m == QLatin1String("SYYYY") ||
           m == QLatin1String("RRRR") || m == QLatin1String("RR");
}

// DAY, DY and D name the week that starts on Sunday, the first day of the
// week where the weekday names are English.
bool isWeekStartModel(const QString& m) {
    return m == QLatin1String("DAY") || m == QLatin1String("DY") || m == QLatin1String("D");
}

// Qt numbers Monday 1 to Sunday 7. Taking % 7 makes Sunday 0, so a Sunday stays put and a
// Wednesday goes back 3 days.
QDate weekStart(const QDate& date) {
    return date.addDays(-(date.dayOfWeek() % 7));
}

} // namespace

// Drops the time. DD, DDD and J keep the day; the other models move to the start of the week,
// month, quarter or year. An unknown model returns false.
bool OracleFormat::truncDate(double dateTime, const QString& model, double* out) {
    const QString m = model.trimmed().toUpper();
    const QDate date = DateTimeValue::toDate(dateTime);
    if (m == QLatin1String("DD") || m == QLatin1String("DDD") || m == QLatin1String("J"))
        *out = DateTimeValue::fromDate(date);
    else if (isWeekStartModel(m))
        *out = DateTimeValue::fromDate(weekStart(date));
    else if (isMonthModel(m))
        *out = DateTimeValue::fromDate(QDate(date.year(), date.month(), 1));
    else if (m == QLatin1String("Q"))
        *out = DateTimeValue::fromDate(QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1));
    else if (isYearModel(m))
        *out = DateTimeValue::fromDate(QDate(date.year(), 1, 1));
    else if (m == QLatin1String("IW"))
        *out = DateTimeValue::fromDate(date.addDays(1 - date.dayOfWeek()));
    else
        return false;
    return true;
}

bool OracleFormat::roundDate(double dateTime, const QString& model, double* out) {
    const QString m = model.trimmed().toUpper();
    const QDate date = DateTimeValue::toDate(dateTime);
    // From the 16th onward, month rounding goes to the next month.
    const bool late = date.day() >= 16;
    if (m == QLatin1String("DD") || m == QLatin1String("DDD") || m == QLatin1String("J")) {
        // 43200000 ms is 12 hours, so noon or later rounds to the next day.
        const bool noon = DateTimeValue::timeOf(dateTime).msecsSinceStartOfDay() >= 43200000;
        *out = DateTimeValue::fromDate(date.addDays(noon ? 1 : 0));
    } else if (isMonthModel(m)) {
        *out = DateTimeValue::fromDate(QDate(date.year(), date.month(), 1).addMonths(late ? 1 : 0));
    } else if (m == QLatin1String("Q")) {
        const int first = (date.month() - 1) / 3 * 3 + 1;
        const int into = date.month() - first;
        // The third month of a quarter always rounds up, the second rounds up from the 16th, and
        // the first rounds down. So month 5 on the 20th gives month 7, and on the 10th gives month
        // 4.
        const bool up = into == 2 || (into == 1 && late);
        *out = DateTimeValue::fromDate(QDate(date.year(), first, 1).addMonths(up ? 3 : 0));
    } else if (isYearModel(m)) {
        *out = DateTimeValue::fromDate(QDate(date.year() + (date.month() >= 7 ? 1 : 0), 1, 1));
    } else if (m == QLatin1String("IW") || isWeekStartModel(m)) {
        const QDate start =
            m == QLatin1String("IW") ? date.addDays(1 - date.dayOfWeek()) : weekStart(date);
        // into counts days since the week start, including the time fraction. At 3.5 days,
        // mid-week, the date rounds to the next week start: Thursday noon under IW gives the next
        // Monday.
        const double into = start.daysTo(date) +
                            DateTimeValue::timeOf(dateTime).msecsSinceStartOfDay() / 86400000.0;
        *out = DateTimeValue::fromDate(start.addDays(into >= 3.5 ? 7 : 0));
    } else {
        return false;
    }
    return true;
}

// The day is matched on its first three letters, in any case, against English names. The result is
// always after the given day and keeps its time.
bool OracleFormat::nextDay(double dateTime, const QString& weekday, double* out) {
    static const char* const kDays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    const QString name = weekday.trimmed().left(3).toUpper();
    int wanted = 0;
    for (int d = 0; d < 7; ++d) {
        if (name == QLatin1String(kDays[d]))
            wanted = d + 1;
    }
    if (wanted == 0)
        return false;
    const QDate date = DateTimeValue::toDate(dateTime);
    // ahead is always between 1 and 7. Monday wanted on a Monday gives 7, and Friday wanted on a
    // Wednesday gives (5 - 3 + 6) % 7 + 1 = 2.
    const int ahead = (wanted - date.dayOfWeek() + 6) % 7 + 1;
    *out = DateTimeValue::fromDateTime(
        QDateTime(date.addDays(ahead), DateTimeValue::timeOf(dateTime)));
    return true;
}

namespace {

bool isLastDay(const QDate& d) {
    return d.day() == d.daysInMonth();
}

} // namespace

// The months are added to the first of the month, so Qt never clamps. A month-end date stays at
// month end, and other days are clamped to the target month's length.
double OracleFormat::addMonths(double dateTime, int months) {
    const QDate date = DateTimeValue::toDate(dateTime);
    const QDate first = QDate(date.year(), date.month(), 1).addMonths(months);
    const int day =
        isLastDay(date) ? first.daysInMonth() : std::min(date.day(), first.daysInMonth());
    return DateTimeValue::fromDateTime(
        QDateTime(QDate(first.year(), first.month(), day), DateTimeValue::timeOf(dateTime)));
}

// Keeps the time of day.
double OracleFormat::lastDay(double dateTime) {
    const QDate date = DateTimeValue::toDate(dateTime);
    return DateTimeValue::fromDateTime(QDateTime(
        QDate(date.year(), date.month(), date.daysInMonth()), DateTimeValue::timeOf(dateTime)));
}

double OracleFormat::monthsBetween(double a, double b) {
    const QDate da = DateTimeValue::toDate(a);
    const QDate db = DateTimeValue::toDate(b);
    const double months = (da.year() - db.year()) * 12.0 + (da.month() - db.month());
    // Equal days, or both days being month ends, give a whole number of months.
    if (da.day() == db.day() || (isLastDay(da) && isLastDay(db)))
        return months;
    const double seconds = (DateTimeValue::timeOf(a).msecsSinceStartOfDay() -
                            DateTimeValue::timeOf(b).msecsSinceStartOfDay()) /
                           1000.0;
    // The remaining part counts each day as 1/31 month and adds the time-of-day difference on the
    // same scale. Day 15 against day 1 of the same month gives 14/31, about 0.4516.
    return months + (da.day() - db.day()) / 31.0 + seconds / (86400.0 * 31);
}

} // namespace karve::db

/*
 * Holds the process-wide separators and short date pattern, and converts numbers and dates to and
 * from text with them. A separator not pinned by a setter is read from the system locale on every
 * call, with numberLocale swapping Brazilian Portuguese in for the C locale. resetToSystem unpins
 * both separators. The try functions answer false on bad text, and the str functions turn that
 * into EConvertError.
 */
#include "FormatSettings.h"

#include "DateTimeValue.h"
#include "Exception.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <cmath>
#include <optional>

namespace karve {

namespace {
// An empty optional means the separator follows the system locale; a set one wins until
// resetToSystem.
struct Settings {
    std::optional<QChar> decimal;
    std::optional<QChar> thousand;
    QString shortDate = QStringLiteral("dd/mm/yyyy");
};

// One instance for the whole process, built on first use and shared by every getter and setter.
Settings& settings() {
    static Settings s;
    return s;
}

// Locale separators are strings; an empty one falls back to the given character.
QChar firstChar(const QString& s, QChar fallback) {
    return s.isEmpty() ? fallback : s.at(0);
}
} // namespace

QLocale FormatSettings::numberLocale(const QLocale& system) {
    // A machine that states no preference (C or POSIX) gets the separators
    // of the module's users, who are Brazilian.
    if (system.language() == QLocale::C)
        return QLocale(QLocale::Portuguese, QLocale::Brazil);
    return system;
}

QChar FormatSettings::decimalSeparator() {
    if (settings().decimal)
        return *settings().decimal;
    return firstChar(numberLocale(QLocale::system()).decimalPoint(), QLatin1Char('.'));
}

QChar FormatSettings::thousandSeparator() {
    if (settings().thousand)
        return *settings().thousand;
    return firstChar(numberLocale(QLocale::system()).groupSeparator(), QLatin1Char(','));
}

void FormatSettings::setDecimalSeparator(QChar c) {
    settings().decimal = c;
}
void FormatSettings::setThousandSeparator(QChar c) {
    settings().thousand = c;
}

void FormatSettings::resetToSystem() {
    settings().decimal.reset();
    settings().thousand.reset();
}

QString FormatSettings::shortDateFormat() {
    return settings().shortDate;
}
void FormatSettings::setShortDateFormat(const QString& pattern) {
    settings().shortDate = pattern;
}

// Letters are matched on the lowercased pattern, but any other run is copied from the original
// with its case. Each step consumes a whole run of one character. "yyyy" gives the four-digit year
// and "yy" two digits (2024 gives "24"), while a single letter prints without padding.
QString FormatSettings::formatDateTimePattern(const QString& pattern, double dateTime) {
    const QDateTime dt = DateTimeValue::toDateTime(dateTime);
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    const QString p = pattern.toLower();
    int i = 0;
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < p.size() && p.at(i + n) == c)
            ++n;
        return n;
    };
    auto pad = [](int v, int width) {
        return QString::number(v).rightJustified(width, QLatin1Char('0'));
    };
    // Literal runs leave this flag alone, so in "hh:mm" the colon does not stop "mm" from meaning
    // minutes.
    bool lastWasHour = false;
    while (i < p.size()) {
        const QChar c = p.at(i);
        int n = run(c);
        if (c == QLatin1Char('d')) {
            out += n >= 2 ? pad(d.day(), 2) : QString::number(d.day());
            lastWasHour = false;
        } else if (c == QLatin1Char('m')) {
            // "mm" right after an hour means minutes, as in the host's formats.
            int v = lastWasHour ? t.minute() : d.month();
            out += n >= 2 ? pad(v, 2) : QString::number(v);
            lastWasHour = false;
        } else if (c == QLatin1Char('y')) {
            out += n >= 3 ? pad(d.year(), 4) : pad(d.year() % 100, 2);
            lastWasHour = false;
        } else if (c == QLatin1Char('h')) {
            out += n >= 2 ? pad(t.hour(), 2) : QString::number(t.hour());
            lastWasHour = true;
        } else if (c == QLatin1Char('n')) {
            out += n >= 2 ? pad(t.minute(), 2) : QString::number(t.minute());
            lastWasHour = false;
        } else if (c == QLatin1Char('s')) {
            out += n >= 2 ? pad(t.second(), 2) : QString::number(t.second());
            lastWasHour = false;
        } else {
            out += pattern.mid(i, n);
        }
        i += n;
    }
    return out;
}

QString FormatSettings::formatShortDate(double dateTime) {
    return formatDateTimePattern(shortDateFormat(), dateTime);
}

QString FormatSettings::formatLongTime(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QString FormatSettings::formatDateTime(double dateTime) {
    QString s = formatShortDate(dateTime);
    const QTime t = DateTimeValue::timeOf(dateTime);
    if (t.msecsSinceStartOfDay() != 0)
        s += QLatin1Char(' ') + formatLongTime(t);
    return s;
}

// An exponent form is uppercased, so 1e20 prints "1E+20". The dot becomes the workstation
// separator: "1,5" with a comma.
QString FormatSettings::floatToStr(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QString s = QString::number(value, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        s = s.toUpper();
    }
    const QChar sep = decimalSeparator();
    if (sep != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), sep);
    return s;
}

// With a comma separator "1,5" reads as 1.5 and "1.5" is rejected, and "1,000" reads as 1. Parsing
// runs in the C locale with group separators refused, and any non-finite result fails. out may be
// null to test the text only.
bool FormatSettings::tryStrToFloat(const QString& text, double* out) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QChar sep = decimalSeparator();
    if (sep != QLatin1Char('.')) {
        // Only the workstation's separator is a decimal point.
        if (t.contains(QLatin1Char('.')))
            return false;
        t.replace(sep, QLatin1Char('.'));
    }
    // As the host's conversion: no thousands separators, no infinity or NaN.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (out)
        *out = v;
    return true;
}

double FormatSettings::strToFloat(const QString& text) {
    double v = 0;
    if (!tryStrToFloat(text, &v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

bool FormatSettings::tryStrToInt(const QString& text, qint64* out) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // A lone sign fails. The ASCII check is needed because QChar::isDigit also accepts digits of
    // other scripts. A value beyond qint64 makes toLongLong fail.
    int i = 0;
    if (t.at(0) == QLatin1Char('+') || t.at(0) == QLatin1Char('-'))
        i = 1;
    if (i >= t.size())
        return false;
    for (int k = i; k < t.size(); ++k) {
        if (!t.at(k).isDigit() || t.at(k).unicode() > 127)
            return false;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (ok && out)
        *out = v;
    return ok;
}

// With "dd/mm/yyyy" the order is "dmy" and the separator '/'. A run of one letter counts once, but
// a letter returning after another makes the order longer than three and the parse fails. Only the
// first non-letter character is the separator.
bool FormatSettings::tryStrToDate(const QString& text, double* out) {
    // The order of the parts and their separator come from the pattern.
    const QString pattern = shortDateFormat().toLower();
    QString order;
    QChar separator;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) {
            if (!order.endsWith(c))
                order += c;
        } else if (separator.isNull()) {
            separator = c;
        }
    }
    if (order.size() != 3 || separator.isNull())
        return false;
    const QStringList parts = text.trimmed().split(separator);
    if (parts.size() != 3)
        return false;
    int day = 0;
    int month = 0;
    int year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString& part = parts.at(i);
        const int maxDigits = order.at(i) == QLatin1Char('y') ? 4 : 2;
        if (part.isEmpty() || part.size() > maxDigits)
            return false;
        for (const QChar c : part)
            if (c.unicode() < '0' || c.unicode() > '9')
                return false;
        const int value = part.toInt();
        if (order.at(i) == QLatin1Char('d'))
            day = value;
        else if (order.at(i) == QLatin1Char('m'))
            month = value;
        else if (part.size() == 4)
            year = value;
        else if (part.size() == 2)
            year = value < 50 ? 2000 + value : 1900 + value;
        else
            return false;
    }
    // QDate rejects impossible dates such as 31/02 and a zero day or month.
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    if (out)
        *out = DateTimeValue::fromDate(date);
    return true;
}

qint64 FormatSettings::strToInt(const QString& text) {
    qint64 v = 0;
    if (!tryStrToInt(text, &v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

} // namespace karve

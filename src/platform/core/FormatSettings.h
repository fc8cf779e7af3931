#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <QTime>

namespace karve {

// Process-wide conversion settings. The short date format is fixed by the
// module at start ("dd/mm/yyyy"); the separators are the workstation's (or
// Brazilian when the workstation sets no locale) and tests may pin them.
class FormatSettings {
public:
    // The locale whose separators the module uses on a workstation with this one.
    static QLocale numberLocale(const QLocale& system);
    static QChar decimalSeparator();
    static QChar thousandSeparator();
    static void setDecimalSeparator(QChar c);
    static void setThousandSeparator(QChar c);
    static void resetToSystem();

    // The host's pattern letters ("dd/mm/yyyy"); mm means month here, nn minutes.
    static QString shortDateFormat();
    static void setShortDateFormat(const QString& pattern);

    static QString formatShortDate(double dateTime);
    // Date followed by a blank and the long time when the time is not midnight.
    static QString formatDateTime(double dateTime);
    static QString formatLongTime(const QTime& time);
    // General format, up to 15 significant digits, workstation separator.
    static QString floatToStr(double value);
    // The host's pattern letters (d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss), applied
    // to a date-time.
    static QString formatDateTimePattern(const QString& pattern, double dateTime);
    // Parses a number written with the workstation's or a dot separator; throws EConvertError.
    static double strToFloat(const QString& text);
    static bool tryStrToFloat(const QString& text, double* out);
    // Whole decimal integer with optional sign and surrounding blanks; throws EConvertError
    // with the message "'<text>' is not a valid integer value".
    static qint64 strToInt(const QString& text);
    static bool tryStrToInt(const QString& text, qint64* out);
    // A date written in the short date format's order of day, month and year
    // (one or two digits for day and month, two or four for the year, no
    // time); the host date-time double of its midnight.
    static bool tryStrToDate(const QString& text, double* out);
};

} // namespace karve

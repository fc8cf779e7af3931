#pragma once

#include <QString>

namespace karve::db {

// Oracle's number and date conversions as the module's statements use them,
// on plain values; SqliteOracleFunctions exposes them to SQLite.
class OracleFormat {
public:
    struct Number {
        bool isInteger = false;
        qint64 integer = 0;
        double real = 0.0;
        double value() const { return isInteger ? static_cast<double>(integer) : real; }
    };

    // Text to number as to_number does it: blanks around, an optional sign, one
    // decimal point (or comma), an exponent. False when it is not a number.
    static bool parseNumber(const QString& text, Number* out);
    // to_char(n) without a model: shortest text, no leading blank, ".5" for 0.5.
    static QString numberToText(double value);
    static QString numberToText(const Number& n);
    // to_char(n, model) with 0, 9, '.', ',', D, G and FM; false for another model.
    // A leading blank or '-' stands for the sign; too many digits give '#'s.
    static bool formatNumber(double value, const QString& model, QString* out);

    // True when the model is made of date elements (dd, mm, yyyy, hh24, mi...).
    static bool isDateModel(const QString& model);
    // Date-time double to text by a date model; false when the model has an
    // element not known here.
    static bool formatDate(double dateTime, const QString& model, QString* out);
    // Text to date-time double by a date model; on failure the Oracle message.
    static bool parseDate(const QString& text, const QString& model, double* out, QString* error);
    // Cuts a date-time to the start of its day, month, quarter or year ("dd",
    // "mm", "q", "yyyy").
    static bool truncDate(double dateTime, const QString& model, double* out);
    // Rounds a date-time to the nearest day ("dd"), month (up from the 16th),
    // quarter (up from the 16th of its second month), year (up from July) or
    // ISO week ("iw", up from Thursday noon); false for another model.
    static bool roundDate(double dateTime, const QString& model, double* out);
    // The first date after the given one that falls on the weekday named in
    // English, by its name or its three-letter abbreviation (letters after the
    // abbreviation ignored, any case), the time kept; false for another name.
    static bool nextDay(double dateTime, const QString& weekday, double* out);
    // Whole months added, the time kept: a month's last day gives the last day
    // of the month reached, a day past that month's end its last day.
    static double addMonths(double dateTime, int months);
    // The last day of the date's month, the time kept.
    static double lastDay(double dateTime);
    // Months from b to a: whole on the same day of the month or on two last
    // days, otherwise the rest counted in 31-day months, times included.
    static double monthsBetween(double a, double b);

    // Decimal rounding half away from zero and truncation, as on decimal
    // numbers: 1.005 rounds to 1.01 and 0.29 truncates to 0.29.
    static double roundHalfAway(double value, int digits);
    static double truncate(double value, int digits);
};

} // namespace karve::db

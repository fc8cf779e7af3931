/*
 * Qt Test cases for the process-wide format settings and the day-number date values. Before every
 * test and data row, init calls resetToSystem and then fixes the short date pattern to dd/mm/yyyy.
 * The cases check the number separators chosen for a locale, day numbers counted from 30 December
 * 1899, and the text written for dates, times and floats. They also check which float, integer and
 * date texts are refused, both by the try functions returning false and by the throwing functions
 * raising EConvertError.
 */
#include "DateTimeValue.h"
#include "Exception.h"
#include "FormatSettings.h"

#include <QTest>

using namespace karve;

class TstFormatSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest calls init before each test function and again before each data row, so a row that
    // changes the decimal separator or the date pattern cannot leak that change into the next row.
    void init() {
        FormatSettings::resetToSystem();
        // In these patterns mm is the month, while the pattern test uses nn for minutes; the
        // expected texts below are written day first to match this pattern.
        FormatSettings::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    }

    // Each row gives a system locale and the separators numberLocale must return for it: the C
    // locale is answered with a comma decimal and a dot for grouping, while a real locale such as
    // Brazilian or American keeps its own pair.
    void numberLocale_data() {
        QTest::addColumn<QLocale>("system");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("thousands");
        QTest::newRow("C: Brazilian") << QLocale::c() << ","
                                      << ".";
        QTest::newRow("Brazilian kept") << QLocale(QLocale::Portuguese, QLocale::Brazil) << ","
                                        << ".";
        QTest::newRow("American kept") << QLocale(QLocale::English, QLocale::UnitedStates) << "."
                                       << ",";
    }
    void numberLocale() {
        QFETCH(QLocale, system);
        QFETCH(QString, decimal);
        QFETCH(QString, thousands);
        const QLocale used = FormatSettings::numberLocale(system);
        QCOMPARE(used.decimalPoint(), decimal);
        QCOMPARE(used.groupSeparator(), thousands);
    }

    // Run once more under LC_ALL=C (see CMakeLists.txt).
    void separatorsFollowTheWorkstation() {
        // The separators the settings report must be exactly those of the locale that numberLocale
        // derives from the workstation's, so the two stay in step under any LC_ALL.
        const QLocale used = FormatSettings::numberLocale(QLocale::system());
        QCOMPARE(QString(FormatSettings::decimalSeparator()), used.decimalPoint());
        QCOMPARE(QString(FormatSettings::thousandSeparator()), used.groupSeparator());
        // Only under the C locale are the values themselves known here, and they must match the
        // first numberLocale row: comma for decimals, dot for thousands.
        if (QLocale::system().language() == QLocale::C) {
            QCOMPARE(FormatSettings::decimalSeparator(), QLatin1Char(','));
            QCOMPARE(FormatSettings::thousandSeparator(), QLatin1Char('.'));
        }
    }

    // Day numbers count whole days from 30 December 1899, which is day 0; 1 January 2000 lies
    // 36526 days later, and a date before the epoch gives a negative number.
    void dateValues_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("value");
        QTest::newRow("epoch") << QDate(1899, 12, 30) << 0.0;
        QTest::newRow("day one") << QDate(1899, 12, 31) << 1.0;
        QTest::newRow("y2k") << QDate(2000, 1, 1) << 36526.0;
        QTest::newRow("before epoch") << QDate(1899, 12, 29) << -1.0;
    }
    // Each row is checked in both directions, so fromDate and toDate must be exact inverses for
    // whole days, including the negative one.
    void dateValues() {
        QFETCH(QDate, date);
        QFETCH(double, value);
        QCOMPARE(DateTimeValue::fromDate(date), value);
        QCOMPARE(DateTimeValue::toDate(value), date);
    }

    // The fraction of a day holds the time: 0.125 × 24 = 3 hours, and 0.5 is noon; a value with no
    // fraction prints as the bare date, without 00:00:00.
    void dateTimeText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("midnight gives the bare date") << 36526.0 << "01/01/2000";
        QTest::newRow("three hours") << 36526.125 << "01/01/2000 03:00:00";
        QTest::newRow("noon") << 36526.5 << "01/01/2000 12:00:00";
    }
    void dateTimeText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FormatSettings::formatDateTime(value), text);
    }

    // hh:nn gives hours and minutes, while mm in the date part stays the month, so 9:05 on 7 March
    // 2026 prints as 07/03/2026 09:05.
    void pattern() {
        const double v = DateTimeValue::fromDateTime(QDateTime(QDate(2026, 3, 7), QTime(9, 5)));
        QCOMPARE(FormatSettings::formatDateTimePattern(QStringLiteral("dd/mm/yyyy hh:nn"), v),
                 QStringLiteral("07/03/2026 09:05"));
    }

    // floatToStr writes the value with the current decimal separator and no grouping, and
    // strToFloat must read that text back; 0.1 + 0.2 is slightly above 0.3 but prints as 0.3, and
    // the reverse check passes because QCOMPARE compares doubles fuzzily.
    void floatText_data() {
        QTest::addColumn<QChar>("sep");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << QChar('.') << 7.0 << "7";
        QTest::newRow("comma") << QChar(',') << 3.5 << "3,5";
        QTest::newRow("15 digits") << QChar('.') << 0.1 + 0.2 << "0.3";
        QTest::newRow("negative") << QChar(',') << -1234.25 << "-1234,25";
    }
    void floatText() {
        QFETCH(QChar, sep);
        QFETCH(double, value);
        QFETCH(QString, text);
        FormatSettings::setDecimalSeparator(sep);
        QCOMPARE(FormatSettings::floatToStr(value), text);
        QCOMPARE(FormatSettings::strToFloat(text), value);
    }

    // Each row must be refused in both ways: a grouping separator, the decimal mark the settings
    // do not use, inf, nan, trailing letters, or blanks alone.
    void floatsRefused_data() {
        QTest::addColumn<QChar>("sep");
        QTest::addColumn<QString>("text");
        QTest::newRow("thousands separator") << QChar('.') << "1,000";
        QTest::newRow("dot with a comma workstation") << QChar(',') << "1.5";
        QTest::newRow("infinity") << QChar('.') << "inf";
        QTest::newRow("not a number") << QChar('.') << "nan";
        QTest::newRow("letters") << QChar(',') << "12a";
        QTest::newRow("blank") << QChar(',') << "  ";
    }
    void floatsRefused() {
        QFETCH(QChar, sep);
        QFETCH(QString, text);
        FormatSettings::setDecimalSeparator(sep);
        // v is only an output slot here; refused rows make no claim about what tryStrToFloat
        // leaves in it.
        double v = 0;
        QVERIFY(!FormatSettings::tryStrToFloat(text, &v));
        QVERIFY_THROWS_EXCEPTION(EConvertError, FormatSettings::strToFloat(text));
    }

    // Blanks around the digits and a leading sign are accepted, but blanks alone, a decimal point
    // or trailing letters are not; the value column matters only for accepted rows.
    void integers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "12" << true << qint64(12);
        QTest::newRow("blanks around") << " 7 " << true << qint64(7);
        QTest::newRow("signed") << "-3" << true << qint64(-3);
        QTest::newRow("blank only") << "   " << false << qint64(0);
        QTest::newRow("decimal") << "1.5" << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
    }
    void integers() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        qint64 v = 0;
        QCOMPARE(FormatSettings::tryStrToInt(text, &v), ok);
        // Only accepted rows compare the parsed number; refused rows must also make strToInt throw
        // EConvertError.
        if (ok)
            QCOMPARE(v, value);
        else
            QVERIFY_THROWS_EXCEPTION(EConvertError, FormatSettings::strToInt(text));
    }

    // An invalid QDate marks a text that must be refused. Single-digit day and month are accepted,
    // and so is padding with blanks. Two-digit years map to 2026 for 26 and to 1975 for 75. The
    // pattern's field order decides which number is the day. A time part, a different separator, a
    // bare run of digits and a three-digit year are all refused.
    void dateText_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: not a date
        QTest::newRow("module format") << "dd/mm/yyyy"
                                       << "10/03/2026" << QDate(2026, 3, 10);
        QTest::newRow("one-digit parts") << "dd/mm/yyyy"
                                         << " 1/2/2026 " << QDate(2026, 2, 1);
        QTest::newRow("two-digit year") << "dd/mm/yyyy"
                                        << "10/03/26" << QDate(2026, 3, 10);
        QTest::newRow("last century") << "dd/mm/yyyy"
                                      << "10/03/75" << QDate(1975, 3, 10);
        QTest::newRow("month first") << "mm/dd/yyyy"
                                     << "03/10/2026" << QDate(2026, 3, 10);
        QTest::newRow("no such day") << "dd/mm/yyyy"
                                     << "31/02/2026" << QDate();
        QTest::newRow("with a time") << "dd/mm/yyyy"
                                     << "10/03/2026 14:00" << QDate();
        QTest::newRow("digits only") << "dd/mm/yyyy"
                                     << "00123" << QDate();
        QTest::newRow("other separator") << "dd/mm/yyyy"
                                         << "10-03-2026" << QDate();
        QTest::newRow("three-digit year") << "dd/mm/yyyy"
                                          << "10/03/202" << QDate();
    }
    void dateText() {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // The row's pattern is set only around the parse and restored before any check, because a
        // failing QCOMPARE returns from the function and would skip a later restore.
        const QString previous = FormatSettings::shortDateFormat();
        FormatSettings::setShortDateFormat(pattern);
        // -1 is no accepted row's expected day number, so an accepted parse that left value
        // untouched would show up as a mismatch.
        double value = -1;
        const bool ok = FormatSettings::tryStrToDate(text, &value);
        FormatSettings::setShortDateFormat(previous);
        // The parse must succeed exactly when the row expects a valid date.
        QCOMPARE(ok, date.isValid());
        if (ok)
            QCOMPARE(value, DateTimeValue::fromDate(date));
    }
};

// Runs the cases with a non-GUI application object, since nothing here needs a display.
QTEST_GUILESS_MAIN(TstFormatSettings)
#include "tst_formatsettings.moc"

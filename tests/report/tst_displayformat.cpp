/*
 * Table test for DisplayFormat::formatFloat: each row sets the decimal and thousand separators in
 * FormatSettings, formats one value and compares the text. The rows pin down the pattern language.
 * 0 is a required digit and # an optional one, a comma anywhere in the integer part turns on
 * grouping by threes, and semicolons split the positive, negative and zero sections. Quoted text
 * is printed literally, and an empty format means general output. Rounding is half away from zero,
 * applied after rounding to 15 significant digits.
 */
#include "DisplayFormat.h"
#include "FormatSettings.h"

#include <QTest>

using namespace karve;

class TstDisplayFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Resets the separators after each row so that one row's choice does not carry into the next.
    void cleanup() { FormatSettings::resetToSystem(); }

    void formatFloat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("separators"); // decimal then thousands
        QTest::addColumn<QString>("expected");

        QTest::newRow("money, thousands") << "##,#0.00" << 1234567.891 << ",."
                                          << "1.234.567,89";
        QTest::newRow("money, dot decimal") << "##,#0.00" << 1234567.891 << ".,"
                                            << "1,234,567.89";
        QTest::newRow("money, small") << "##,#0.00" << 12.5 << ",."
                                      << "12,50";
        QTest::newRow("money, below one keeps the zero") << "##,#0.00" << 0.5 << ",."
                                                         << "0,50";
        QTest::newRow("money, zero") << "##,#0.00" << 0.0 << ",."
                                     << "0,00";
        QTest::newRow("money, negative") << "##,#0.00" << -1234.5 << ",."
                                         << "-1.234,50";
        QTest::newRow("rounds half up") << "##,#0.00" << 0.005 << ",."
                                        << "0,01";
        QTest::newRow("rounds half away from zero") << "##,#0.00" << -0.005 << ",."
                                                    << "-0,01";
        // The stored double lies just below 1.005; rounding to 15 significant digits first brings
        // it back to 1.005, which then rounds up to 1.01.
        QTest::newRow("rounds on 15 digits") << "0.00" << 1.005 << "."
                                             << "1.01";
        QTest::newRow("rounding carries") << "#,##0.00" << 999.999 << ",."
                                          << "1.000,00";
        // -0.001 rounds to 0.00, and the sign is dropped.
        QTest::newRow("tiny negative prints zero") << "0.00" << -0.001 << "."
                                                   << "0.00";
        QTest::newRow("weight, three decimals") << "##,#0.000" << 1234.5678 << ",."
                                                << "1.234,568";
        QTest::newRow("large") << "#,##0.00" << 987654321012.34 << ",."
                               << "987.654.321.012,34";
        // Beyond 15 significant digits the integer part is still printed in full, with grouping.
        QTest::newRow("beyond 15 digits") << "#,0" << 1e18 << ",."
                                          << "1.000.000.000.000.000.000";
        QTest::newRow("integer") << "0" << 41.5 << ",."
                                 << "42";
        QTest::newRow("integer, negative") << "0" << -41.5 << ",."
                                           << "-42";
        QTest::newRow("no thousands without comma") << "0.00" << 1234567.0 << ",."
                                                    << "1234567,00";
        QTest::newRow("optional decimals trimmed") << "0.0#" << 2.5 << "."
                                                   << "2.5";
        QTest::newRow("optional decimals kept") << "0.0#" << 2.57 << "."
                                                << "2.57";
        QTest::newRow("no decimal point when none left") << "0.##" << 3.0 << "."
                                                         << "3";
        // With only # before the point, a zero integer part prints nothing.
        QTest::newRow("hash only prints nothing for zero integer") << "#.##" << 0.5 << "."
                                                                   << ".5";
        QTest::newRow("sections, positive") << "#,0;-#,0" << 1234567.0 << ",."
                                            << "1.234.567";
        QTest::newRow("sections, negative uses its own sign") << "#,0;-#,0" << -1234.4 << ",."
                                                              << "-1.234";
        QTest::newRow("sections, negative in brackets") << "#,0.00;(#,0.00)" << -5.0 << "."
                                                        << "(5.00)";
        QTest::newRow("sections, zero") << "#,0.00;(#,0.00);\"zero\"" << 0.0 << "."
                                        << "zero";
        // -0.04 rounds to zero at one decimal, so the zero section "nil" is used.
        QTest::newRow("sections, rounds to zero") << "0.0;-0.0;nil" << -0.04 << "."
                                                  << "nil";
        // An empty negative section falls back to the positive one with a minus sign.
        QTest::newRow("sections, empty negative falls back") << "0.0;;z" << -2.0 << "."
                                                             << "-2.0";
        QTest::newRow("quoted literal") << "#,##0.00\" kg\"" << 1500.0 << ",."
                                        << "1.500,00 kg";
        // The minus sign goes before a leading literal.
        QTest::newRow("leading literal") << "\"R$ \"#,##0.00" << -3.0 << ",."
                                         << "-R$ 3,00";
        // The comma still turns on grouping after unquoted literal text.
        QTest::newRow("literal text with count") << "Total:,0" << 1234.0 << ",."
                                                 << "Total:1.234";
        // The semicolon inside quotes is literal and does not start a section.
        QTest::newRow("separator inside a quote") << "0\";\"0" << 12.0 << "."
                                                  << "12;";
        QTest::newRow("empty format is general") << "" << 1234.5 << ",."
                                                 << "1234,5";
    }
    void formatFloat() {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, separators);
        QFETCH(QString, expected);
        FormatSettings::setDecimalSeparator(separators.at(0));
        // When only one separator is given, the thousands separator defaults to a comma.
        FormatSettings::setThousandSeparator(separators.size() > 1 ? separators.at(1) : QChar(','));
        QCOMPARE(DisplayFormat::formatFloat(format, value), expected);
    }
};

// Formatting needs no application object, so the appless main is enough.
QTEST_APPLESS_MAIN(TstDisplayFormat)
#include "tst_displayformat.moc"

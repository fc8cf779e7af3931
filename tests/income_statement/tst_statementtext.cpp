/*
 * Checks that StatementText turns a double into JSON text, a CSV cell and the double the server
 * holds, all from one rounding: the shortest decimal of at most 15 significant digits. Each data
 * row gives the input and the three expected results. The strings must match exactly. The held
 * double is compared bit for bit, not with QCOMPARE's fuzzy double check, so noise and the sign of
 * zero both count. NaN is tested apart, because it never equals itself.
 */
#include "StatementText.h"

#include <QTest>
#include <bit>
#include <cmath>
#include <limits>

using karve::reports::StatementText;

// Numbers print as the host's server would print the value: the JSON and the
// CSV alike, the shortest decimal of at most 15 significant digits, and a
// workbook's cell holds the double nearest that decimal.
class TstStatementText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numbersAsTheServerHoldsThem_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<double>("cell");
        // NaN and infinity have no decimal form, so JSON prints null, CSV leaves the cell empty,
        // and the held value stays as it was.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("sum with float noise") << 1010614.6300000004 << "1010614.63"
                                              << "1010614.63" << 1010614.63;
        QTest::newRow("noise below") << 120933.40000000002 << "120933.4"
                                     << "120933.4" << 120933.4;
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "0.3"
                                   << "0.3" << 0.3;
        // The bit comparison tells -0.0 from 0.0, so this row demands that the held value is
        // positive zero.
        QTest::newRow("negative zero") << -0.0 << "0"
                                       << "0" << 0.0;
        QTest::newRow("whole") << 42.0 << "42"
                               << "42" << 42.0;
        // 1234567890123456 has 16 digits; cut to 15 it rounds 123456789012345|6 up to
        // 123456789012346, which prints in exponent form.
        QTest::newRow("sixteen digits") << 1234567890123456.0 << "1.23456789012346e+15"
                                        << "1.23456789012346e+15" << 1.23456789012346e+15;
        QTest::newRow("small") << 0.000012345 << "1.2345e-05"
                               << "1.2345e-05" << 1.2345e-05;
        QTest::newRow("NaN") << nan << "null"
                             << "" << nan;
        QTest::newRow("infinity") << inf << "null"
                                  << "" << inf;
    }
    void numbersAsTheServerHoldsThem() {
        QFETCH(double, value);
        QFETCH(QString, json);
        QFETCH(QString, csv);
        QFETCH(double, cell);
        QCOMPARE(StatementText::jsonValue(value), json);
        QCOMPARE(StatementText::csvCell(value), csv);
        const double held = StatementText::serverValue(value);
        if (std::isnan(cell))
            QVERIFY(std::isnan(held));
        else
            QCOMPARE(std::bit_cast<quint64>(held), std::bit_cast<quint64>(cell));
    }
};

// Runs under a core application with no GUI.
QTEST_GUILESS_MAIN(TstStatementText)
#include "tst_statementtext.moc"

#include "DecimalSum.h"

#include <QTest>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

using karve::DecimalSum;

namespace {

using Terms = QList<double>;

// The bits of a double, so that -0 and +0 (and NaNs) compare as they are.
QString bits(double v) {
    if (std::isnan(v))
        return QStringLiteral("nan");
    return QStringLiteral("%1 (%2)")
        .arg(v, 0, 'g', 17)
        .arg(std::bit_cast<quint64>(v), 16, 16, QLatin1Char('0'));
}

QString sumOf(const Terms& terms) {
    DecimalSum sum;
    for (double t : terms)
        sum.add(t);
    double value = 0;
    if (!sum.toDouble(&value))
        return QStringLiteral("overflow");
    return bits(value);
}

// 10,000 amounts of two decimals whose exact total is 1,010,614.63.
Terms amounts() {
    std::mt19937 random(23);
    Terms terms;
    qint64 cents = 0;
    for (int i = 0; i < 9999; ++i) {
        const qint64 c = static_cast<qint64>(random() % 20000) + 1;
        cents += c;
        terms << static_cast<double>(c) / 100.0;
    }
    terms << static_cast<double>(101061463 - cents) / 100.0;
    return terms;
}

} // namespace

class TstDecimalSum : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each case gives one answer in every order of its terms: all orders of
    // a few terms, shuffles of many.
    void oneAnswerInEveryOrder_data() {
        QTest::addColumn<Terms>("terms");
        QTest::addColumn<QString>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("1e16 + 1 - 1e16") << Terms{1e16, 1, -1e16} << bits(1);
        QTest::newRow("0.1 ten times") << Terms(10, 0.1) << bits(1);
        QTest::newRow("0.1 + 0.2 - 0.3") << Terms{0.1, 0.2, -0.3} << bits(0);
        QTest::newRow("10,000 amounts to 1010614.63") << amounts() << bits(1010614.63);
        QTest::newRow("negative zero alone") << Terms{-0.0} << bits(0);
        QTest::newRow("negative zeros") << Terms{-0.0, -0.0, -0.0} << bits(0);
        QTest::newRow("opposite amounts") << Terms{-5.25, 5.25, -0.0} << bits(0);
        QTest::newRow("each term as its 15 digits")
            << Terms{1.0 / 3, 1.0 / 3, 1.0 / 3} << bits(0.999999999999999);
        QTest::newRow("sixteen-digit whole number")
            << Terms{1234567890123455.0, -1234567890123450.0} << bits(10);
        QTest::newRow("large and tiny") << Terms{1e20, 1e-10, -1e20, 3e-10} << bits(4e-10);
        QTest::newRow("far apart, past 128 bits")
            << Terms{1e300, 1e-300, -1e300, 2.5} << bits(2.5 + 1e-300);
        QTest::newRow("sum past the doubles")
            << Terms{1.7e308, 1.7e308, -1e300} << QStringLiteral("overflow");
        QTest::newRow("back within the doubles")
            << Terms{1.7e308, 1.7e308, -1.7e308} << bits(1.7e308);
        QTest::newRow("infinity carries") << Terms{1, inf, -5} << bits(inf);
        QTest::newRow("negative infinity") << Terms{-inf, 1e300} << bits(-inf);
        QTest::newRow("opposite infinities") << Terms{inf, 1, -inf} << QStringLiteral("nan");
        QTest::newRow("NaN") << Terms{1, nan, 2} << QStringLiteral("nan");
        QTest::newRow("smallest subnormals") << Terms{5e-324, 5e-324, -5e-324} << bits(5e-324);
    }
    void oneAnswerInEveryOrder() {
        QFETCH(Terms, terms);
        QFETCH(QString, expected);
        if (terms.size() <= 6) {
            std::sort(terms.begin(), terms.end(), [](double a, double b) {
                return std::bit_cast<quint64>(a) < std::bit_cast<quint64>(b);
            });
            do {
                QCOMPARE(sumOf(terms), expected);
            } while (std::next_permutation(terms.begin(), terms.end(), [](double a, double b) {
                return std::bit_cast<quint64>(a) < std::bit_cast<quint64>(b);
            }));
        } else {
            std::mt19937 random(1);
            for (int round = 0; round < 8; ++round) {
                QCOMPARE(sumOf(terms), expected);
                std::shuffle(terms.begin(), terms.end(), random);
            }
            std::reverse(terms.begin(), terms.end());
            QCOMPARE(sumOf(terms), expected);
        }
    }

    // The same terms split among parts in any way: the parts' exact texts
    // added together give the sum of all the terms, bit for bit.
    void partsAddUpToTheWhole_data() { oneAnswerInEveryOrder_data(); }
    void partsAddUpToTheWhole() {
        QFETCH(Terms, terms);
        QFETCH(QString, expected);
        std::mt19937 random(7);
        for (const int partCount : {1, 2, 3, 12}) {
            QList<DecimalSum> parts(partCount);
            for (const double t : terms)
                parts[static_cast<qsizetype>(random() % static_cast<unsigned>(partCount))].add(t);
            DecimalSum whole;
            for (const DecimalSum& part : parts)
                if (part.count() > 0)
                    QVERIFY(whole.addExact(part.exactText()));
            double value = 0;
            QCOMPARE(whole.toDouble(&value) ? bits(value) : QStringLiteral("overflow"), expected);
        }
    }

    // Parts whose sums, rounded to doubles, lose digits: added from their
    // texts they give the whole's sum; added as doubles, even exactly, not.
    void partsRoundedLoseDigits() {
        DecimalSum january;
        january.add(1000000.12345678);
        january.add(0.000000001234567);
        DecimalSum february;
        february.add(2000000.87654329);
        february.add(0.000000004444444);
        DecimalSum all;
        for (const double t :
             {1000000.12345678, 0.000000001234567, 2000000.87654329, 0.000000004444444})
            all.add(t);
        double want = 0;
        QVERIFY(all.toDouble(&want));
        DecimalSum fromTexts;
        QVERIFY(fromTexts.addExact(january.exactText()));
        QVERIFY(fromTexts.addExact(february.exactText()));
        double got = 0;
        QVERIFY(fromTexts.toDouble(&got));
        QCOMPARE(bits(got), bits(want));
        double a = 0;
        double b = 0;
        QVERIFY(january.toDouble(&a));
        QVERIFY(february.toDouble(&b));
        DecimalSum fromDoubles;
        fromDoubles.add(a);
        fromDoubles.add(b);
        double rounded = 0;
        QVERIFY(fromDoubles.toDouble(&rounded));
        QVERIFY(bits(rounded) != bits(want));
        QVERIFY(bits(a + b) != bits(want));
    }

    // Whole parts stay whole; a text that is not a part's is refused and
    // leaves the sum as it was.
    void partTexts() {
        DecimalSum whole;
        whole.add(qint64(40));
        whole.add(qint64(2));
        QCOMPARE(QString::fromStdString(whole.exactText()), QStringLiteral("w42e0"));
        DecimalSum sum;
        QVERIFY(sum.addExact(whole.exactText()));
        QVERIFY(sum.addExact("w-2e1"));
        qint64 value = 0;
        QVERIFY(sum.wholeTermsOnly());
        QVERIFY(sum.toWhole(&value));
        QCOMPARE(value, qint64(22));
        for (const char* bad : {"", "w", "x1e0", "d1e", "d--1", "d1.5", "w+inf", "dinf", "d1e-",
                                "d1e9999999", "d12 "})
            QVERIFY2(!sum.addExact(bad), bad);
        QCOMPARE(sum.count(), qint64(2));
        QVERIFY(sum.toWhole(&value));
        QCOMPARE(value, qint64(22));
        QVERIFY(sum.addExact("d+inf"));
        QVERIFY(sum.addExact("d-inf"));
        double d = 0;
        QVERIFY(sum.toDouble(&d));
        QVERIFY(std::isnan(d));
    }

    // The decimal a double stands for is the one the server's conversion
    // (the C library's %.15g) writes, over values of every kind.
    void decimalOfEachValueIsItsFifteenDigits() {
        std::mt19937_64 random(15);
        for (int i = 0; i < 400000; ++i) {
            double v = 0;
            switch (i % 5) {
            case 0: // any bit pattern
                v = std::bit_cast<double>(random());
                if (!std::isfinite(v))
                    continue;
                break;
            case 1: // amounts of two decimals
                v = static_cast<double>(static_cast<qint64>(random() % 2000000000000) -
                                        1000000000000) /
                    100.0;
                break;
            case 2: // a few digits at any scale
                v = static_cast<double>(random() % 100000000) /
                    std::pow(10.0, static_cast<double>(random() % 30) - 10);
                break;
            case 3: // products and quotients of amounts
                v = static_cast<double>(random() % 100000) / 100.0 *
                    (static_cast<double>(random() % 1000) / 7.0);
                break;
            default: // sums of amounts in doubles, an ulp or two off their decimal
                v = static_cast<double>(random() % 10000000) / 100.0 +
                    static_cast<double>(random() % 100000) / 100.0 +
                    static_cast<double>(random() % 1000) / 1000.0 - 0.07;
            }
            DecimalSum::Decimal d;
            QVERIFY(DecimalSum::decimalOf(v, &d));
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.15g", v);
            char mine[64];
            std::snprintf(mine, sizeof mine, "%llde%d", static_cast<long long>(d.coefficient),
                          -d.scale);
            // Two different decimals of 15 digits differ far more than a
            // long double resolves.
            if (std::strtold(expected, nullptr) != std::strtold(mine, nullptr))
                QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3")
                                     .arg(v, 0, 'g', 17)
                                     .arg(QLatin1String(mine), QLatin1String(expected))));
        }
    }

    // Whole terms stay whole (as the engine's own SUM keeps them); a frame
    // that moves takes its terms back exactly.
    void wholeSumsAndTermsTakenBack() {
        DecimalSum sum;
        sum.add(qint64(9007199254740993)); // 2^53 + 1: no double holds it
        sum.add(qint64(-3));
        qint64 whole = 0;
        QVERIFY(sum.wholeTermsOnly());
        QVERIFY(sum.toWhole(&whole));
        QCOMPARE(whole, qint64(9007199254740990));
        sum.add(0.1);
        QVERIFY(!sum.wholeTermsOnly());
        QVERIFY(!sum.toWhole(&whole));
        sum.add(1e300);
        sum.remove(1e300);
        sum.remove(0.1);
        QVERIFY(sum.wholeTermsOnly());
        QVERIFY(sum.toWhole(&whole));
        QCOMPARE(whole, qint64(9007199254740990));
        QCOMPARE(sum.count(), qint64(2));
        sum.remove(qint64(9007199254740993));
        sum.remove(qint64(-3));
        QCOMPARE(sum.count(), qint64(0));
        double value = -1;
        QVERIFY(sum.toDouble(&value));
        QCOMPARE(bits(value), bits(0));
    }
};

QTEST_GUILESS_MAIN(TstDecimalSum)
#include "tst_decimalsum.moc"

// Runs the income statement for one year on a (large) stand-in database, then
// the same year split by month (twelve months and the whole year side by
// side), alternating the two over several rounds. Prints each round's wall
// and processor times, the min/median/max of their ratios and peak memory.
// With MONTHS the span is that many months ending on the date instead of a
// year (memory per column: compare the peaks of two spans, one process each).
//
//   bench_comparative DB DD/MM/YYYY [ROUNDS] [MONTHS]
#include "BenchConnection.h"
#include "BenchSetup.h"
#include "ComparativeStatement.h"
#include "DateTimeValue.h"
#include "Exception.h"
#include "IncomeStatementData.h"
#include "IncomeStatementFigures.h"
#include "PeakMemory.h"
#include "Query.h"
#include "Spread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace karve;

namespace {

// Wall and processor time since construction.
class Clock {
public:
    struct Reading {
        double wallMs;
        double cpuMs;
    };
    Clock() : m_cpu(cpuNow()) { m_wall.start(); }
    Reading read() const { return {m_wall.nsecsElapsed() / 1e6, (cpuNow() - m_cpu) / 1e6}; }

private:
    static double cpuNow() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1e9 + t.tv_nsec;
    }
    QElapsedTimer m_wall;
    double m_cpu;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_comparative DB DD/MM/YYYY(end of the span) [ROUNDS] "
                             "[MONTHS]\n");
        return 2;
    }
    try {
        const bench::BenchConnection connection(args.at(1));
        const QDate end = bench::BenchSetup::date(args.at(2));

        reports::IncomeStatementParameters p = bench::BenchSetup::yearParameters(end);
        const int rounds = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 3;
        const int months = args.size() > 4 ? std::max(1, args.at(4).toInt()) : 12;
        p.from = DateTimeValue::fromDate(end.addMonths(-months).addDays(1));

        // Single and comparative runs alternate, so that a slow spell of a
        // shared machine weighs on both sides; processor time is shown beside
        // wall time, as it is what another process's load disturbs least.
        QList<double> wallRatios;
        QList<double> cpuRatios;
        for (int round = 1; round <= rounds; ++round) {
            Clock clock;
            double singleNet = 0;
            {
                reports::IncomeStatementData data;
                data.run(p);
                singleNet = reports::IncomeStatementFigures::read(data, {p.from, p.to}).netResult();
            }
            const Clock::Reading single = clock.read();
            clock = Clock();
            reports::ComparativeStatement comparative;
            comparative.run(p, reports::PeriodSplit::Month);
            const Clock::Reading both = clock.read();
            out << QStringLiteral("Round %1: one statement for the span %2 ms (processor %3 ms), "
                                  "net result %4; its months and the span %5 ms (processor "
                                  "%6 ms), %7 columns, %8 lines, net result of the span column "
                                  "%9\n")
                       .arg(round)
                       .arg(single.wallMs, 0, 'f', 1)
                       .arg(single.cpuMs, 0, 'f', 1)
                       .arg(singleNet, 0, 'f', 2)
                       .arg(both.wallMs, 0, 'f', 1)
                       .arg(both.cpuMs, 0, 'f', 1)
                       .arg(comparative.columns().size())
                       .arg(comparative.lines().size())
                       .arg(comparative.columns().last().netResult(), 0, 'f', 2);
            out.flush();
            wallRatios << both.wallMs / single.wallMs;
            cpuRatios << both.cpuMs / single.cpuMs;
        }
        out << QStringLiteral("Ratio comparative / single, wall time: %1 (target <= 2)\n")
                   .arg(bench::Spread::of(wallRatios).text(2));
        out << QStringLiteral("Ratio comparative / single, processor time: %1\n")
                   .arg(bench::Spread::of(cpuRatios).text(2));
        out << QStringLiteral("Peak memory %1 MB\n").arg(bench::peakMb(), 0, 'f', 1);
        out.flush();
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}

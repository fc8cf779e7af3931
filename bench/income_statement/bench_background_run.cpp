// What reading the statement in the background costs, and how fast a cancel
// stops it. Alternates the year's statement read on the calling thread (as
// before) with the same statement read by a StatementRunner on a connection
// of its own, then cancels background runs at random moments and measures
// from the cancel to the run's end (its thread and connection gone).
//
//   bench_background_run DB DD/MM/YYYY [ROUNDS] [CANCELS]
#include "BenchConnection.h"
#include "BenchSetup.h"
#include "Exception.h"
#include "IncomeStatementData.h"
#include "IncomeStatementFigures.h"
#include "Spread.h"
#include "StatementRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>

using namespace karve;

namespace {

double readYear(const reports::IncomeStatementParameters& p) {
    reports::IncomeStatementData data;
    data.run(p);
    data.keepRowsOnly();
    return reports::IncomeStatementFigures::read(data, {p.from, p.to}).netResult();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_background_run DB DD/MM/YYYY [ROUNDS] [CANCELS]\n");
        return 2;
    }
    try {
        const bench::BenchConnection connection(args.at(1));
        const reports::IncomeStatementParameters p =
            bench::BenchSetup::yearParameters(bench::BenchSetup::date(args.at(2)));
        const int rounds = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 5;
        const int cancels = args.size() > 4 ? std::max(1, args.at(4).toInt()) : 20;

        // Both ways alternate, so that a slow spell of the shared machine
        // weighs on both.
        QList<double> ratios;
        QList<double> inlineTimes;
        for (int round = 1; round <= rounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            const double net = readYear(p);
            const double inlineMs = clock.nsecsElapsed() / 1e6;

            reports::StatementRunner runner;
            double backgroundNet = 0;
            clock.restart();
            runner.start([&] { backgroundNet = readYear(p); });
            runner.wait();
            runner.rethrow();
            const double backgroundMs = clock.nsecsElapsed() / 1e6;
            out << QStringLiteral("Round %1: on the calling thread %2 ms, in the background %3 ms "
                                  "(net result %4 and %5)\n")
                       .arg(round)
                       .arg(inlineMs, 0, 'f', 1)
                       .arg(backgroundMs, 0, 'f', 1)
                       .arg(net, 0, 'f', 2)
                       .arg(backgroundNet, 0, 'f', 2);
            out.flush();
            if (net != backgroundNet)
                throw Exception(QStringLiteral("the two runs disagree"));
            ratios << backgroundMs / inlineMs;
            inlineTimes << inlineMs;
        }
        out << QStringLiteral("Ratio background / calling thread: %1 (target <= 1.05)\n")
                   .arg(bench::Spread::of(ratios).text(3));

        // Cancels at random moments of a run, the whole run long.
        const double runMs = bench::Spread::of(inlineTimes).median;
        QList<double> latencies;
        for (int i = 0; i < cancels; ++i) {
            const int waitMs = QRandomGenerator::global()->bounded(std::max(1, int(runMs)));
            reports::StatementRunner runner;
            runner.start([&] { readYear(p); });
            QThread::msleep(static_cast<unsigned long>(waitMs));
            QElapsedTimer clock;
            clock.start();
            runner.cancel();
            runner.wait();
            const double ms = clock.nsecsElapsed() / 1e6;
            latencies << ms;
            out << QStringLiteral("Cancel %1 at %2 ms: stopped in %3 ms\n")
                       .arg(i + 1)
                       .arg(waitMs)
                       .arg(ms, 0, 'f', 1);
            out.flush();
        }
        out << QStringLiteral("Cancel latency: %1 ms (target max <= 500)\n")
                   .arg(bench::Spread::of(latencies).text(1));
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}

// Writes a run's four value lists (N values in all) on a stand-in database,
// the way the income statement does before it opens its queries, and prints
// the time per round. Usage: bench_value_lists DB [N] [ROUNDS]
#include "BenchConnection.h"
#include "Exception.h"
#include "IncomeStatementData.h"
#include "IncomeStatementParameters.h"
#include "Spread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

using namespace karve;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_value_lists DB [N] [ROUNDS]\n");
        return 2;
    }
    const int n = args.size() > 2 ? args.at(2).toInt() : 20000;
    const int rounds = args.size() > 3 ? args.at(3).toInt() : 5;
    try {
        const bench::BenchConnection connection(args.at(1));
        reports::IncomeStatementParameters params;
        // The bulk goes into the warehouses and the groups left out, as a
        // long pasted list would.
        for (int i = 0; i < n / 2; ++i)
            params.warehouses << 100000 + i;
        for (int i = 0; i < n - n / 2; ++i)
            params.excludedGroups << 200000 + i;
        reports::IncomeStatementData data;
        QList<double> ms;
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer t;
            t.start();
            data.writeValueLists(params);
            ms << t.nsecsElapsed() / 1e6;
        }
        const bench::Spread s = bench::Spread::of(ms);
        std::printf("values=%d rounds=%d min_ms=%.1f median_ms=%.1f max_ms=%.1f\n", n, rounds,
                    s.min, s.median, s.max);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

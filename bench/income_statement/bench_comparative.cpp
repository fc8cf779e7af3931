// Runs the income statement for one year on a (large) stand-in database, then
// the same year split by month (twelve months and the whole year side by
// side). Prints both times, their ratio and peak memory.
#include "BenchSetup.h"
#include "ComparativeStatement.h"
#include "Database.h"
#include "DateTimeValue.h"
#include "Exception.h"
#include "IncomeStatementData.h"
#include "IncomeStatementFigures.h"
#include "PeakMemory.h"
#include "Query.h"
#include "Session.h"
#include "StandInEngineBinding.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <cstdio>

using namespace karve;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_comparative DB DD/MM/YYYY(end of the year)\n");
        return 2;
    }
    try {
        const quintptr handle = host::StandInEngineBinding::openConnection(args.at(1));
        db::Database database;
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.adoptHandle(handle);
        const QDate end = QDate::fromString(args.at(2), QStringLiteral("dd/MM/yyyy"));
        if (!end.isValid())
            throw Exception(QStringLiteral("bad end date"));

        const reports::IncomeStatementParameters p = bench::BenchSetup::yearParameters(end);

        QElapsedTimer clock;
        clock.start();
        double singleNet = 0;
        {
            reports::IncomeStatementData data;
            data.run(p);
            singleNet = reports::IncomeStatementFigures::read(data, {p.from, p.to}).netResult();
        }
        const double singleMs = clock.nsecsElapsed() / 1e6;
        out << QStringLiteral("One statement for the year: %1 ms, net result %2, peak %3 MB\n")
                   .arg(singleMs, 0, 'f', 1)
                   .arg(singleNet, 0, 'f', 2)
                   .arg(bench::peakMb(), 0, 'f', 1);
        out.flush();

        clock.restart();
        reports::ComparativeStatement comparative;
        comparative.run(p, reports::PeriodSplit::Month);
        const double comparativeMs = clock.nsecsElapsed() / 1e6;
        out << QStringLiteral("Twelve months and the year: %1 ms, %2 columns, %3 lines, net result "
                              "of the year column %4, peak %5 MB\n")
                   .arg(comparativeMs, 0, 'f', 1)
                   .arg(comparative.columns().size())
                   .arg(comparative.lines().size())
                   .arg(comparative.columns().last().netResult(), 0, 'f', 2)
                   .arg(bench::peakMb(), 0, 'f', 1);
        out << QStringLiteral("Ratio comparative / single: %1 (target <= 2)\n")
                   .arg(comparativeMs / singleMs, 0, 'f', 2);
        out.flush();
        database.dropHandle();
        db::Session::defaultSession().closeConnection(handle);
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}

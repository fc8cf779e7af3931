// Runs the drill-down on a (large) stand-in database or server against the
// full statement, alternating the three over several rounds: the detail of
// one group's sales (the group with the most sales) and of the largest
// expense account, each opened (own connection, value lists, count and sums)
// and read to its last row. Both sides write their value lists inside the
// clock. Prints each round, the min/median/max of each detail's time over
// the statement's of the same round, and peak memory. Then the time from the
// open to the first 200 rows as the detail window gets them (the source made
// and read on the reader's thread, the rows handed back queued), for those
// two details and for any further figure named (`sales` for every group's).
//
//   bench_detail DB DD/MM/YYYY [ROUNDS] [FIGURE...]
//
// The period is the year ending on the given date, group type "Todos".
#include "BenchSetup.h"
#include "Connection.h"
#include "DetailFigure.h"
#include "DetailReader.h"
#include "DetailRowSource.h"
#include "Exception.h"
#include "IncomeStatementData.h"
#include "IncomeStatementFigures.h"
#include "Query.h"
#include "StatementDetail.h"
#include "StatementDetailSource.h"
#include "StatementRunner.h"

#include "BenchConnection.h"
#include "PeakMemory.h"
#include "Spread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

using namespace karve;
using karve::bench::peakMb;
using reports::DetailFigure;

namespace {

// The group with the most sales and the account with the most expense.
std::pair<DetailFigure, DetailFigure> pickFigures(const reports::IncomeStatementFigures& f) {
    using F = reports::IncomeStatementFigures;
    DetailFigure sales;
    sales.kind = DetailFigure::Kind::Sales;
    double most = -1;
    const reports::QueryRows& groups = f.query(F::Relatorio);
    for (int r = 0; r < groups.rows.size(); ++r)
        if (groups.value(r, QStringLiteral("VENDA_VALOR")).toDouble() > most) {
            most = groups.value(r, QStringLiteral("VENDA_VALOR")).toDouble();
            sales.group = groups.value(r, QStringLiteral("CODIGO_GRUPO")).toLongLong();
        }
    DetailFigure expense;
    expense.kind = DetailFigure::Kind::Expense;
    most = -1;
    const reports::QueryRows& accounts = f.query(F::DespesaContabil);
    for (int r = 0; r < accounts.rows.size(); ++r) {
        const QVariant code = accounts.value(r, QStringLiteral("CODIGO_EMPENHO"));
        if (!code.isNull() && accounts.value(r, QStringLiteral("VALOR")).toDouble() > most) {
            most = accounts.value(r, QStringLiteral("VALOR")).toDouble();
            expense.account = DetailFigure::Match::Code;
            expense.accountCode = code.toLongLong();
        }
    }
    return {sales, expense};
}

// Opens a detail and reads every row; returns the rows read. firstRows gets
// the milliseconds until the first 200 rows were in hand: what the detail
// window waits for before it shows anything.
qint64 readDetail(const reports::IncomeStatementParameters& p, const DetailFigure& figure,
                  QList<double>& firstRows) {
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<reports::DetailRowSource> source =
        reports::StatementDetail::open(p, figure);
    qint64 rows = source->fetch(200).size();
    firstRows << clock.nsecsElapsed() / 1e6;
    while (!source->atEnd())
        rows += source->fetch(1000).size();
    return rows;
}

// Milliseconds from the open to the first rows handed back by a reader on
// its own thread, and the rows the detail has (its count).
std::pair<double, qint64> firstRowsThroughReader(db::Database& database,
                                                 const reports::IncomeStatementParameters& p,
                                                 const DetailFigure& figure) {
    const db::Connection* connection = database.requireConnection();
    const QString driver = reports::StatementRunner::driverOf(*connection);
    const db::ParamList params = connection->params();
    reports::StatementDetailSource* made = nullptr;
    QElapsedTimer clock;
    clock.start();
    auto reader = printing::DetailReader::inBackground([&] {
        auto source =
            std::make_unique<reports::StatementDetailSource>(driver, params, p, figure, 1);
        made = source.get();
        return source;
    });
    QEventLoop loop;
    double ms = -1;
    bool failed = false;
    QObject::connect(reader.get(), &printing::DetailReader::rowsRead, &loop, [&] {
        ms = clock.nsecsElapsed() / 1e6;
        loop.quit();
    });
    QObject::connect(reader.get(), &printing::DetailReader::failed, &loop, [&] {
        failed = true;
        loop.quit();
    });
    reader->start(200);
    loop.exec();
    if (failed)
        std::rethrow_exception(reader->error());
    // The reader's thread is idle now: the source can be asked for its count.
    return {ms, made ? made->rowCount() : 0};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_detail DB DD/MM/YYYY(end of the year) [ROUNDS]\n");
        return 2;
    }
    try {
        bench::BenchConnection connection(args.at(1));
        const QDate end = bench::BenchSetup::date(args.at(2));
        const int rounds = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 5;
        const reports::IncomeStatementParameters p = bench::BenchSetup::yearParameters(end);

        reports::IncomeStatementData data;
        auto statement = [&] {
            data.run(p);
            qint64 rows = 0;
            for (db::Query* q :
                 {data.relatorio(), data.recebimentos(), data.pagamento(),
                  data.lucroBrutoAtualizado(), data.despesaContabil(), data.lucroLiquido()})
                rows += q->recordCount();
            return rows;
        };
        statement();
        const auto [sales, expense] =
            pickFigures(reports::IncomeStatementFigures::read(data, {p.from, p.to}));
        data.close();
        out << QStringLiteral("Details: %1 and %2\n").arg(sales.text(), expense.text());

        QList<double> statementTimes, salesTimes, expenseTimes, salesRatios, expenseRatios;
        QList<double> salesFirst, expenseFirst;
        qint64 salesRows = 0, expenseRows = 0;
        for (int round = 1; round <= rounds; ++round) {
            double times[3] = {0, 0, 0};
            // Each round starts with another of the three, so a slow spell
            // weighs on all of them.
            for (int k = 0; k < 3; ++k) {
                const int which = (k + round) % 3;
                QElapsedTimer clock;
                clock.start();
                if (which == 0) {
                    statement();
                    data.close();
                } else if (which == 1) {
                    salesRows = readDetail(p, sales, salesFirst);
                } else {
                    expenseRows = readDetail(p, expense, expenseFirst);
                }
                times[which] = clock.nsecsElapsed() / 1e6;
            }
            statementTimes << times[0];
            salesTimes << times[1];
            expenseTimes << times[2];
            salesRatios << times[1] / times[0];
            expenseRatios << times[2] / times[0];
            out << QStringLiteral("round %1: statement %2 ms, group's sales %3 ms (%4), largest "
                                  "account %5 ms (%6)\n")
                       .arg(round)
                       .arg(times[0], 0, 'f', 1)
                       .arg(times[1], 0, 'f', 1)
                       .arg(times[1] / times[0], 0, 'f', 3)
                       .arg(times[2], 0, 'f', 1)
                       .arg(times[2] / times[0], 0, 'f', 3);
            out.flush();
        }
        using bench::Spread;
        out << QStringLiteral("Statement ms: %1\n").arg(Spread::of(statementTimes).text(1));
        out << QStringLiteral("Group's sales ms: %1 (%2 rows)\n")
                   .arg(Spread::of(salesTimes).text(1))
                   .arg(salesRows);
        out << QStringLiteral("Largest account ms: %1 (%2 rows)\n")
                   .arg(Spread::of(expenseTimes).text(1))
                   .arg(expenseRows);
        out << QStringLiteral(
                   "Ratio group's sales / statement over %1 rounds: %2 (target <= 0.5)\n")
                   .arg(rounds)
                   .arg(Spread::of(salesRatios).text(3));
        out << QStringLiteral("Ratio largest account / statement: %1 (target <= 0.5)\n")
                   .arg(Spread::of(expenseRatios).text(3));
        out << QStringLiteral("First 200 rows ms (open, then the first fetch, the count and sums "
                              "with it): group's "
                              "sales %1; largest account %2\n")
                   .arg(Spread::of(salesFirst).text(1), Spread::of(expenseFirst).text(1));
        QList<DetailFigure> figures{sales, expense};
        for (int a = 4; a < args.size(); ++a)
            figures << DetailFigure::parse(args.at(a));
        for (const DetailFigure& figure : figures) {
            QList<double> first;
            qint64 rows = 0;
            for (int round = 0; round < rounds; ++round) {
                const auto [ms, count] = firstRowsThroughReader(connection.database(), p, figure);
                first << ms;
                rows = count;
            }
            out << QStringLiteral("First 200 rows through the window's reader, %1 (%2 rows): %3 "
                                  "ms\n")
                       .arg(figure.text())
                       .arg(rows)
                       .arg(Spread::of(first).text(1));
            out.flush();
        }
        out << QStringLiteral("Peak memory %1 MB\n").arg(peakMb(), 0, 'f', 1);
        out.flush();
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}

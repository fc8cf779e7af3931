// Runs the income statement on a (large) stand-in database against a baseline
// that reads every input table once with a plain aggregate, alternating the
// two over several rounds. The statement's clock starts once the value lists
// are written (their time is shown apart). Prints each round, the time of
// each query in the last round, the min/median/max of the ratio statement /
// baseline and peak memory.
//
//   bench_income_statement DB DD/MM/YYYY [ROUNDS] [type=T|P|M] [family=N]
//                          [group=N] [months=N] [reads=plain|narrowed]
//
// The period ends on the given date and covers `months` months (12 unless told).
// `reads` forces one of the main query's two ways of reading the billing
// lines instead of the one the filters choose.
#include "BenchSetup.h"
#include "Connection.h"
#include "DateTimeValue.h"
#include "Exception.h"
#include "IncomeStatementData.h"
#include "IncomeStatementSql.h"
#include "Query.h"
#include "SqlQuote.h"

#include "BenchConnection.h"
#include "PeakMemory.h"
#include "Spread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

using namespace karve;
using karve::bench::peakMb;

namespace {
// The tables the baseline reads, each written as schema.table; the text before the first dot is
// bound as the schema and the text after it as the table name when the column catalogue is
// queried.
const QStringList kInputTables = {"karve_mat.material",
                                  "karve_mat.familia",
                                  "karve_mat.grupo",
                                  "karve_mat.almoxarifado",
                                  "karve_mat.estoque",
                                  "karve_mat.movimento_estoque",
                                  "karve_mat.nota_entrada",
                                  "karve_mat.item_entrada",
                                  "karve_mat.categoria_nota_entrada",
                                  "karve_mat.fornecedor",
                                  "karve_mat.conversao_unidade",
                                  "karve_mat.nota_saida",
                                  "karve_ven.produto",
                                  "karve_ven.categoria_pedido",
                                  "karve_ven.v_relacao_faturamento",
                                  "karve_fin.titulo_receber",
                                  "karve_fin.recebimento_titulo",
                                  "karve_fin.recebimento_titulo_cheque",
                                  "karve_fin.recebimento_fatura",
                                  "karve_fin.relacionamento_titulo_receber",
                                  "karve_fin.instrucao_titulo",
                                  "karve_fin.instrucao_cobranca",
                                  "karve_fin.parametros",
                                  "karve_fin.titulo_pagar",
                                  "karve_fin.pagamento_titulo",
                                  "karve_fin.pagamento_fatura",
                                  "karve_fin.custo_titulo_pagar",
                                  "karve_fin.especie_titulo",
                                  "karve_fin.tipo_baixa",
                                  "karve_fin.movimento_bancario",
                                  "karve_fin.historico_bancario",
                                  "karve_fin.especie_movimento",
                                  "karve_fin.movimento_cheque_pre",
                                  "karve_fin.estorno_pagamento",
                                  "karve_fin.estorno_pagamento_titulo",
                                  "karve_fin.credito_indefinido",
                                  "karve_fin.item_conversao_pagar",
                                  "karve_fin.conversao_titulo_pagar",
                                  "karve_ger.empenho",
                                  "karve_ger.objeto_custo"};

// count(column) for every column forces each value to be read.
double baseline(QTextStream* out, bool postgres) {
    // Sum over all tables of the time to open each aggregate query; the catalogue lookups that
    // build those queries are left out of it.
    double total = 0;
    for (const QString& table : kInputTables) {
        // For "karve_mat.material" the schema is "karve_mat" and the name is "material".
        const QString schema = table.section(QLatin1Char('.'), 0, 0);
        const QString name = table.section(QLatin1Char('.'), 1, 1);
        db::Query columns;
        // The catalogue of the engine in use (the same scan on both).
        columns.setSqlText(
            postgres ? QStringLiteral("select column_name from information_schema.columns "
                                      "where table_name = :t and table_schema = :s "
                                      "order by ordinal_position")
                     : QStringLiteral("select name from pragma_table_info(:t, :s)"));
        columns.paramByName(QStringLiteral("t")).setAsString(name);
        columns.paramByName(QStringLiteral("s")).setAsString(schema);
        columns.open();
        // One count(column) term per column, in catalogue order, with each name quoted as an
        // identifier; columns a and b give "count(a) + count(b)".
        QStringList counts;
        for (; !columns.eof(); columns.next())
            counts << QStringLiteral("count(%1)")
                          .arg(SqlQuote::identifier(columns.field(0)->asString()));
        // A table the catalogue reports no columns for is skipped, so it adds nothing to the total
        // and prints no line.
        if (counts.isEmpty())
            continue;
        db::Query q;
        // A single scan per table: with three columns the text is "select count(*) n, count(a) +
        // count(b) + count(c) c from schema.table", where n is the row count printed below.
        q.setSqlText(QStringLiteral("select count(*) n, %1 c from %2")
                         .arg(counts.join(QStringLiteral(" + ")), table));
        QElapsedTimer t;
        t.start();
        q.open();
        // Only the open of the aggregate is timed, turned from nanoseconds into milliseconds.
        const double ms = t.nsecsElapsed() / 1e6;
        total += ms;
        // Only round 1 passes a stream, so the per-table lines print once; the name is
        // left-aligned in 40 characters and rows and time are right-aligned in 9.
        if (out)
            *out << QStringLiteral("  %1 %2 rows %3 ms\n")
                        .arg(table, -40)
                        .arg(q.field(0)->asInteger(), 9)
                        .arg(ms, 9, 'f', 1);
    }
    return total;
}

} // namespace

// sums=double: SQLite's own sum and avg as they were (every term added to a
// double in the order the rows come, whole while every term is whole), in
// place of the exact decimal sums, to weigh what those cost.
struct DoubleSum {
    // Running double total in row order, fed by integer and real terms alike.
    double real;
    // Exact integer total; it is the result only while no real term has been seen.
    sqlite3_int64 whole;
    // Non-null terms currently in the group or window frame, lowered by the inverse step, so avg
    // divides by the frame's size.
    sqlite3_int64 count;
    // Set by the first real term and never cleared; from then on sum returns the double.
    bool approximate;
};

// Step (sign 1) and inverse (sign -1) of both functions. sqlite3_aggregate_context zero-fills the
// struct on first use, so every field starts at zero or false. Terms 2 and 3 give whole 5, real
// 5.0, count 2; a further 0.5 sets approximate and makes real 5.5.
void doubleTerm(sqlite3_context* ctx, sqlite3_value* v, int sign) {
    // Numeric type after SQLite's numeric conversion, so text that reads as a number is summed
    // like one.
    const int type = sqlite3_value_numeric_type(v);
    auto* s = static_cast<DoubleSum*>(sqlite3_aggregate_context(ctx, sizeof(DoubleSum)));
    // NULL terms are skipped and not counted, as in SQLite's own sum and avg; a failed allocation
    // leaves the state unchanged.
    if (type == SQLITE_NULL || !s)
        return;
    s->count += sign;
    if (type == SQLITE_INTEGER) {
        s->real += sign * static_cast<double>(sqlite3_value_int64(v));
        s->whole += sign * sqlite3_value_int64(v);
    } else {
        s->real += sign * sqlite3_value_double(v);
        s->approximate = true;
    }
}

// Size 0 asks for the state without allocating it, so a group no row ever stepped into gets null
// here and returns NULL, as does one whose terms were all NULL or removed again. For terms 2 and
// 3, avg gives 2.5 and sum gives the integer 5.
void doubleResult(sqlite3_context* ctx, bool average) {
    auto* s = static_cast<DoubleSum*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count == 0)
        sqlite3_result_null(ctx);
    else if (average)
        sqlite3_result_double(ctx, s->real / static_cast<double>(s->count));
    else if (s->approximate)
        sqlite3_result_double(ctx, s->real);
    else
        sqlite3_result_int64(ctx, s->whole);
}

// Registers one-argument window functions named sum and avg on this connection, so statements
// prepared on it afterwards use them in place of the built-ins. The same result callback serves as
// value and final, since it only reads the state.
void useDoubleSums(sqlite3* db) {
    // Captureless lambdas, so they convert to the plain function pointers the SQLite call expects.
    const auto step = [](sqlite3_context* c, int, sqlite3_value** v) { doubleTerm(c, v[0], 1); };
    const auto inverse = [](sqlite3_context* c, int, sqlite3_value** v) {
        doubleTerm(c, v[0], -1);
    };
    const auto sum = [](sqlite3_context* c) { doubleResult(c, false); };
    const auto avg = [](sqlite3_context* c) { doubleResult(c, true); };
    sqlite3_create_window_function(db, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, step,
                                   sum, sum, inverse, nullptr);
    sqlite3_create_window_function(db, "avg", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, step,
                                   avg, avg, inverse, nullptr);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    // The database and the period's end date are required; anything shorter exits with code 2.
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_income_statement DB DD/MM/YYYY(end of the period) "
                             "[ROUNDS] [type=T|P|M] [family=N] [group=N] [months=N] "
                             "[sums=double]\n");
        return 2;
    }
    try {
        bench::BenchConnection connection(args.at(1));
        const QDate end = bench::BenchSetup::date(args.at(2));
        int rounds = 5;
        int months = 12;
        QString reads;
        // Parameters for a year ending on the given date; p.to, printed below, comes from here,
        // while p.from is replaced once the options are read.
        reports::IncomeStatementParameters p = bench::BenchSetup::yearParameters(end);
        // Options after the date: a bare argument is the round count, at least 1, so "0" or a
        // non-number gives 1; value is everything after the first '='. type needs a single
        // character, family and group read as numbers (0 if not), months is at least 1.
        // sums=double is taken only when the connection has a SQLite handle; elsewhere it falls
        // through to the unknown-option error.
        for (const QString& a : args.mid(3)) {
            const QString key = a.section(QLatin1Char('='), 0, 0);
            const QString value = a.section(QLatin1Char('='), 1);
            if (!a.contains(QLatin1Char('=')))
                rounds = std::max(1, a.toInt());
            else if (key == QLatin1String("type") && value.size() == 1)
                p.groupType = value.at(0).toLatin1();
            else if (key == QLatin1String("family"))
                p.family = value.toDouble();
            else if (key == QLatin1String("group"))
                p.group = value.toDouble();
            else if (key == QLatin1String("months"))
                months = std::max(1, value.toInt());
            else if (key == QLatin1String("sums") && value == QLatin1String("double") &&
                     connection.database().connection()->sqliteHandle())
                useDoubleSums(connection.database().connection()->sqliteHandle());
            else if (key == QLatin1String("reads") &&
                     (value == QLatin1String("plain") || value == QLatin1String("narrowed")))
                reads = value;
            else
                throw Exception(QStringLiteral("unknown option %1").arg(a));
        }
        // The period starts the day after the end date moved back `months` months, so both ends
        // are inclusive and months=12 covers exactly one year.
        p.from = DateTimeValue::fromDate(end.addMonths(-months).addDays(1));
        // The last field shows whether the filters choose the narrowed reading of the billing
        // lines, or the forced choice.
        out << QStringLiteral("Period %1 to %2, group type %3, family %4, group %5, narrowed %6\n")
                   .arg(DateTimeValue::toDate(p.from).toString(QStringLiteral("dd/MM/yyyy")),
                        DateTimeValue::toDate(p.to).toString(QStringLiteral("dd/MM/yyyy")),
                        QString(QLatin1Char(p.groupType)))
                   .arg(p.family)
                   .arg(p.group)
                   .arg(reads.isEmpty()
                            ? QString::fromLatin1(
                                  reports::IncomeStatementData::narrowsMaterials(p) ? "yes" : "no")
                            : reads + QStringLiteral(" (forced)"));

        out << "Baseline (one plain aggregate per input table), first round:\n";
        reports::IncomeStatementData data;
        QElapsedTimer clock;
        // Each entry holds the query's object name and the nanoseconds since `clock` started when
        // it emitted opened; the lambdas capture marks and clock by reference, and both live until
        // main returns.
        QList<QPair<QString, qint64>> marks;
        const QList<db::Query*> queries = {data.relatorio(),       data.recebimentos(),
                                           data.pagamento(),       data.lucroBrutoAtualizado(),
                                           data.despesaContabil(), data.lucroLiquido()};
        for (db::Query* q : queries)
            QObject::connect(q, &db::Query::opened, [&marks, &clock, q] {
                marks.append({q->objectName(), clock.nsecsElapsed()});
            });
        if (!reads.isEmpty()) {
            // One untimed run sets every parameter; the rounds then reopen the
            // main query under the forced text, which keeps them.
            data.run(p);
            // The main query is closed before its text changes; relatorio(true) gives the narrowed
            // reading, relatorio(false) the plain one.
            data.relatorio()->close();
            data.relatorio()->setSqlText(
                reports::IncomeStatementSql::relatorio(reads == QLatin1String("narrowed")));
        }
        QList<double> baseTimes, statementTimes, listTimes, ratios;
        int rows = 0;
        for (int round = 1; round <= rounds; ++round) {
            // Alternate which side goes first, so a slow spell weighs on both.
            double baseMs = 0, statementMs = 0;
            for (int side = 0; side < 2; ++side) {
                // In odd rounds the baseline runs as side 0, in even rounds as side 1: round 1 is
                // baseline then statement, round 2 statement then baseline.
                if ((side == 0) == (round % 2 == 1)) {
                    baseMs = baseline(round == 1 ? &out : nullptr,
                                      connection.database().connection()->isPostgres());
                    continue;
                }
                // Value lists are written and timed before `clock` starts, so their time stays out
                // of statementMs.
                QElapsedTimer lists;
                lists.start();
                data.writeValueLists(p);
                listTimes << lists.nsecsElapsed() / 1e6;
                // Marks are cleared each round, so after the loop they hold only the last round's.
                marks.clear();
                clock.start();
                // With forced reads only the main query is reopened, keeping the parameters set by
                // the untimed run.
                if (reads.isEmpty()) {
                    data.open(p);
                } else {
                    data.relatorio()->close();
                    data.relatorio()->open();
                }
                // Row counts of all six queries are read inside the timed span and reported with
                // the statement's spread.
                rows = 0;
                for (db::Query* q : queries)
                    rows += q->recordCount();
                statementMs = clock.nsecsElapsed() / 1e6;
            }
            baseTimes << baseMs;
            statementTimes << statementMs;
            // Above 1 means the statement is slower: statement 300 ms against baseline 100 ms
            // gives 3.000, the target printed at the end.
            ratios << statementMs / baseMs;
            out << QStringLiteral("round %1: baseline %2 ms, value lists %3 ms, statement %4 ms, "
                                  "ratio %5\n")
                       .arg(round)
                       .arg(baseMs, 0, 'f', 1)
                       .arg(listTimes.last(), 0, 'f', 1)
                       .arg(statementMs, 0, 'f', 1)
                       .arg(statementMs / baseMs, 0, 'f', 3);
            // Flushed each round so progress shows while later rounds run.
            out.flush();
        }
        out << "Statement, last round (the six queries in their chain order):\n";
        // Starting at 0 makes the first difference equal the first mark; marks at 120 and 150 ms
        // print the second query as +30 ms.
        qint64 previous = 0;
        // The main query's mark comes first but its time ends where the next query starts.
        for (int i = 0; i < marks.size(); ++i) {
            out << QStringLiteral("  %1 opened at %2 ms (+%3 ms)\n")
                       .arg(marks[i].first, -24)
                       .arg(marks[i].second / 1e6, 9, 'f', 1)
                       .arg((marks[i].second - previous) / 1e6, 9, 'f', 1);
            previous = marks[i].second;
        }
        using bench::Spread;
        // Each list summarised by Spread, with one decimal for times and three for ratios.
        out << QStringLiteral("Baseline ms: %1\n").arg(Spread::of(baseTimes).text(1));
        out << QStringLiteral("Value lists ms: %1\n").arg(Spread::of(listTimes).text(1));
        out << QStringLiteral("Statement ms: %1 (%2 result rows)\n")
                   .arg(Spread::of(statementTimes).text(1))
                   .arg(rows);
        // The target is only printed beside the spread, not checked.
        out << QStringLiteral("Ratio statement / baseline over %1 rounds: %2 (target <= 3)\n")
                   .arg(rounds)
                   .arg(Spread::of(ratios).text(3));
        out << QStringLiteral("Peak memory %1 MB\n").arg(peakMb(), 0, 'f', 1);
        out.flush();
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}

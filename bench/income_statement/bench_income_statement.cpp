// Runs the income statement for a one-year period on a (large) stand-in
// database and, in the same run, a baseline that reads every input table once
// with a plain aggregate. Prints the time of each query, the totals, peak
// memory and the ratio statement / baseline.
#include "BenchSetup.h"
#include "Database.h"
#include "DateTimeValue.h"
#include "Exception.h"
#include "IncomeStatementData.h"
#include "Query.h"
#include "Session.h"
#include "SqlQuote.h"
#include "StandInEngineBinding.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <cstdio>

using namespace karve;

namespace {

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
double baseline(QTextStream& out) {
    double total = 0;
    for (const QString& table : kInputTables) {
        const QString schema = table.section(QLatin1Char('.'), 0, 0);
        const QString name = table.section(QLatin1Char('.'), 1, 1);
        db::Query columns;
        columns.setSqlText(QStringLiteral("select name from pragma_table_info(:t, :s)"));
        columns.paramByName(QStringLiteral("t")).setAsString(name);
        columns.paramByName(QStringLiteral("s")).setAsString(schema);
        columns.open();
        QStringList counts;
        for (; !columns.eof(); columns.next())
            counts << QStringLiteral("count(%1)")
                          .arg(SqlQuote::identifier(columns.field(0)->asString()));
        if (counts.isEmpty())
            continue;
        db::Query q;
        q.setSqlText(QStringLiteral("select count(*) n, %1 c from %2")
                         .arg(counts.join(QStringLiteral(" + ")), table));
        QElapsedTimer t;
        t.start();
        q.open();
        const double ms = t.nsecsElapsed() / 1e6;
        total += ms;
        out << QStringLiteral("  %1 %2 rows %3 ms\n")
                   .arg(table, -40)
                   .arg(q.field(0)->asInteger(), 9)
                   .arg(ms, 9, 'f', 1);
    }
    return total;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_income_statement DB DD/MM/YYYY(end of the year)\n");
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

        out << "Baseline (one plain aggregate per input table):\n";
        const double baseMs = baseline(out);
        const double basePeak = bench::BenchSetup::peakMb();
        out << QStringLiteral("  total %1 ms, peak %2 MB\n")
                   .arg(baseMs, 0, 'f', 1)
                   .arg(basePeak, 0, 'f', 1);

        const reports::IncomeStatementParameters p = bench::BenchSetup::yearParameters(end);

        reports::IncomeStatementData data;
        QElapsedTimer clock;
        QList<QPair<QString, qint64>> marks;
        for (db::Query* q :
             {data.relatorio(), data.recebimentos(), data.pagamento(), data.lucroBrutoAtualizado(),
              data.despesaContabil(), data.lucroLiquido()})
            QObject::connect(q, &db::Query::opened, [&marks, &clock, q] {
                marks.append({q->objectName(), clock.nsecsElapsed()});
            });
        clock.start();
        data.run(p);
        int rows = 0;
        for (db::Query* q :
             {data.relatorio(), data.recebimentos(), data.pagamento(), data.lucroBrutoAtualizado(),
              data.despesaContabil(), data.lucroLiquido()})
            rows += q->recordCount();
        const double statementMs = clock.nsecsElapsed() / 1e6;
        out << "Statement (value lists, then the six queries in their chain order):\n";
        qint64 previous = 0;
        // The main query's mark comes first but its time ends where the next query starts.
        for (int i = 0; i < marks.size(); ++i) {
            out << QStringLiteral("  %1 opened at %2 ms (+%3 ms)\n")
                       .arg(marks[i].first, -24)
                       .arg(marks[i].second / 1e6, 9, 'f', 1)
                       .arg((marks[i].second - previous) / 1e6, 9, 'f', 1);
            previous = marks[i].second;
        }
        out << QStringLiteral("  total %1 ms, %2 result rows, peak %3 MB\n")
                   .arg(statementMs, 0, 'f', 1)
                   .arg(rows)
                   .arg(bench::BenchSetup::peakMb(), 0, 'f', 1);
        out << QStringLiteral("Ratio statement / baseline: %1 (target <= 3)\n")
                   .arg(statementMs / baseMs, 0, 'f', 2);
        out.flush();
        database.dropHandle();
        db::Session::defaultSession().closeConnection(handle);
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}

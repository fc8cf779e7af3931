/*
 * Reads the comparative statement for a list of periods. read cuts the list into runs of even
 * size. For each run, readTogether builds the four multi-period statement texts from
 * ComparativeSql, binds every period's dates, opens the texts in a fixed order with a progress
 * step before each, and deals every result row to its period by the leading PERIODO column. The
 * two derived one-row queries are then run per period from the figures already gathered, giving
 * one IncomeStatementFigures per period in input order.
 */
#include "ComparativeData.h"

#include "ComparativeSql.h"
#include "IncomeStatementData.h"
#include "IncomeStatementSql.h"
#include "Query.h"
#include "StatementRunProgress.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace karve::reports {

namespace {

const QString kPeriodo = QStringLiteral("PERIODO");

// Binds a parameter only when the text declares it, since not every statement text uses the shared
// parameters set below.
void setIfUsed(db::Query& q, const QString& name, const std::function<void(db::Param&)>& set) {
    if (db::Param* p = q.findParam(name))
        set(*p);
}

// The parameters every multi-period text may use.
void setCommon(db::Query& q, const IncomeStatementParameters& params,
               const QList<StatementPeriod>& periods, const QList<double>& baseDates) {
    // Period i is bound as inicio_i, fim_i and base_i counting from 1, the names periodRows and
    // partTable write. periods and baseDates must have the same length and at least one entry,
    // because first() is read below.
    for (int i = 0; i < periods.size(); ++i) {
        const QString n = QString::number(i + 1);
        q.paramByName(QStringLiteral("inicio_") + n).setAsDate(periods.at(i).from);
        q.paramByName(QStringLiteral("fim_") + n).setAsDate(periods.at(i).to);
        q.paramByName(QStringLiteral("base_") + n).setAsDate(baseDates.at(i));
    }
    // inicio_geral and fim_geral span all periods of this run, from the earliest start to the
    // latest end. The texts use them to narrow source rows before those rows meet the period
    // table.
    double first = periods.first().from;
    double last = periods.first().to;
    for (const StatementPeriod& p : periods) {
        first = std::min(first, p.from);
        last = std::max(last, p.to);
    }
    setIfUsed(q, QStringLiteral("inicio_geral"), [&](db::Param& p) { p.setAsDate(first); });
    setIfUsed(q, QStringLiteral("fim_geral"), [&](db::Param& p) { p.setAsDate(last); });
    setIfUsed(q, QStringLiteral("CODIGO_EMPRESA"),
              [&](db::Param& p) { p.setAsFloat(params.company); });
    setIfUsed(q, QStringLiteral("CODIGO_EMPRESA_LOCAL"),
              [&](db::Param& p) { p.setAsFloat(params.branch); });
}

// Opens a multi-period query and deals its rows out by their PERIODO.
QList<QueryRows> readPerPeriod(db::Query& q, const QString& name, int periods) {
    q.open();
    QList<QueryRows> out(periods);
    QStringList fields;
    // Column 0 is PERIODO and is dropped. Every period gets the same field list, from column 1 on,
    // even when it ends up with no rows.
    for (int c = 1; c < q.fieldCount(); ++c)
        fields << q.field(c)->fieldName();
    for (QueryRows& rows : out) {
        rows.name = name;
        rows.fields = fields;
    }
    for (q.first(); !q.eof(); q.next()) {
        const int period = q.field(0)->value().toInt();
        // A row whose number has no slot in 1..periods is skipped rather than stored.
        if (period < 1 || period > periods)
            continue;
        QVariantList row;
        row.reserve(fields.size());
        for (int c = 1; c < q.fieldCount(); ++c)
            row << q.field(c)->value();
        out[period - 1].rows << row;
    }
    q.close();
    return out;
}

// The two one-row queries that follow from the others, as a single run opens them.
QueryRows readDerived(const QString& name, const QString& sql,
                      const QList<std::pair<QString, double>>& values) {
    // Builds a fresh query per call. The derived texts take numbers already worked out from the
    // earlier results, each bound as a float by name.
    db::Query q;
    q.setObjectName(name);
    q.setSqlText(sql);
    for (const auto& [param, value] : values)
        q.paramByName(param).setAsFloat(value);
    q.open();
    QueryRows rows = QueryRows::read(&q);
    q.close();
    return rows;
}

// The periods of one statement text; the texts grow with the periods, and a
// long comparative would meet the engines' limits (terms of a compound
// SELECT, result columns, references to one name) and hold their plans in
// memory. A year by month with its total still goes in one text.
constexpr qsizetype kPeriodsPerStatement = 25;

// Whether the last period is exactly the others put end to end: whole days,
// one after the other from its first day to its last, with one base date.
// Its sums can then be added from theirs.
bool lastIsWholeOfOthers(const QList<StatementPeriod>& periods, const QList<double>& baseDates) {
    if (periods.size() < 2 || periods.size() > kPeriodsPerStatement)
        return false;
    const StatementPeriod& whole = periods.last();
    // Example: 01/01–31/01 and 01/02–28/02 with a last period 01/01–28/02, all on one base date.
    // next goes 01/01, then 01/02, then 01/03, which is the whole period's end plus one day, so
    // the check passes. A gap, overlap, fractional day or different base date returns false.
    double next = whole.from;
    for (qsizetype i = 0; i + 1 < periods.size(); ++i) {
        const StatementPeriod& p = periods.at(i);
        if (p.from != next || std::floor(p.from) != p.from || std::floor(p.to) != p.to ||
            p.to < p.from || baseDates.at(i) != baseDates.last())
            return false;
        next = p.to + 1;
    }
    return next == whole.to + 1;
}

QList<IncomeStatementFigures> readTogether(const IncomeStatementParameters& params,
                                           const QList<StatementPeriod>& periods,
                                           const QList<double>& baseDates) {
    const int n = static_cast<int>(periods.size());
    const bool totalFromParts = lastIsWholeOfOthers(periods, baseDates);
    using F = IncomeStatementFigures;

    // Stock is taken the day before each period starts and the day it ends,
    // as the single statement takes it; periods side by side share days.
    QList<double> days;
    QList<ComparativeSql::PeriodLimits> limits;
    // Gives a 1-based limite_ number for a day, adding each day only once. With 01/01–31/01,
    // 01/02–28/02 and the whole 01/01–28/02, the limits are 31/12, 31/01 and 28/02. February's
    // opening reuses January's closing, and the whole period reuses both ends.
    auto limitOf = [&days](double day) {
        const qsizetype at = days.indexOf(day);
        if (at >= 0)
            return static_cast<int>(at) + 1;
        days << day;
        return static_cast<int>(days.size());
    };
    for (const StatementPeriod& p : periods) {
        const int opening = limitOf(std::floor(p.from) - 1);
        limits << ComparativeSql::PeriodLimits{opening, limitOf(std::floor(p.to))};
    }
    db::Query relatorio;
    relatorio.setSqlText(ComparativeSql::relatorio(limits, static_cast<int>(days.size()),
                                                   IncomeStatementData::narrowsMaterials(params),
                                                   totalFromParts));
    setCommon(relatorio, params, periods, baseDates);
    // limite_k carries the k-th distinct day in the order limitOf added them, matching the columns
    // stockPositions writes for k = 1..days.size().
    for (int k = 0; k < days.size(); ++k)
        relatorio.paramByName(QStringLiteral("limite_") + QString::number(k + 1))
            .setAsFloat(days.at(k));
    relatorio.paramByName(QStringLiteral("CODIGO_FAMILIA")).setAsFloat(params.family);
    relatorio.paramByName(QStringLiteral("CODIGO_GRUPO")).setAsFloat(params.group);
    relatorio.paramByName(QStringLiteral("TIPO"))
        .setAsString(QString(QLatin1Char(params.groupType)));
    StatementRunProgress::step(StatementStep::Stock);
    const QList<QueryRows> rel = readPerPeriod(relatorio, F::queryName(F::Relatorio), n);

    db::Query recebimentos;
    recebimentos.setSqlText(ComparativeSql::recebimentos(n, totalFromParts));
    setCommon(recebimentos, params, periods, baseDates);
    StatementRunProgress::step(StatementStep::Receipts);
    const QList<QueryRows> rec = readPerPeriod(recebimentos, F::queryName(F::Recebimentos), n);

    db::Query pagamento;
    pagamento.setSqlText(ComparativeSql::pagamento(n));
    setCommon(pagamento, params, periods, baseDates);
    StatementRunProgress::step(StatementStep::Payments);
    const QList<QueryRows> pag = readPerPeriod(pagamento, F::queryName(F::Pagamento), n);

    db::Query despesa;
    despesa.setSqlText(ComparativeSql::despesaContabil(n, totalFromParts));
    setCommon(despesa, params, periods, baseDates);
    despesa.paramByName(QStringLiteral("CODIGO_EMPENHO")).setAsFloat(params.account);
    despesa.paramByName(QStringLiteral("TIPO_DATA"))
        .setAsString(QString(QLatin1Char(params.dateRule)));
    despesa.paramByName(QStringLiteral("listar_movimento_bancario"))
        .setAsInteger(params.bankMovements ? 1 : 0);
    despesa.paramByName(QStringLiteral("listar_objeto_custo"))
        .setAsInteger(params.costObjects ? 1 : 0);
    StatementRunProgress::step(StatementStep::Expenses);
    const QList<QueryRows> des = readPerPeriod(despesa, F::queryName(F::DespesaContabil), n);

    StatementRunProgress::step(StatementStep::Results);
    QList<IncomeStatementFigures> out;
    // The four read results are stored in f before the derived queries are run, because those
    // queries take their inputs from f's accessors. The net-profit query is built only after the
    // updated-gross-profit result has been stored in f.
    for (int i = 0; i < n; ++i) {
        IncomeStatementFigures f;
        f.period = periods.at(i);
        f.queries[F::Relatorio] = rel.at(i);
        f.queries[F::Recebimentos] = rec.at(i);
        f.queries[F::Pagamento] = pag.at(i);
        f.queries[F::DespesaContabil] = des.at(i);
        f.queries[F::LucroBrutoAtualizado] = readDerived(
            F::queryName(F::LucroBrutoAtualizado), IncomeStatementSql::lucroBrutoAtualizado(),
            {{QStringLiteral("LUCRO_BRUTO"), f.grossProfit()},
             {QStringLiteral("DESCONTO_CLIENTE"), f.clientDiscounts()},
             {QStringLiteral("JUROS_CLIENTE"), f.clientInterest()},
             {QStringLiteral("DESCONTO_FORNECEDOR"), f.supplierDiscounts()},
             {QStringLiteral("JUROS_FORNECEDOR"), f.supplierInterest()}});
        f.queries[F::LucroLiquido] =
            readDerived(F::queryName(F::LucroLiquido), IncomeStatementSql::lucroLiquido(),
                        {{QStringLiteral("LUCRO_BRUTO"), f.updatedGrossProfit()},
                         {QStringLiteral("TOTAL_DESPESAS"), f.totalExpenses()},
                         {QStringLiteral("VALOR_VENDA"), f.sales()}});
        out << f;
    }
    return out;
}

} // namespace

QList<IncomeStatementFigures> ComparativeData::read(const IncomeStatementParameters& params,
                                                    const QList<StatementPeriod>& periods,
                                                    const QList<double>& baseDates) {
    // Statements of even size: 26 periods go as 13 and 13, not 25 and 1.
    const qsizetype statements = (periods.size() + kPeriodsPerStatement - 1) / kPeriodsPerStatement;
    // Example: 26 periods give statements = 2 and size = 13, 13 periods give one run of 13, and 51
    // give 3 runs of 17. An empty list gives size 0, and the loop below does not run.
    const qsizetype size = statements > 0 ? (periods.size() + statements - 1) / statements : 0;
    QList<IncomeStatementFigures> out;
    out.reserve(periods.size());
    // Runs are read one after another and appended, so out lines up with periods.
    // lastIsWholeOfOthers sees only its own run, so a whole-period column whose parts fall in an
    // earlier run is read on its own.
    for (qsizetype start = 0; start < periods.size(); start += size)
        out << readTogether(params, periods.mid(start, size), baseDates.mid(start, size));
    return out;
}

} // namespace karve::reports

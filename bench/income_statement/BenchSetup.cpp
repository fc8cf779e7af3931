/*
 * Builds the parameters that the statement benchmarks share, and parses the end date they take
 * from the command line.
 */
#include "BenchSetup.h"

#include "DateTimeValue.h"
#include "Exception.h"
#include "Field.h"
#include "Query.h"

namespace karve::bench {

reports::IncomeStatementParameters BenchSetup::yearParameters(const QDate& end) {
    reports::IncomeStatementParameters p;
    p.company = 1;
    // The span runs from the day after end minus one year up to end, both included, so it covers
    // exactly one year.
    p.from = DateTimeValue::fromDate(end.addYears(-1).addDays(1));
    p.to = DateTimeValue::fromDate(end);
    p.baseDate = p.to;
    p.groupType = 'T';
    db::Query w;
    w.setSqlText(QStringLiteral("select codigo_almoxarifado from karve_mat.almoxarifado "
                                "where codigo_empresa = 1 and ativo = 1 order by 1"));
    // The query opens in the loop's initialiser, and each active warehouse of company 1 is added
    // in code order. When there are none, the list stays empty.
    for (w.open(); !w.eof(); w.next())
        p.warehouses << w.field(0)->asInteger();
    return p;
}

QDate BenchSetup::date(const QString& text) {
    // The format is strict dd/MM/yyyy; other text gives an invalid date, which is turned into an
    // exception.
    const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw Exception(QStringLiteral("bad date: %1").arg(text));
    return d;
}

} // namespace karve::bench

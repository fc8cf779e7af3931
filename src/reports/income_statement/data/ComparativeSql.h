#pragma once

#include <QList>
#include <QString>

namespace karve::reports {

// Statement texts that read the income statement of several periods (which
// may overlap) at once, in the host server's dialect. Each gives, per period, the
// rows a single run of that period gives, with the period's number (1 to
// `periods`) in a leading column PERIODO. The periods come as parameters
// :inicio_N, :fim_N and :base_N (start, end and base date of period N), plus
// :inicio_geral and :fim_geral, the first start and the last end, and the
// distinct days stock is taken at as :limite_K.
//
// Every source is read once for all periods: billing and purchases grouped
// by period, the stock routines asked once per stock record and distinct
// period limit, the financial sources grouped by period.
class ComparativeSql {
public:
    // Which of the limits :limite_1.. (the days stock is taken at) are a
    // period's opening (the day before it starts) and closing (its end).
    struct PeriodLimits {
        int opening;
        int closing;
    };

    static QString relatorio(const QList<PeriodLimits>& limits, int limitCount,
                             bool materialsNarrowed = false);
    static QString recebimentos(int periods);
    static QString pagamento(int periods);
    static QString despesaContabil(int periods);

    // The periods as a sub-query: periodo, data_inicial, data_final, data_base.
    static QString periodTable(int periods);
    // The stock positions at every limit and the stock of each period.
    static QString stockPositions(const QList<PeriodLimits>& limits, int limitCount);
};

} // namespace karve::reports

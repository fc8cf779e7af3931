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

    // With totalFromParts the last period is the whole of the others, which
    // follow each other without overlapping: billing, purchases, receipts
    // and expenses are then read once, for the other periods and the gaps
    // between them (the instants after one period's last bound and before
    // the next one's first, which only the whole period reads), with exact
    // sums (karve_soma_parcial) that are added up for the whole period
    // (karve_soma_parcelas), giving bit for bit what a single run of it adds.
    // Stock, returns and payments, cheap, still read the whole period as
    // one more period.
    static QString relatorio(const QList<PeriodLimits>& limits, int limitCount,
                             bool materialsNarrowed = false, bool totalFromParts = false);
    static QString recebimentos(int periods, bool totalFromParts = false);
    static QString pagamento(int periods);
    static QString despesaContabil(int periods, bool totalFromParts = false);

    // The periods as a sub-query: periodo, data_inicial, data_final, data_base.
    static QString periodTable(int periods);
    // The first `parts` periods and the gaps between them as a sub-query:
    // the columns of periodTable and lacuna (1 for a gap, whose bounds are
    // then excluded; its periodo is 0).
    static QString partTable(int parts);
    // The stock positions at every limit and the stock of each period.
    static QString stockPositions(const QList<PeriodLimits>& limits, int limitCount);
};

} // namespace karve::reports

#pragma once

#include "IncomeStatementHeader.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace karve {
class Report;
class ReportPipeline;
} // namespace karve

namespace karve::reports {

class IncomeStatementData;

// The printed income statement (ppReport) over the six queries of an
// IncomeStatementData: page, bands, totals, the expense block and its
// print-time events.
class IncomeStatementReport : public QObject {
    Q_OBJECT
public:
    explicit IncomeStatementReport(IncomeStatementData& data, QObject* parent = nullptr);
    ~IncomeStatementReport() override;

    karve::Report& report();

    // Layout switches applied after the data are open and before printing.
    // Also shows the expense block when the expense query has rows.
    void applyLayoutSwitches(bool quebrarObjetoCusto, bool movimentacaoBancaria);

    // Called by the report's before-print event to fill the header labels.
    std::function<IncomeStatementHeader()> headerProvider;
    // The company logo, fetched at most once per report object.
    std::function<std::unique_ptr<QImage>()> logoProvider;

private:
    void build();
    void buildStockGroup();
    void buildGroupFooter();
    void buildExpenseRegion();
    void buildResultRegion();

    IncomeStatementData& m_data;
    std::unique_ptr<karve::Report> m_report;
    // Owned pipelines over the data's queries, in the data's order.
    std::vector<std::unique_ptr<karve::ReportPipeline>> m_pipelines;
    // The expenses are broken down by cost object: the row without one names
    // only those expenses.
    bool m_porObjetoCusto = false;
};

} // namespace karve::reports

#pragma once

#include "IncomeStatementHeader.h"

#include <QObject>
#include <functional>
#include <memory>

namespace karve {
class Report;
}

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
    void applyLayoutSwitches(bool quebrarObjetoCusto, bool movimentacaoBancaria);

    // Called by the report's before-print event to fill the header labels.
    std::function<IncomeStatementHeader()> headerProvider;
    // The company logo, fetched at most once per report object.
    std::function<std::unique_ptr<QImage>()> logoProvider;
};

} // namespace karve::reports

#include "IncomeStatementReport.h"

#include "Report.h"

namespace karve::reports {

// Placeholder until the layout lands; keeps the library linkable.
IncomeStatementReport::IncomeStatementReport(IncomeStatementData&, QObject* parent)
    : QObject(parent) {}

IncomeStatementReport::~IncomeStatementReport() = default;

} // namespace karve::reports

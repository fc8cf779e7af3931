#pragma once

#include "IncomeStatementHeader.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

namespace karve {
class Report;
class ReportContainer;
class ReportLabel;
class ReportLine;
} // namespace karve

namespace karve::reports {

// What every printed income statement shares: the landscape Letter page, the
// page header with the logo, title and parameters, the page footer, and the
// filling of the header before printing.
class IncomeStatementPageFrame {
public:
    // Printable width of a landscape Letter page with 6.35 mm margins.
    static constexpr double kWidth = 279.4 - 2 * 6.35;

    static void setUpPage(Report& report);
    static void buildPageHeader(Report& report);
    static void buildPageFooter(Report& report);
    static void setCheckBoxes(Report& report, bool movimentacaoBancaria, bool quebrarObjetoCusto);
    // Loads the logo once per report (a failure leaves the box empty) and
    // fills the header's value labels.
    static void beforePrint(Report& report,
                            const std::function<std::unique_ptr<QImage>()>& logoProvider,
                            const std::function<IncomeStatementHeader()>& headerProvider);

    // Text box height by point size, one line of Arial.
    static double lineHeight(double pt);
    static ReportLabel* label(ReportContainer* c, const QString& name, const QString& text,
                              double left, double top, double width, double pt, bool bold = false,
                              Qt::Alignment align = Qt::AlignLeft);
    static ReportLine* hrule(ReportContainer* c, const QString& name, double left, double top,
                             double width);
};

} // namespace karve::reports

/*
 * Sends a report to a test handler when one is set; otherwise to a PDF file, or through the print
 * dialog to a printer.
 */
#include "ReportPrintJob.h"

#include "Report.h"
#include "ReportDocument.h"
#include "ReportPdfDevice.h"
#include "ReportPrintDialog.h"

namespace karve::printing {

namespace {
ReportPrintJob::Handler& handler() {
    static ReportPrintJob::Handler h;
    return h;
}
} // namespace

ReportPrintJob::Handler ReportPrintJob::setHandler(Handler h) {
    Handler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

void ReportPrintJob::print(karve::Report& report, QWidget* parent) {
    if (handler()) {
        // The handler is called through a copy, so it can replace itself while it runs.
        const Handler copy = handler();
        copy(report);
        return;
    }
    // The PDF path writes whatever generation produced, even no pages at all; the printer path
    // below stops at zero pages without showing the dialog.
    if (report.deviceType() == QLatin1String(karve::Report::kPdfFileDevice)) {
        karve::ReportPdfDevice::write(*report.generate(), report.outputFileName());
        return;
    }
    const std::shared_ptr<karve::ReportDocument> document = report.generate();
    if (document->pageCount() == 0)
        return;
    karve::ReportPrintDialog::print(*document, &report, parent);
}

} // namespace karve::printing

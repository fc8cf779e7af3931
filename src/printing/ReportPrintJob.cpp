#include "ReportPrintJob.h"

#include "Report.h"
#include "ReportDocument.h"
#include "ReportPdfDevice.h"
#include "ReportPrinterDevice.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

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
        const Handler copy = handler();
        copy(report);
        return;
    }
    if (report.deviceType() == QLatin1String(karve::Report::kPdfFileDevice)) {
        karve::ReportPdfDevice::write(*report.generate(), report.outputFileName());
        return;
    }
    const std::shared_ptr<karve::ReportDocument> document = report.generate();
    if (document->pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.documentTitle());
    if (report.showPrintDialog()) {
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, document->pageCount());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    QProgressDialog progress(QStringLiteral("Imprimindo..."), QStringLiteral("Cancelar"), 0,
                             document->pageCount(), parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    karve::ReportPrinterDevice::print(*document, printer, [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
}

} // namespace karve::printing

/*
 * Prints a range of a ReportDocument's pages on a QPrinter. It clamps the range to the document
 * and sets a full-page, zero-margin layout from the first printed page. Each page is painted
 * through ReportPagePainter, and the whole range repeats for copies the driver cannot make itself.
 * The progress callback is asked before every page and may cancel the job.
 */
#include "ReportPrinterDevice.h"

#include "Exception.h"
#include "ReportDocument.h"
#include "ReportPagePainter.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace karve {

bool ReportPrinterDevice::print(const ReportDocument& document, QPrinter& printer,
                                const Progress& progress) {
    if (document.pageCount() == 0)
        return true;
    // Example with 10 pages: a range of 3 to 20 prints 3 to 10, and a range of 5 to 0 prints only
    // page 5. A fromPage of 0 means the whole document.
    int from = 1;
    int to = document.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(to, std::max(from, printer.toPage()));
    }
    // A range starting past the last page prints nothing and still counts as success.
    if (from > to)
        return true;
    const ReportPage& first = document.page(from - 1);
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(std::min(first.widthMm, first.heightMm),
                                     std::max(first.widthMm, first.heightMm)),
                              QPageSize::Millimeter),
                    first.widthMm > first.heightMm ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    // Copies the driver does not make itself are printed one after the other.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("Não foi possível iniciar a impressão."));
    ReportPagePainter pages(document);
    const double pxPerMm = printer.resolution() / 25.4;
    // total is pages times copies, for example 8 pages × 2 = 16, as reported to progress.
    const int total = (to - from + 1) * copies;
    int done = 0;
    for (int copy = 0; copy < copies; ++copy) {
        for (int p = from; p <= to; ++p) {
            if (progress && !progress(done, total)) {
                printer.abort();
                painter.end();
                return false;
            }
            // newPage runs only between pages, including between one copy and the next.
            if (done > 0)
                printer.newPage();
            // The printable area may start inside the paper edge even in full-page mode.
            const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
            const QRectF pageRect = printer.pageRect(QPrinter::DevicePixel);
            // The offset is paper minus printable origin, negative when the printable area is
            // inset, so drawing stays measured from the paper edge.
            pages.paint(painter, p - 1, paper.topLeft() - pageRect.topLeft(), pxPerMm);
            ++done;
        }
    }
    painter.end();
    // A final call reports done equal to total; its return value is ignored.
    if (progress)
        progress(done, total);
    return true;
}

} // namespace karve

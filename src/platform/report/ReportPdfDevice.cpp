/*
 * Renders a ReportDocument into PDF bytes in memory with QPdfWriter at 1200 dots per inch,
 * painting each page through ReportPagePainter. Before each page starts, its layout is set from
 * that page's own size. write saves those bytes through OutputFile.
 */
#include "ReportPdfDevice.h"

#include "Exception.h"
#include "OutputFile.h"
#include "ReportDocument.h"
#include "ReportPagePainter.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace karve {

namespace {

constexpr int kResolution = 1200;

// The size is always given upright and the orientation carries the width. For example, 297×210
// becomes a 210×297 paper in Landscape.
QPageLayout layoutFor(const ReportPage& page) {
    // A wider page is the landscape layout of the portrait paper size.
    const QPageSize size(
        QSizeF(std::min(page.widthMm, page.heightMm), std::max(page.widthMm, page.heightMm)),
        QPageSize::Millimeter);
    const QPageLayout::Orientation o =
        page.widthMm > page.heightMm ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, o, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

QByteArray ReportPdfDevice::bytes(const ReportDocument& document) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in this block, so both are gone before out is returned.
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        writer.setCreator(QStringLiteral("Karve"));
        writer.setTitle(document.title());
        // The first page takes its layout before painting begins. Later pages take theirs just
        // before newPage.
        if (document.pageCount() > 0)
            writer.setPageLayout(layoutFor(document.page(0)));
        QPainter painter;
        if (!painter.begin(&writer))
            throw Exception(QStringLiteral("Não foi possível gerar o PDF"));
        ReportPagePainter pages(document);
        // 1200 / 25.4 gives about 47.24 device pixels per millimetre.
        const double pxPerMm = kResolution / 25.4;
        for (int i = 0; i < document.pageCount(); ++i) {
            const ReportPage& page = document.page(i);
            if (i > 0) {
                writer.setPageLayout(layoutFor(page));
                writer.newPage();
            }
            pages.paint(painter, page, QPointF(0, 0), pxPerMm);
        }
        painter.end();
    }
    return out;
}

void ReportPdfDevice::write(const ReportDocument& document, const QString& fileName) {
    // Written whole or not at all: an earlier file stays as it was on failure.
    OutputFile::write(fileName, bytes(document));
}

} // namespace karve

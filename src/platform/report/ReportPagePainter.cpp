/*
 * Turns the device-independent draw items of a document page into QPainter calls at a chosen
 * origin and scale. paint maps each item's millimetre box to pixels and takes a cached font scaled
 * for the device's logical DPI. It draws texts, lines, rectangles, images and check boxes in item
 * order, so later items cover earlier ones. Scaled fonts are built lazily and kept until the scale
 * changes, and the painter's state is saved and restored around each page.
 */
#include "ReportPagePainter.h"

#include "ReportDocument.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace karve {

ReportPagePainter::ReportPagePainter(const ReportDocument& document) : m_doc(document) {}

ReportPagePainter::~ReportPagePainter() = default;

// The whole cache is rebuilt whenever the scale differs, so alternating scales on one painter
// rebuild it every time. Fonts are appended in document order, so a vector position equals the
// document's font index.
const QFont& ReportPagePainter::scaledFont(int index, double pointScale) {
    if (pointScale != m_fontScale) {
        m_fonts.clear();
        m_fontScale = pointScale;
    }
    while (static_cast<int>(m_fonts.size()) < m_doc.fontCount()) {
        const ReportFontStyle& style = m_doc.font(static_cast<int>(m_fonts.size()));
        QFont f = style.toFont();
        f.setPointSizeF(style.pointSize * pointScale);
        // Positions come from the layout; the device must not snap glyphs to its grid.
        f.setHintingPreference(QFont::PreferNoHinting);
        m_fonts.push_back(f);
    }
    return m_fonts.at(static_cast<size_t>(index));
}

void ReportPagePainter::paint(QPainter& painter, int pageIndex, const QPointF& origin,
                              double pixelsPerMm) {
    // A page index outside the document draws nothing.
    if (pageIndex < 0 || pageIndex >= m_doc.pageCount())
        return;
    paint(painter, m_doc.page(pageIndex), origin, pixelsPerMm);
}

void ReportPagePainter::paint(QPainter& painter, const ReportPage& page, const QPointF& origin,
                              double pixelsPerMm) {
    QPaintDevice* device = painter.device();
    // With no device, 96 DPI is assumed.
    const double dpi = device ? device->logicalDpiY() : 96.0;
    // A font of P points must come out P × 25.4 / 72 mm high at this scale.
    const double pointScale = 25.4 * pixelsPerMm / dpi;
    // For example, at 4 px/mm on a 96 DPI device, pointScale is 25.4 × 4 / 96 ≈ 1.058, so a 10 pt
    // font is set to about 10.58 pt and renders 14.1 px, which is 3.53 mm, high. pxPerPoint is 4 ×
    // 25.4 / 72 ≈ 1.41 px and is used for pen widths.
    const double pxPerPoint = pixelsPerMm * 25.4 / 72.0;
    auto map = [&](const QRectF& r) {
        return QRectF(origin.x() + r.left() * pixelsPerMm, origin.y() + r.top() * pixelsPerMm,
                      r.width() * pixelsPerMm, r.height() * pixelsPerMm);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QRgb currentPen = 0x01000000; // never a real colour: forces the first setPen
    for (const ReportDrawItem& item : page.items) {
        switch (item.kind) {
        case ReportDrawItem::Kind::Text: {
            if (item.pending != ReportDrawItem::Pending::None)
                break; // waits for the page count
            painter.setFont(scaledFont(item.font, pointScale));
            // The pen changes only when the colour differs. The other kinds set their own pens and
            // reset currentPen, so the next text always sets its colour again.
            if (item.color != currentPen) {
                painter.setPen(QColor::fromRgba(item.color));
                currentPen = item.color;
            }
            // TextDontClip lets glyphs run past the box, and TextSingleLine keeps newlines from
            // breaking the line.
            const int flags = static_cast<int>(item.alignment) | Qt::AlignTop | Qt::TextDontClip |
                              Qt::TextSingleLine;
            painter.drawText(map(item.rect), flags, item.text);
            break;
        }
        case ReportDrawItem::Kind::Line: {
            QPen pen(QColor::fromRgba(item.color));
            // Pen widths never go below half a pixel, so thin rules stay visible at small zooms.
            pen.setWidthF(std::max(0.5, item.penPoints * pxPerPoint));
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            currentPen = 0x01000000;
            const QRectF r = map(item.rect);
            // The line is drawn corner to corner, so a box of zero height gives a horizontal rule
            // and one of zero width a vertical rule.
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case ReportDrawItem::Kind::Rect: {
            const QRectF r = map(item.rect);
            // A fully transparent fill or border colour, or a zero pen width, skips that part of
            // the rectangle.
            if (qAlpha(item.fill) != 0)
                painter.fillRect(r, QColor::fromRgba(item.fill));
            if (item.penPoints > 0 && qAlpha(item.color) != 0) {
                QPen pen(QColor::fromRgba(item.color));
                pen.setWidthF(std::max(0.5, item.penPoints * pxPerPoint));
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
                currentPen = 0x01000000;
            }
            break;
        }
        case ReportDrawItem::Kind::Image:
            if (item.image >= 0)
                painter.drawImage(map(item.rect), m_doc.image(item.image));
            break;
        case ReportDrawItem::Kind::CheckBox: {
            const QRectF r = map(item.rect);
            QPen pen(Qt::black);
            pen.setWidthF(std::max(0.5, 0.75 * pxPerPoint));
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            if (item.checked) {
                // The cross is inset by a fifth of the box on each side, so a 10 px box gets a
                // cross spanning 6 px.
                const QRectF in = r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2,
                                             -r.height() * 0.2);
                painter.drawLine(in.topLeft(), in.bottomRight());
                painter.drawLine(in.bottomLeft(), in.topRight());
            }
            currentPen = 0x01000000;
            break;
        }
        }
    }
    painter.restore();
}

} // namespace karve

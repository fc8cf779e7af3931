#pragma once

#include <QPointF>
#include <vector>

class QPainter;
class QFont;

namespace karve {

class ReportDocument;
struct ReportPage;

// Draws a generated page into any QPainter (screen, PDF, printer) at a given
// scale. Keep one per device: it caches the scaled fonts.
class ReportPagePainter {
public:
    explicit ReportPagePainter(const ReportDocument& document);
    ~ReportPagePainter();

    // `origin` is where the page's top left corner goes, in device pixels;
    // `pixelsPerMm` the scale (zoom × device resolution).
    void paint(QPainter& painter, int pageIndex, const QPointF& origin, double pixelsPerMm);
    // A page already read from the document.
    void paint(QPainter& painter, const ReportPage& page, const QPointF& origin,
               double pixelsPerMm);

private:
    const QFont& scaledFont(int index, double pointScale);

    const ReportDocument& m_doc;
    std::vector<QFont> m_fonts;
    double m_fontScale = -1;
};

} // namespace karve

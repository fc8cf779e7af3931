/*
 * Measures text in millimetres through Qt font metrics bound to a 1×1 image set to 1200 dpi, so
 * each pixel result converts to millimetres by one fixed factor, whatever device the report is
 * later drawn on. Metrics are cached by the font's key, and each thread has its own reference
 * image and cache. wrap splits the text into paragraphs at line feeds, fills each line greedily
 * word by word, and cuts any word wider than the box into pieces.
 */
#include "ReportTextMetrics.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <memory>

namespace karve {

namespace {

constexpr double kDpi = 1200.0;
// Example: one pixel is 25.4 / 1200 ≈ 0.0212 mm, and 1200 dpi is set on the image as round(1200 /
// 0.0254) = 47244 dots per metre.
constexpr double kMmPerPixel = 25.4 / kDpi;

const QFontMetricsF& metrics(const ReportFontStyle& font) {
    thread_local QImage reference = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(qRound(kDpi / 0.0254));
        img.setDotsPerMeterY(qRound(kDpi / 0.0254));
        return img;
    }();
    thread_local QHash<QString, std::shared_ptr<QFontMetricsF>> cache;
    const QString key = font.key();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return **it;
    // The metrics keep a pointer to the thread's reference image, which lives as long as the
    // thread; the returned reference points into the shared object, so it stays valid when the
    // hash grows.
    auto m = std::make_shared<QFontMetricsF>(font.toFont(), &reference);
    cache.insert(key, m);
    return *m;
}

} // namespace

double ReportTextMetrics::widthMm(const ReportFontStyle& font, const QString& text) {
    return metrics(font).horizontalAdvance(text) * kMmPerPixel;
}

double ReportTextMetrics::lineHeightMm(const ReportFontStyle& font) {
    return metrics(font).lineSpacing() * kMmPerPixel;
}

double ReportTextMetrics::ascentMm(const ReportFontStyle& font) {
    return metrics(font).ascent() * kMmPerPixel;
}

QStringList ReportTextMetrics::wrap(const ReportFontStyle& font, const QString& text,
                                    double widthMm) {
    const QFontMetricsF& m = metrics(font);
    // The tiny margin lets text that exactly fills the width fit despite floating-point rounding.
    const double limit = widthMm / kMmPerPixel + 1e-6;
    QStringList lines;
    QString normalized = text;
    // Carriage returns are dropped, so CRLF text breaks like LF text.
    normalized.remove(QLatin1Char('\r'));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        // Skipping empty parts collapses runs of blanks; a paragraph with no words still yields
        // one empty line at the end of the loop.
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString line;
        for (QString word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (m.horizontalAdvance(candidate) <= limit) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            // A word wider than the box is cut where it reaches the edge.
            while (m.horizontalAdvance(word) > limit && word.size() > 1) {
                // n starts at 1, so each cut takes at least one character and the loop ends even
                // when a single character is wider than the box.
                int n = 1;
                while (n < word.size() && m.horizontalAdvance(word.left(n + 1)) <= limit)
                    ++n;
                lines << word.left(n);
                word = word.mid(n);
            }
            line = word;
        }
        // Each paragraph's last line is always added, even when it is empty.
        lines << line;
    }
    return lines;
}

} // namespace karve

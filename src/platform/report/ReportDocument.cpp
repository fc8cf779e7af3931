#include "ReportDocument.h"

namespace karve {

ReportPage& ReportDocument::appendPage(double widthMm, double heightMm) {
    m_pages.emplace_back();
    ReportPage& p = m_pages.back();
    p.widthMm = widthMm;
    p.heightMm = heightMm;
    return p;
}

int ReportDocument::fontIndex(const ReportFontStyle& font) {
    const QString key = QStringLiteral("%1|%2|%3%4%5")
                            .arg(font.family)
                            .arg(font.pointSize)
                            .arg(font.bold)
                            .arg(font.italic)
                            .arg(font.underline);
    auto it = m_fontKeys.constFind(key);
    if (it != m_fontKeys.constEnd())
        return *it;
    m_fonts.push_back(font);
    const int index = static_cast<int>(m_fonts.size()) - 1;
    m_fontKeys.insert(key, index);
    return index;
}

int ReportDocument::addImage(const QImage& image) {
    // The same picture printed on every page is stored once.
    for (size_t i = 0; i < m_images.size(); ++i) {
        if (m_images[i].cacheKey() == image.cacheKey())
            return static_cast<int>(i);
    }
    m_images.push_back(image);
    return static_cast<int>(m_images.size()) - 1;
}

} // namespace karve

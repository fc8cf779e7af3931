#pragma once

#include "ReportFontStyle.h"
#include "ReportPage.h"

#include <QHash>
#include <QImage>
#include <vector>

namespace karve {

// The generated report: pages of draw items plus the fonts and pictures they
// refer to by index. Devices (text, PDF, printer, viewer) only read it.
class ReportDocument {
public:
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    const ReportPage& page(int index) const { return m_pages.at(static_cast<size_t>(index)); }
    ReportPage& page(int index) { return m_pages.at(static_cast<size_t>(index)); }
    ReportPage& appendPage(double widthMm, double heightMm);

    int fontIndex(const ReportFontStyle& font);
    const ReportFontStyle& font(int index) const { return m_fonts.at(static_cast<size_t>(index)); }
    int fontCount() const { return static_cast<int>(m_fonts.size()); }

    int addImage(const QImage& image);
    const QImage& image(int index) const { return m_images.at(static_cast<size_t>(index)); }

    // True once every page is generated and page counts are filled in.
    bool isComplete() const { return m_complete; }
    void setComplete(bool complete) { m_complete = complete; }

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

private:
    std::vector<ReportPage> m_pages;
    std::vector<ReportFontStyle> m_fonts;
    QHash<QString, int> m_fontKeys;
    std::vector<QImage> m_images;
    QString m_title;
    bool m_complete = false;
};

} // namespace karve

#pragma once

#include "ReportComponent.h"
#include "ReportFontStyle.h"

#include <QColor>

namespace karve {

// Base of the components that print text: font, colour, alignment, sizing.
class ReportText : public ReportComponent {
public:
    using ReportComponent::ReportComponent;

    const ReportFontStyle& font() const { return m_font; }
    void setFont(const ReportFontStyle& font) { m_font = font; }
    void setFont(double pointSize, bool bold = false, bool italic = false);

    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }

    // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }

    // The box takes the width of its text; a right-aligned text keeps its right edge.
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize) { m_autoSize = autoSize; }

    // Multi-line: the text wraps at the box's width and the box (and its band) grows.
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wordWrap) { m_wordWrap = wordWrap; }

    // A text wider than its box is printed smaller to fit (figures always are).
    bool shrinkToFit() const { return m_shrinkToFit; }
    void setShrinkToFit(bool shrink) { m_shrinkToFit = shrink; }

    bool stretches() const override { return m_wordWrap; }

private:
    ReportFontStyle m_font;
    QColor m_color = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_autoSize = false;
    bool m_wordWrap = false;
    bool m_shrinkToFit = false;
};

} // namespace karve

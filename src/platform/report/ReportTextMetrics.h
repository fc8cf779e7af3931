#pragma once

#include "ReportFontStyle.h"

#include <QStringList>

namespace karve {

// Text measured in millimetres on a fine reference resolution, so that
// layout does not depend on the screen or printer the report ends on.
class ReportTextMetrics {
public:
    static double widthMm(const ReportFontStyle& font, const QString& text);
    static double lineHeightMm(const ReportFontStyle& font);
    static double ascentMm(const ReportFontStyle& font);
    // Breaks at blanks (and inside words longer than the width); keeps explicit line breaks.
    static QStringList wrap(const ReportFontStyle& font, const QString& text, double widthMm);
};

} // namespace karve

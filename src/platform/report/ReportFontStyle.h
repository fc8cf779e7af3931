#pragma once

#include <QFont>
#include <QString>

namespace karve {

// A font as a layout names it; sizes are in points.
struct ReportFontStyle {
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const ReportFontStyle&) const = default;

    // One text per distinct font, for tables keyed by font.
    QString key() const {
        return QStringLiteral("%1|%2|%3%4%5")
            .arg(family)
            .arg(pointSize)
            .arg(bold)
            .arg(italic)
            .arg(underline);
    }

    QFont toFont() const {
        QFont f(family);
        f.setPointSizeF(pointSize);
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        return f;
    }
};

} // namespace karve

#include "SqlText.h"

namespace karve::ui {

const QString SqlText::whereMarker = QStringLiteral("/* Clausula WHERE */");
const QString SqlText::orderByMarker = QStringLiteral("/* Clausula ORDER BY */");

QString SqlText::quoteLiteral(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QString SqlText::quoteIdentifier(const QString& name) {
    QString v = name;
    v.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

int SqlText::lastLineContaining(const QStringList& lines, const QString& text) {
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i)
        if (lines.at(i).contains(text))
            return i;
    return -1;
}

void SqlText::setOrderBy(QStringList& lines, const QString& field) {
    const int at = lastLineContaining(lines, orderByMarker);
    if (at >= 0) {
        while (lines.size() > at)
            lines.removeLast();
    } else {
        lines.append(whereMarker);
    }
    lines.append(orderByMarker);
    lines.append(QStringLiteral("ORDER BY ") + quoteIdentifier(field));
}

} // namespace karve::ui

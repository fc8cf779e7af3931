/*
 * Rewrites a query kept as a list of lines: the last ORDER BY marker line and everything after it
 * are dropped, then the marker and an ORDER BY on the quoted field are appended.
 */
#include "SqlText.h"

#include "SqlQuote.h"
namespace karve::ui {

const QString SqlText::whereMarker = QStringLiteral("/* Clausula WHERE */");
const QString SqlText::orderByMarker = QStringLiteral("/* Clausula ORDER BY */");

int SqlText::lastLineContaining(const QStringList& lines, const QString& text) {
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i)
        if (lines.at(i).contains(text))
            return i;
    return -1;
}

void SqlText::setOrderBy(QStringList& lines, const QString& field) {
    const int at = lastLineContaining(lines, orderByMarker);
    if (at >= 0) {
        // Truncating at the marker also drops any earlier ORDER BY text, so repeated calls never
        // stack orderings.
        while (lines.size() > at)
            lines.removeLast();
    } else {
        lines.append(whereMarker);
    }
    lines.append(orderByMarker);
    lines.append(QStringLiteral("ORDER BY ") + SqlQuote::identifier(field));
}

} // namespace karve::ui

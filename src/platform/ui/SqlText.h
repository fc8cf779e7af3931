#pragma once

#include <QString>
#include <QStringList>

namespace karve::ui {

// Editing of query texts by windows: the marker lines behind
// which a window may put its own filter and ordering.
class SqlText {
public:
    static const QString whereMarker;   // "/* Clausula WHERE */"
    static const QString orderByMarker; // "/* Clausula ORDER BY */"

    // Index of the last line containing the text, -1 when none.
    static int lastLineContaining(const QStringList& lines, const QString& text);
    // Replaces the ordering behind the last ORDER BY marker by an ascending
    // ORDER BY on the field; without the marker, both marker lines are added.
    static void setOrderBy(QStringList& lines, const QString& field);
};

} // namespace karve::ui

#pragma once

#include <QString>
#include <QVariant>

namespace karve::reports {

// Values of the statement as the command line writes them: JSON values and
// CSV cells, numbers with 15 significant digits so sums print as the
// server's values rather than as binary noise.
class StatementText {
public:
    static QString jsonString(const QString& text);
    // null for an empty value and for an infinite or undefined number.
    static QString jsonValue(const QVariant& value);
    // Quoted when it holds a comma, a quote or a line break.
    static QString csvCell(const QVariant& value);
};

} // namespace karve::reports

#pragma once

#include <QString>
#include <QVariant>

namespace karve::reports {

// Values of the statement as the command line writes them: JSON values and
// CSV cells, numbers as the server prints them: the shortest decimal of at
// most 15 significant digits, so sums print as the server's values rather
// than as binary noise, and never "-0".
class StatementText {
public:
    static QString jsonString(const QString& text);
    // null for an empty value and for an infinite or undefined number.
    static QString jsonValue(const QVariant& value);
    // Quoted when it holds a comma, a quote or a line break; numbers as in
    // the JSON.
    static QString csvCell(const QVariant& value);
    // A number as the server holds it: the double nearest its decimal of 15
    // significant digits (+0 for -0), for outputs that keep numbers as numbers.
    static double serverValue(double value);
};

} // namespace karve::reports

#pragma once

#include <QString>
#include <QVariant>

namespace karve {

// One cell of a comma-separated file: empty for null, a number as the server
// prints it (see number), any other value as text,
// quoted when it holds a comma, a quote or a line break, and kept from being
// read as a formula by a spreadsheet.
class CsvCell {
public:
    static QString of(const QVariant& value);
    // A double as the server prints it: at most 15 significant digits, so the
    // last binary digits of a sum never show, and never "-0".
    static QString number(double value);
};

} // namespace karve

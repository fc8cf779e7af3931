#pragma once

#include <QString>
#include <QVariant>

namespace karve {

// One cell of a comma-separated file: empty for null, a double in the
// shortest text that reads back as the same number, any other value as text,
// quoted when it holds a comma, a quote or a line break, and kept from being
// read as a formula by a spreadsheet.
class CsvCell {
public:
    static QString of(const QVariant& value);
};

} // namespace karve

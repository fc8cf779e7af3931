#pragma once

#include <QString>

namespace karve::xlsx {

// One cell of a worksheet as it was last written.
struct XlsCell {
    enum class Kind { Empty, Text, Number, Integer, DateTime };

    Kind kind = Kind::Empty;
    QString text;
    double number = 0;  // Number and DateTime (a host date-time double)
    qint64 integer = 0; // Integer

    bool operator==(const XlsCell&) const = default;
};

} // namespace karve::xlsx

#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace karve {

// Fixed-point money value with four decimals, as the host's variants carry it.
struct Currency {
    qint64 scaled = 0; // value × 10000
    static Currency fromDouble(double v);
    double toDouble() const { return static_cast<double>(scaled) / 10000.0; }
    bool operator==(const Currency&) const = default;
};

} // namespace karve

Q_DECLARE_METATYPE(karve::Currency)

#pragma once

#include <QList>
#include <QString>
#include <algorithm>

namespace karve::bench {

// The least, middle and greatest of several measurements.
struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;

    static Spread of(QList<double> values) {
        std::sort(values.begin(), values.end());
        const auto n = values.size();
        if (n == 0)
            return {};
        const double middle = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
        return {values.first(), middle, values.last()};
    }

    // "min A median B max C"
    QString text(int decimals) const {
        return QStringLiteral("min %1 median %2 max %3")
            .arg(min, 0, 'f', decimals)
            .arg(median, 0, 'f', decimals)
            .arg(max, 0, 'f', decimals);
    }
};

} // namespace karve::bench

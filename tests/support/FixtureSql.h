#pragma once

#include <QString>

namespace karve::test {

// Fixture statements write dates as "{2024-01-10}"; the stand-in stores the
// host's date-time value, so the braces become that number.
class FixtureSql {
public:
    static double day(const QString& iso);
    // "{yyyy-mm-dd}" becomes the date's value; an arithmetic suffix such as
    // "+0.75" right after it then adds a time of day.
    static QString withDates(QString sql);
};

} // namespace karve::test

#pragma once

#include <QList>

namespace karve::reports {

// Everything one income statement run depends on. Codes of 0 mean "any".
struct IncomeStatementParameters {
    double company = 0;
    double branch = 0;
    double from = 0;     // host date-time value
    double to = 0;       // host date-time value
    double baseDate = 0; // host date-time value
    char dateRule = 'V'; // B payment, E issue, V due, C creation
    double account = 0;
    QList<qint64> warehouses;
    QList<qint64> categories; // empty: every purchase category counts
    char groupType = 'P';     // P, M or T
    double family = 0;
    double group = 0;
    QList<qint64> excludedAccounts;
    QList<qint64> excludedGroups;
    bool bankMovements = false;
    bool costObjects = false;
};

} // namespace karve::reports

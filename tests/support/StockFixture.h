#pragma once

#include <QList>
#include <QString>

namespace karve::test {

class TestDatabase;

// Company 1 with warehouse 10 and one product group in stock before January
// 2024, so an income statement of that month has a line.
class StockFixture {
public:
    struct Group {
        int family = 3;
        QString familyName = QStringLiteral("Bebidas");
        int code = 30;
        QString name = QStringLiteral("Sucos");
        // Each value is one stock movement of the group's material.
        QList<double> stockValues = {500};
    };
    static void create(const TestDatabase& db, const Group& group);
    static void create(const TestDatabase& db) { create(db, Group()); }
};

} // namespace karve::test

#pragma once

#include <QStringList>

namespace karve::test {

class TestDatabase;

// The rows every income statement fixture starts from: one family with two
// product groups of one material each, warehouse 10 of company 1 stocking
// both, a supplier, a purchase category, a sales category, a title kind, a
// write-off type and the company's financial parameters.
class StatementFixture {
public:
    static const QStringList& baseRows();
    static void loadBase(const TestDatabase& db);
};

} // namespace karve::test

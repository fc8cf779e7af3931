#pragma once

namespace karve::test {

class TestDatabase;

// Company 1 with warehouse 10, two product groups and movements spread over
// the first half of 2024 and February 2023: stock, purchases, sales (one on
// the leap day, a return in March), client receipts and expenses paid on
// account 300 each month and on account 301 (Energia) in February 2024 only.
class PeriodFixture {
public:
    static void load(const TestDatabase& db);
};

} // namespace karve::test

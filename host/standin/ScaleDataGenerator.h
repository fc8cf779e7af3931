#pragma once

#include <sqlite3.h>

namespace karve::standin {

// Fills an empty stand-in database with synthetic data whose size grows
// linearly with n, for benchmarks. At n = 10: 1,000,000 billing lines, 50,000
// stock records with 200,000 stock movements, 100,000 receipts and payments.
// Company 1 holds everything; the twelve months up to asOf are covered.
class ScaleDataGenerator {
public:
    static void generate(sqlite3* db, int n, double asOf);
};

} // namespace karve::standin

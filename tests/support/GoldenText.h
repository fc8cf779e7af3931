#pragma once

#include <QString>

namespace karve::test {

// A text dump compared with a file of the test's golden/ folder (the
// KARVE_TEST_DATA folder). With KARVE_UPDATE_GOLDEN=1 the file is rewritten
// first, after a deliberate change (read the diff before committing it).
class GoldenText {
public:
    // Empty when the dump equals golden/<name>.txt; otherwise the first
    // differing line, got and wanted.
    static QString mismatch(const QString& dump, const QString& name);
};

} // namespace karve::test

#pragma once

#include <QString>

namespace karve {

class ReportDocument;

// Writes every page's draw items with their positions (mm, 3 decimals) as
// plain text: a stable, readable dump for comparing reports in tests.
class ReportTextDevice {
public:
    static QString toText(const ReportDocument& document);
    // Throws karve::Exception when the file cannot be written.
    static void writeFile(const ReportDocument& document, const QString& fileName);
};

} // namespace karve

#pragma once

#include <QByteArray>
#include <QString>

namespace karve {

class ReportDocument;

// Writes a generated report to a PDF file: vector text with embedded font
// subsets, one PDF page per report page at the report's paper size.
class ReportPdfDevice {
public:
    // Throws karve::Exception when the file cannot be written.
    static void write(const ReportDocument& document, const QString& fileName);
    // The PDF file's bytes.
    static QByteArray bytes(const ReportDocument& document);
};

} // namespace karve

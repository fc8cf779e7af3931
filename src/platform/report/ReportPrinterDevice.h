#pragma once

#include <functional>

class QPrinter;

namespace karve {

class ReportDocument;

// Prints a generated report on a printer set up by the caller (usually
// through a print dialog): its page range and copies are honoured.
class ReportPrinterDevice {
public:
    // Called before each page with the count printed so far and the total;
    // returning false cancels (the printer job is aborted).
    using Progress = std::function<bool(int done, int total)>;

    // Returns false when cancelled. Throws karve::Exception when the printer
    // cannot be opened.
    static bool print(const ReportDocument& document, QPrinter& printer,
                      const Progress& progress = {});
};

} // namespace karve

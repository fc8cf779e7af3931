#pragma once

#include <functional>

class QWidget;

namespace karve {
class Report;
}

namespace karve::printing {

// Sends a report to its device the way the report windows do. To the
// printer: the report is generated, the print dialog (unless the report turns
// it off) offers printer, page range and copies, and a cancel dialog runs
// while the pages go out. To a PDF file: the pages are written to the
// report's output file. Tests replace the whole road.
class ReportPrintJob {
public:
    using Handler = std::function<void(karve::Report& report)>;

    // Returns when printed or cancelled; generation and printer failures leave here.
    static void print(karve::Report& report, QWidget* parent = nullptr);
    // Null restores the real printing; returns the previous handler.
    static Handler setHandler(Handler handler);
};

} // namespace karve::printing

#pragma once

#include <QWidget>

class QPrintDialog;
class QPrinter;

namespace karve {

class Report;
class ReportDocument;

// The way a report reaches a printer from a window: the print dialog (page
// range; printing to a PDF file when the report allows it, under the report's
// default file name) and then the pages with a cancel dialog.
class ReportPrintDialog {
public:
    // Prepares a print dialog for the report's pages.
    static void setUp(QPrintDialog& dialog, const Report* report, int pageCount);
    // Asks (unless the report turns the dialog off) and prints. Returns false
    // when the user cancels either dialog. Printer failures leave as exceptions.
    static bool print(const ReportDocument& document, const Report* report, QWidget* parent);
};

} // namespace karve

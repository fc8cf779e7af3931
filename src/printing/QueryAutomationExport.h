#pragma once

namespace karve::db {
class Query;
}
namespace karve::office {
class SpreadsheetApplication;
}

namespace karve::printing {

// Fills a worksheet of a spreadsheet program driven by automation with a
// query's rows: from the first record on, row 1 holds the display names and
// each record a row below; a value that reads as a number (in the module's
// number format) goes in as a number, one that reads as a date as a date, any
// other as text. Columns widen to their longest name (+3) and value (+10).
// The caller saves and quits.
class QueryAutomationExport {
public:
    // columnCount 0 exports every field; a larger count than the query has
    // fails at the first record. Returns the workbook number written to.
    static int write(karve::db::Query& query, karve::office::SpreadsheetApplication& app,
                     int columnCount);
};

} // namespace karve::printing

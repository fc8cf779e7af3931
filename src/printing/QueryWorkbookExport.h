#pragma once

#include <QString>

namespace karve::db {
class Query;
}
namespace karve::xlsx {
class XlsWorkbook;
}

namespace karve::printing {

// Writes a query's rows into the report windows' spreadsheet component: the
// first worksheet, cleared and named "Relatório", gets a header row of the
// fields' display names and one row per record, each value typed by its
// field (floats as numbers, integers as integers, dates as dates, the rest as
// the display text). Every run also appends one empty worksheet, as the
// component has always done. Saving is left to the caller.
class QueryWorkbookExport {
public:
    static void write(karve::db::Query& query, karve::xlsx::XlsWorkbook& book,
                      const QString& fileName);
};

} // namespace karve::printing

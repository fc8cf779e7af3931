#pragma once

#include <QString>

namespace karve::db {
class Field;
class Query;
} // namespace karve::db
namespace karve::xlsx {
class XlsWorkbook;
struct XlsCell;
} // namespace karve::xlsx

namespace karve::printing {

// Writes a query's rows into the report windows' spreadsheet component: the
// first worksheet, cleared and named "Relatório", gets a header row of the
// fields' display names and one row per record, each value typed by its
// field (floats as numbers, integers as integers, dates as dates, the rest as
// the display text). A column whose type the database does not declare (an
// expression) is typed value by value: numbers as numbers, text as the
// display text, a null as no cell. Every run also appends one empty
// worksheet, as the component has always done.
class QueryWorkbookExport {
public:
    // Keeps the rows in the component; saving is left to the caller.
    static void write(karve::db::Query& query, karve::xlsx::XlsWorkbook& book,
                      const QString& fileName);
    // The same workbook saved to fileName with the rows streamed from a
    // one-way reading of the query's statement into the file, so memory does
    // not grow with the row count; the component keeps the header row only.
    // A query holding local changes is read as it stands instead.
    static void save(karve::db::Query& query, karve::xlsx::XlsWorkbook& book,
                     const QString& fileName);

    // The cell a field's current value becomes.
    static karve::xlsx::XlsCell cellOf(const karve::db::Field& field);
};

} // namespace karve::printing

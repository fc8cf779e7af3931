/*
 * Copies a query's records, cell by cell, into the first workbook of a spreadsheet program driven
 * by automation. A header of display names comes first, and each value is then typed as a number,
 * a date or text.
 */
#include "QueryAutomationExport.h"

#include "Exception.h"
#include "Field.h"
#include "FormatSettings.h"
#include "Query.h"
#include "SpreadsheetApplication.h"

namespace karve::printing {

int QueryAutomationExport::write(karve::db::Query& query,
                                 karve::office::SpreadsheetApplication& app, int columnCount) {
    // A program that already holds workbooks writes into its first one.
    if (app.workbookCount() == 0)
        app.addWorkbook(karve::office::SpreadsheetApplication::kSingleWorksheet);
    // Sheet rows and columns count from 0, while j and i count from 1, so record j lands in sheet
    // row j, below the header in row 0.
    karve::xlsx::XlsSheet& sheet = app.workbook(1).sheet(0);
    const int columns = columnCount == 0 ? query.fieldCount() : columnCount;
    query.first();
    int j = 1;
    while (!query.eof()) {
        for (int i = 1; i <= columns; ++i) {
            if (i > query.fieldCount())
                throw Exception(
                    QStringLiteral("A consulta não tem o campo de índice %1.").arg(i - 1));
            const karve::db::Field* f = query.field(i - 1);
            const int column = i - 1; // the sheet counts from 0, automation from 1
            if (j == 1) {
                const QString name = f->displayLabel();
                // Widths only ever grow: a header longer than the column's width sets the width to
                // its length plus 3.
                if (sheet.columnWidth(column) < name.size())
                    sheet.setColumnWidth(column, name.size() + 3);
                sheet.setText(0, column, name);
            }
            const QString s = f->asString();
            // A null value never widens a column, however long its text.
            if (!f->isNull() && sheet.columnWidth(column) < s.size())
                sheet.setColumnWidth(column, s.size() + 10);
            double number = 0;
            // The number test runs first, so a text that reads both ways goes in as a number. A
            // date field keeps its own date-time value rather than the parsed text.
            if (FormatSettings::tryStrToFloat(s, &number))
                sheet.setNumber(j, column, f->isDate() ? f->asDateTime() : f->asFloat());
            else if (FormatSettings::tryStrToDate(s, &number))
                sheet.setDateTime(j, column, f->isDate() ? f->asDateTime() : number);
            else
                sheet.setText(j, column, s);
        }
        ++j;
        query.next();
    }
    // The workbook written to is always the first one.
    return 1;
}

} // namespace karve::printing

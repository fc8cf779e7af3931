#include "QueryWorkbookExport.h"

#include "Field.h"
#include "Query.h"
#include "XlsWorkbook.h"

namespace karve::printing {

void QueryWorkbookExport::write(karve::db::Query& query, karve::xlsx::XlsWorkbook& book,
                                const QString& fileName) {
    karve::xlsx::XlsSheet& sheet = book.sheet(0);
    sheet.clear();
    book.setFileName(fileName);
    book.addSheet();
    sheet.setName(QStringLiteral("Relatório"));
    query.first();
    const int fields = query.fieldCount();
    for (int c = 0; c < fields; ++c)
        sheet.setText(0, c, query.field(c)->displayLabel());
    int row = 0;
    while (!query.eof()) {
        ++row;
        for (int c = 0; c < fields; ++c) {
            const karve::db::Field* f = query.field(c);
            switch (f->dataType()) {
            case karve::db::FieldType::Float:
                sheet.setNumber(row, c, f->asFloat());
                break;
            case karve::db::FieldType::Integer:
                sheet.setInteger(row, c, f->asInteger());
                break;
            case karve::db::FieldType::Date:
            case karve::db::FieldType::DateTime:
                sheet.setDateTime(row, c, f->asDateTime());
                break;
            default:
                sheet.setText(row, c, f->displayText());
                break;
            }
        }
        query.next();
    }
}

} // namespace karve::printing

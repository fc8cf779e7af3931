/*
 * Puts a query's rows into a workbook, either held in memory (write) or streamed into a file
 * (save). Both begin with startSheet, which clears and names the first sheet, appends an empty
 * sheet and writes the header row of display labels. Each record becomes cells through cellOf.
 * When the query neither holds local values nor is one-way already, save reads a second, one-way
 * cursor over the same statement and hands rows to the workbook's save callback one at a time.
 */
#include "QueryWorkbookExport.h"

#include "Field.h"
#include "Query.h"
#include "XlsWorkbook.h"

#include <memory>

namespace karve::printing {

namespace {

using karve::xlsx::XlsCell;

// Clears and names the first sheet, appends the empty sheet and writes the
// header row; the records go below it.
karve::xlsx::XlsSheet& startSheet(karve::db::Query& query, karve::xlsx::XlsWorkbook& book,
                                  const QString& fileName) {
    // The header goes into sheet 0, whatever addSheet appends afterwards.
    karve::xlsx::XlsSheet& sheet = book.sheet(0);
    sheet.clear();
    book.setFileName(fileName);
    book.addSheet();
    sheet.setName(QStringLiteral("Relatório"));
    for (int c = 0; c < query.fieldCount(); ++c)
        sheet.setText(0, c, query.field(c)->displayLabel());
    return sheet;
}

void readRow(const karve::db::Query& query, std::vector<XlsCell>& cells) {
    const int fields = query.fieldCount();
    // Resizing to the field count lets one vector be reused for every row without stale cells left
    // past the end.
    cells.resize(static_cast<size_t>(fields));
    for (int c = 0; c < fields; ++c)
        cells[static_cast<size_t>(c)] = QueryWorkbookExport::cellOf(*query.field(c));
}

// A second, one-way cursor on the statement of an open query, showing its
// fields as the query does.
std::unique_ptr<karve::db::Query> oneWayCopy(const karve::db::Query& query) {
    // The copy is given the same database, statement and parameter values, so it reads the same
    // rows the original would.
    auto copy = std::make_unique<karve::db::Query>();
    copy->setDatabaseName(query.databaseName());
    copy->setSql(query.sql());
    // Parameters are copied by index after setSql, so this relies on the copy's statement
    // declaring the same parameters as the original.
    for (int i = 0; i < copy->paramCount(); ++i)
        copy->param(i) = query.param(i);
    // One-way reading means rows already read need not be kept.
    copy->setUniDirectional(true);
    copy->open();
    // Only the columns that both cursors have are relabelled and reformatted, so a differing field
    // count does not index past either of them.
    for (int c = 0; c < copy->fieldCount() && c < query.fieldCount(); ++c) {
        copy->field(c)->setDisplayLabel(query.field(c)->displayLabel());
        copy->field(c)->setDisplayFormat(query.field(c)->displayFormat());
    }
    return copy;
}

} // namespace

XlsCell QueryWorkbookExport::cellOf(const karve::db::Field& f) {
    // Without a declared type, the value's runtime type decides. An invalid or null value gives an
    // empty cell, which write skips.
    if (!f.typeDeclared()) {
        const QVariant v = f.value();
        if (!v.isValid() || v.isNull())
            return {};
        switch (v.typeId()) {
        case QMetaType::Double:
            return {XlsCell::Kind::Number, {}, v.toDouble(), 0};
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            // Every integer kind is read through toLongLong into the integer slot.
            return {XlsCell::Kind::Integer, {}, 0, v.toLongLong()};
        default:
            return {XlsCell::Kind::Text, f.displayText(), 0, 0};
        }
    }
    // With a declared type, floats, integers and both date kinds keep their raw values; every
    // other type goes in as its display text.
    switch (f.dataType()) {
    case karve::db::FieldType::Float:
        return {XlsCell::Kind::Number, {}, f.asFloat(), 0};
    case karve::db::FieldType::Integer:
        return {XlsCell::Kind::Integer, {}, 0, f.asInteger()};
    case karve::db::FieldType::Date:
    case karve::db::FieldType::DateTime:
        return {XlsCell::Kind::DateTime, {}, f.asDateTime(), 0};
    default:
        return {XlsCell::Kind::Text, f.displayText(), 0, 0};
    }
}

void QueryWorkbookExport::write(karve::db::Query& query, karve::xlsx::XlsWorkbook& book,
                                const QString& fileName) {
    karve::xlsx::XlsSheet& sheet = startSheet(query, book, fileName);
    query.first();
    std::vector<XlsCell> cells;
    // Data rows start at 1, below the header; query.next() runs in the loop's increment, after the
    // row's cells are written.
    for (int row = 1; !query.eof(); ++row, query.next()) {
        readRow(query, cells);
        for (size_t c = 0; c < cells.size(); ++c)
            if (cells[c].kind != XlsCell::Kind::Empty)
                sheet.setCell(row, static_cast<int>(c), cells[c]);
    }
}

void QueryWorkbookExport::save(karve::db::Query& query, karve::xlsx::XlsWorkbook& book,
                               const QString& fileName) {
    query.first(); // a closed query fails here, as when its rows are read directly
    startSheet(query, book, fileName);
    std::unique_ptr<karve::db::Query> copy;
    karve::db::Query* source = &query;
    // A query that holds local values, or is already one-way, is read directly; only a two-way
    // query without local values gets the one-way copy.
    if (!query.hasLocalValues() && !query.uniDirectional()) {
        copy = oneWayCopy(query);
        source = copy.get();
    }
    // The callback reads the current record, moves the source on and returns true; once the source
    // reaches its end it returns false, and the save stops.
    book.save(fileName, 0, [source](std::vector<XlsCell>& cells) {
        if (source->eof())
            return false;
        readRow(*source, cells);
        source->next();
        return true;
    });
}

} // namespace karve::printing

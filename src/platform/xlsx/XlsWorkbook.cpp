/*
 * Saves the in-memory sheets through an XlsFileWriter one sheet at a time: column widths first,
 * then every kept row, then, for one chosen sheet, any rows pulled from a feed. The writer's
 * commit runs only after every sheet is written, so an exception from any sheet or from the feed
 * leaves before commit.
 */
#include "XlsWorkbook.h"

#include "XlsFileWriter.h"

namespace karve::xlsx {

namespace {

void writeSheet(XlsFileWriter& out, const XlsSheet& sheet) {
    out.addSheet(sheet.name());
    for (const auto& [column, width] : sheet.columnWidths())
        out.setColumnWidth(column, width);
    for (int r = 0; r < sheet.rowCount(); ++r) {
        const auto& cells = sheet.row(r);
        for (size_t c = 0; c < cells.size(); ++c)
            out.write(r, static_cast<int>(c), cells[c]);
    }
}

} // namespace

XlsWorkbook::XlsWorkbook() {
    m_sheets.emplace_back(defaultSheetName(1));
}

XlsSheet& XlsWorkbook::sheet(int index) {
    return m_sheets.at(static_cast<size_t>(index));
}

const XlsSheet& XlsWorkbook::sheet(int index) const {
    return m_sheets.at(static_cast<size_t>(index));
}

QString XlsWorkbook::defaultSheetName(int number) {
    return QStringLiteral("Planilha%1").arg(number);
}

XlsSheet& XlsWorkbook::addSheet() {
    // Starts at the sheet count plus one and climbs past names in use, compared without regard to
    // case: with "Planilha1" and "planilha3", it tries "Planilha3", finds it taken and returns
    // "Planilha4".
    for (int n = sheetCount() + 1;; ++n) {
        const QString name = defaultSheetName(n);
        bool taken = false;
        for (const XlsSheet& s : m_sheets)
            taken = taken || s.name().compare(name, Qt::CaseInsensitive) == 0;
        if (!taken)
            return m_sheets.emplace_back(name);
    }
}

void XlsWorkbook::save(const QString& path) const {
    save(path, -1, {});
}

void XlsWorkbook::save(const QString& path, int sheet, const RowFeed& moreRows) const {
    XlsFileWriter out(path);
    for (int i = 0; i < sheetCount(); ++i) {
        const XlsSheet& s = m_sheets[static_cast<size_t>(i)];
        writeSheet(out, s);
        if (i != sheet || !moreRows)
            continue;
        std::vector<XlsCell> cells;
        // Fed rows start at the sheet's row count, right below the kept rows, and the same vector
        // is handed to every call.
        for (int row = s.rowCount(); moreRows(cells); ++row)
            for (size_t c = 0; c < cells.size(); ++c)
                out.write(row, static_cast<int>(c), cells[c]);
    }
    out.commit();
}

} // namespace karve::xlsx

/*
 * Keeps styled text and number cells per sheet in ordered maps and writes them all at once in
 * save(). The setters and fitColumns only change the sheets in memory. save() opens a library
 * workbook on a WorkbookFile's partial name and makes one format per distinct style. It writes
 * widths, panes and cells, then closes the workbook and commits the file.
 */
#include "XlsStyledBook.h"

#include "Exception.h"
#include "WorkbookFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

namespace karve::xlsx {

namespace {

// The characters a number takes once formatted: digits, separators, sign.
double numberWidth(double value, const QString& format) {
    // The decimals are the characters after the first '.' in the format: "#,##0.00" gives 2, and a
    // format with no point gives 0.
    const int decimals =
        format.contains(QLatin1Char('.'))
            ? static_cast<int>(format.size() - format.indexOf(QLatin1Char('.')) - 1)
            : 0;
    const QString digits = QString::number(std::fabs(value), 'f', qBound(0, decimals, 6));
    const int whole = static_cast<int>(
        digits.indexOf(QLatin1Char('.')) < 0 ? digits.size() : digits.indexOf(QLatin1Char('.')));
    // The "#,##0.00" format turns 1234567.5 into "1234567.50", which is 10 characters; its 7 whole
    // digits add 2 separators and one more is added for a sign, making 13.
    return digits.size() + (whole - 1) / 3 + 1;
}

} // namespace

int XlsStyledBook::addSheet(const QString& name) {
    m_sheets.push_back(Sheet{name, {}, {}, 0, 0});
    return static_cast<int>(m_sheets.size()) - 1;
}

void XlsStyledBook::setText(int sheet, int row, int column, const QString& text,
                            const XlsStyle& style) {
    m_sheets.at(static_cast<size_t>(sheet)).cells[{row, column}] = Cell{false, text, 0, style};
}

void XlsStyledBook::setNumber(int sheet, int row, int column, double value, const XlsStyle& style) {
    // A non-finite number is dropped, leaving any earlier cell at that place as it was.
    if (!std::isfinite(value))
        return;
    m_sheets.at(static_cast<size_t>(sheet)).cells[{row, column}] =
        Cell{true, QString(), value, style};
}

void XlsStyledBook::setColumnWidth(int sheet, int column, double width) {
    m_sheets.at(static_cast<size_t>(sheet)).widths[column] = width;
}

void XlsStyledBook::freezePanes(int sheet, int row, int column) {
    Sheet& s = m_sheets.at(static_cast<size_t>(sheet));
    s.frozenRow = row;
    s.frozenColumn = column;
}

// Only cells from fromRow down count. Each column takes its widest cell, clamped to the minimum
// and maximum. Columns with no such cell keep their earlier width.
void XlsStyledBook::fitColumns(int sheet, int fromRow, double minimum, double maximum) {
    Sheet& s = m_sheets.at(static_cast<size_t>(sheet));
    std::map<int, double> widths;
    for (const auto& [at, cell] : s.cells) {
        if (at.first < fromRow)
            continue;
        const double chars = cell.isNumber ? numberWidth(cell.number, cell.style.numberFormat)
                                           : cell.text.size() + 2.0 * cell.style.indent;
        // Bold text is a little wider; two characters of padding.
        const double width = chars * (cell.style.bold ? 1.1 : 1.0) + 2;
        // operator[] inserts 0 first, so the first cell sets the width. For example, bold text of
        // 10 characters gives 10 * 1.1 + 2 = 13.
        widths[at.second] = std::max(widths[at.second], width);
    }
    for (const auto& [column, width] : widths)
        s.widths[column] = qBound(minimum, width, maximum);
}

void XlsStyledBook::save(const QString& path) const {
    // Constructed before Cleanup, so Cleanup is destroyed first and the workbook is closed while
    // the partial file still exists.
    WorkbookFile file(path);
    // Closed before the partial file goes.
    struct Cleanup {
        lxw_workbook* book = nullptr;
        ~Cleanup() {
            if (book)
                workbook_close(book);
        }
    } cleanup;

    cleanup.book = workbook_new(QFile::encodeName(file.partialPath()).constData());
    if (!cleanup.book)
        WorkbookFile::fail(path, QStringLiteral("a biblioteca de planilhas não criou o arquivo"));
    std::map<XlsStyle, lxw_format*> formats;
    // A plain style gets no format. Each other style gets one library format, made on first use
    // and reused from the map.
    auto formatOf = [&](const XlsStyle& style) -> lxw_format* {
        if (!style.bold && !style.italic && style.indent == 0 && style.numberFormat.isEmpty())
            return nullptr;
        auto found = formats.find(style);
        if (found != formats.end())
            return found->second;
        lxw_format* f = workbook_add_format(cleanup.book);
        if (style.bold)
            format_set_bold(f);
        if (style.italic)
            format_set_italic(f);
        if (style.indent > 0)
            format_set_indent(f, static_cast<uint8_t>(style.indent));
        if (!style.numberFormat.isEmpty())
            format_set_num_format(f, style.numberFormat.toUtf8().constData());
        formats.emplace(style, f);
        return f;
    };
    for (const Sheet& sheet : m_sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(cleanup.book, sheet.name.toUtf8().constData());
        if (!ws)
            WorkbookFile::fail(path,
                               QStringLiteral("nome de planilha inválido \"%1\"").arg(sheet.name));
        for (const auto& [column, width] : sheet.widths)
            WorkbookFile::check(worksheet_set_column(ws, static_cast<lxw_col_t>(column),
                                                     static_cast<lxw_col_t>(column), width,
                                                     nullptr),
                                path);
        // Zero for both, as addSheet sets them, means no frozen panes.
        if (sheet.frozenRow > 0 || sheet.frozenColumn > 0)
            worksheet_freeze_panes(ws, static_cast<lxw_row_t>(sheet.frozenRow),
                                   static_cast<lxw_col_t>(sheet.frozenColumn));
        // The map is ordered by (row, column), so cells go out row by row, left to right.
        for (const auto& [at, cell] : sheet.cells) {
            const auto row = static_cast<lxw_row_t>(at.first);
            const auto col = static_cast<lxw_col_t>(at.second);
            if (cell.isNumber)
                WorkbookFile::check(
                    worksheet_write_number(ws, row, col, cell.number, formatOf(cell.style)), path);
            else if (!cell.text.isEmpty())
                WorkbookFile::check(worksheet_write_string(ws, row, col,
                                                           cell.text.toUtf8().constData(),
                                                           formatOf(cell.style)),
                                    path);
        }
    }
    // Taken out of Cleanup before closing, so a close that throws is not followed by a second
    // close in Cleanup's destructor.
    lxw_workbook* book = cleanup.book;
    cleanup.book = nullptr;
    WorkbookFile::close(book, path);
    file.commit();
}

} // namespace karve::xlsx

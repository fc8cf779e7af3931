/*
 * Holds a worksheet in memory as rows of cells that grow on demand. Every setter goes through
 * at(), which checks the bounds, enlarges the row and column vectors to reach the cell and widens
 * columnCount. cell() reads without growing anything. Widths live in a map kept apart from the
 * cells.
 */
#include "XlsSheet.h"

#include "Exception.h"

#include <utility>

namespace karve::xlsx {

namespace {
// The limits of an Office Open XML worksheet.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
} // namespace

XlsSheet::XlsSheet(QString name) : m_name(std::move(name)) {}

void XlsSheet::clear() {
    m_rows.clear();
    m_widths.clear();
    m_columnCount = 0;
}

XlsCell& XlsSheet::at(int row, int column) {
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
        throw Exception(
            QStringLiteral("Célula fora da planilha: linha %1, coluna %2.").arg(row).arg(column));
    // Missing rows are filled with empty ones: writing row 5 in an empty sheet makes rowCount 6.
    if (row >= rowCount())
        m_rows.resize(static_cast<size_t>(row) + 1);
    auto& cells = m_rows[static_cast<size_t>(row)];
    // Each row grows only as wide as its own cells, so rows differ in length; columnCount keeps
    // the widest.
    if (column >= static_cast<int>(cells.size()))
        cells.resize(static_cast<size_t>(column) + 1);
    if (column >= m_columnCount)
        m_columnCount = column + 1;
    return cells[static_cast<size_t>(column)];
}

void XlsSheet::setText(int row, int column, const QString& text) {
    XlsCell& c = at(row, column);
    c = XlsCell{XlsCell::Kind::Text, text, 0, 0};
}

void XlsSheet::setNumber(int row, int column, double value) {
    XlsCell& c = at(row, column);
    c = XlsCell{XlsCell::Kind::Number, {}, value, 0};
}

void XlsSheet::setInteger(int row, int column, qint64 value) {
    XlsCell& c = at(row, column);
    c = XlsCell{XlsCell::Kind::Integer, {}, 0, value};
}

void XlsSheet::setDateTime(int row, int column, double value) {
    XlsCell& c = at(row, column);
    c = XlsCell{XlsCell::Kind::DateTime, {}, value, 0};
}

void XlsSheet::setCell(int row, int column, const XlsCell& cell) {
    at(row, column) = cell;
}

XlsCell XlsSheet::cell(int row, int column) const {
    // Anything outside the stored cells reads as an empty cell, so reading never grows the sheet.
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    const auto& cells = m_rows[static_cast<size_t>(row)];
    return column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)] : XlsCell{};
}

double XlsSheet::columnWidth(int column) const {
    const auto it = m_widths.find(column);
    // A column with no width set reads as kDefaultColumnWidth.
    return it == m_widths.end() ? kDefaultColumnWidth : it->second;
}

void XlsSheet::setColumnWidth(int column, double width) {
    if (column < 0 || column >= kMaxColumns)
        throw Exception(QStringLiteral("Coluna fora da planilha: %1.").arg(column));
    m_widths[column] = width;
}

} // namespace karve::xlsx

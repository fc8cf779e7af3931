#pragma once

#include <QString>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace karve::xlsx {

// How a cell of an XlsStyledBook looks.
struct XlsStyle {
    bool bold = false;
    bool italic = false;
    int indent = 0;       // levels of indentation
    QString numberFormat; // the spreadsheet's format code; empty for general
    bool operator<(const XlsStyle& o) const {
        return std::tie(bold, italic, indent, numberFormat) <
               std::tie(o.bold, o.italic, o.indent, o.numberFormat);
    }
};

// A small formatted workbook kept in memory and saved as an Office Open XML
// file: text and number cells with a style each, column widths and frozen
// panes. Meant for reports laid out as tables, not for bulk rows.
class XlsStyledBook {
public:
    // Appends a worksheet and returns its index.
    int addSheet(const QString& name);
    int sheetCount() const { return static_cast<int>(m_sheets.size()); }

    void setText(int sheet, int row, int column, const QString& text, const XlsStyle& style = {});
    // An infinite or undefined number is left out (the format has none).
    void setNumber(int sheet, int row, int column, double value, const XlsStyle& style = {});
    void setColumnWidth(int sheet, int column, double width);
    // Rows above row and columns left of column stay in view.
    void freezePanes(int sheet, int row, int column);
    // Sets every column's width to its longest text or formatted number from
    // fromRow down, between minimum and maximum characters.
    void fitColumns(int sheet, int fromRow = 0, double minimum = 6, double maximum = 60);

    // Writes the workbook beside path and moves it over path when complete;
    // refuses a folder. Throws karve::Exception.
    void save(const QString& path) const;

private:
    struct Cell {
        bool isNumber = false;
        QString text;
        double number = 0;
        XlsStyle style;
    };
    struct Sheet {
        QString name;
        std::map<std::pair<int, int>, Cell> cells; // (row, column)
        std::map<int, double> widths;
        int frozenRow = 0;
        int frozenColumn = 0;
    };
    std::vector<Sheet> m_sheets;
};

} // namespace karve::xlsx

#pragma once

#include "XlsCell.h"

#include <QString>
#include <map>
#include <vector>

namespace karve::xlsx {

// A worksheet kept in memory: typed cells by (row, column), both from 0, and
// column widths in characters.
class XlsSheet {
public:
    // The width a column has until one is set, in characters.
    static constexpr double kDefaultColumnWidth = 8.43;

    explicit XlsSheet(QString name);

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // Forgets every cell, column width and setting; the name stays.
    void clear();

    void setText(int row, int column, const QString& text);
    void setNumber(int row, int column, double value);
    void setInteger(int row, int column, qint64 value);
    // A host date-time double (days since 30/12/1899), which is also the
    // spreadsheet's own serial date.
    void setDateTime(int row, int column, double value);
    void setCell(int row, int column, const XlsCell& cell);

    XlsCell cell(int row, int column) const;
    // One past the last row written to, and one past the widest column.
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int columnCount() const { return m_columnCount; }

    double columnWidth(int column) const;
    void setColumnWidth(int column, double width);
    const std::map<int, double>& columnWidths() const { return m_widths; }

    const std::vector<XlsCell>& row(int index) const { return m_rows[static_cast<size_t>(index)]; }

private:
    XlsCell& at(int row, int column);

    QString m_name;
    std::vector<std::vector<XlsCell>> m_rows;
    std::map<int, double> m_widths;
    int m_columnCount = 0;
};

} // namespace karve::xlsx

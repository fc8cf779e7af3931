#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

namespace karve::test {

// Reads back what a test wrote as an .xlsx file (through unzip): sheet names,
// cells with their type and number format, column widths.
class XlsxReader {
public:
    struct Cell {
        QString type;   // "n" number, "text" any kind of string, "" absent
        QString value;  // as stored
        QString format; // number format code, "" for general
        bool formula = false;
        double number() const { return value.toDouble(); }
    };

    explicit XlsxReader(const QString& path);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QStringList sheetNames() const { return m_sheets; }
    // ref as "B3".
    Cell cell(int sheet, const QString& ref) const;
    // Highest row number holding a cell (1-based), 0 for an empty sheet.
    int lastRow(int sheet) const;
    // Width set for a column (0-based), 0 when none is set.
    double columnWidth(int sheet, int column) const;

private:
    QByteArray member(const QString& name);
    void readStyles();
    void readSharedStrings();
    void readSheet(int index);

    QString m_path;
    QString m_error;
    QStringList m_sheets;
    QStringList m_shared;
    QList<QString> m_styleFormats; // cellXfs index -> format code
    QList<QHash<QString, Cell>> m_cells;
    QList<int> m_lastRow;
    QList<QMap<int, double>> m_widths;
};

} // namespace karve::test

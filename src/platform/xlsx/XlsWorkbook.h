#pragma once

#include "XlsSheet.h"

#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace karve::xlsx {

// A workbook kept in memory and saved as an Office Open XML file: the
// spreadsheet component of the report windows. It holds one worksheet when
// created and keeps its sheets between saves.
class XlsWorkbook {
public:
    XlsWorkbook();

    int sheetCount() const { return static_cast<int>(m_sheets.size()); }
    XlsSheet& sheet(int index);
    const XlsSheet& sheet(int index) const;
    // Appends an empty worksheet named with the first free default name.
    XlsSheet& addSheet();
    // "Planilha1", "Planilha2", ...
    static QString defaultSheetName(int number);

    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }

    // Writes the workbook to path, whatever its extension. The file is written
    // beside the target and moved over it when complete, so a failed save
    // leaves an earlier file as it was. Throws karve::Exception.
    void save(const QString& path) const;

    // Fills the cells of the next row (from column 0) and answers true, or
    // answers false when there are no more rows.
    using RowFeed = std::function<bool(std::vector<XlsCell>& cells)>;
    // As save(path), with rows taken from moreRows one at a time and written
    // straight to the file below the kept cells of the given sheet: memory
    // stays the same however many rows come.
    void save(const QString& path, int sheet, const RowFeed& moreRows) const;

private:
    std::deque<XlsSheet> m_sheets; // stable addresses as sheets are appended
    QString m_fileName;
};

} // namespace karve::xlsx

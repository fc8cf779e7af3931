#pragma once

#include "XlsCell.h"

#include <QString>
#include <memory>

namespace karve::xlsx {

// Writes a workbook file row by row in constant memory: each row goes to disk
// as soon as the next one starts, so rows must come in increasing order within
// a sheet. The file is written beside the target and moved over it by
// commit(); a writer destroyed before that removes what it wrote and leaves
// the target as it was. Every failure throws karve::Exception.
class XlsFileWriter {
public:
    explicit XlsFileWriter(const QString& path);
    ~XlsFileWriter();
    XlsFileWriter(const XlsFileWriter&) = delete;
    XlsFileWriter& operator=(const XlsFileWriter&) = delete;

    // Starts a worksheet; the cells that follow go to it.
    void addSheet(const QString& name);
    // Width in characters; only before the sheet's first cell.
    void setColumnWidth(int column, double width);
    // Text is written as text, never read as a formula; an empty text leaves
    // no cell. A number the format cannot hold (infinite, undefined) goes as
    // its text. Dates show as dates, with the time when there is one.
    void write(int row, int column, const XlsCell& cell);

    void commit();

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace karve::xlsx

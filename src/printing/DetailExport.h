#pragma once

#include <QString>
#include <atomic>

namespace karve::printing {

class DetailTableModel;

// A detail list written to a file, in the grid's order: the rows already in
// the grid, then the rest read in steps and written as they come (a workbook
// row by row through the spreadsheet component, a CSV through a temporary
// file), so a long detail never sits in the file's form in memory. The file is
// written whole or not at all, and never over a folder or a special file other
// than a stream (WorkbookFile, OutputFile). Throws karve::Exception.
class DetailExport {
public:
    // Rows written so far, and a request to stop (EAbort, nothing written),
    // for an export that runs on another thread than the one watching it.
    struct Progress {
        std::atomic<int> rows{0};
        std::atomic<bool> stop{false};
    };

    // The header lines, the column captions, the rows (numbers as numbers,
    // dates as dates) and the sum under its column.
    static void toWorkbook(DetailTableModel& model, const QString& path, const QString& sumCaption,
                           Progress* progress = nullptr);
    // The column captions and the rows, comma-separated; numbers in the
    // shortest text that reads back as the same number, dates as yyyy-mm-dd.
    static void toCsv(DetailTableModel& model, const QString& path, Progress* progress = nullptr);
};

} // namespace karve::printing

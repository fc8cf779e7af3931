#pragma once

#include "XlsWorkbook.h"

#include <QString>
#include <deque>

namespace karve::office {

// What the module asks of a spreadsheet program it drives by automation: a
// collection of workbooks (numbered from 1), their worksheets, cells and
// column widths, saving a workbook under a name, and quitting. This stand-in
// keeps the workbooks in memory and saves them as Office Open XML files.
class SpreadsheetApplication {
public:
    // The template of a new workbook holding a single worksheet.
    static constexpr int kSingleWorksheet = -4167;

    int workbookCount() const { return static_cast<int>(m_workbooks.size()); }
    // Adds a workbook made from the template (kSingleWorksheet); returns it.
    karve::xlsx::XlsWorkbook& addWorkbook(int templateKind = kSingleWorksheet);
    karve::xlsx::XlsWorkbook& workbook(int number);

    // Saves workbook number under path. Throws karve::Exception.
    void saveAs(int number, const QString& path);

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // Closes every workbook without saving.
    void quit();
    bool hasQuit() const { return m_quit; }

private:
    std::deque<karve::xlsx::XlsWorkbook> m_workbooks;
    bool m_visible = false;
    bool m_quit = false;
};

} // namespace karve::office

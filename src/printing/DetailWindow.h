#pragma once

#include "DetailExport.h"
#include "DetailReader.h"
#include "DetailSource.h"

#include <QWidget>
#include <functional>
#include <memory>

class QEventLoop;
class QLabel;
class QPushButton;
class QTableView;

namespace karve::printing {

class DetailTableModel;

// The documents behind a figure: a non-modal window over the window it was
// opened from, with the header naming the figure, a grid that reads its rows
// as it scrolls, sortable by any column (a sort reads every row first), the
// foot line with the sum, export to a workbook or CSV, and a further drill
// from a row to its own documents where the source has them.
class DetailWindow : public QWidget {
    Q_OBJECT
public:
    // Reads the first rows and shows the window over `over`; a detail without
    // rows shows the "no documents" message instead and returns null. A
    // failure of the source leaves here, with no window left open.
    static DetailWindow* open(std::unique_ptr<DetailSource> source, int language, QWidget* over);
    // Shows the window at once, reading on a thread of its own: "reading"
    // until the first rows come, Cancel (or Esc, or closing) stops the
    // reading. A detail without rows closes and shows the "no documents"
    // message; a failure closes it and goes to the module's exception hook.
    static DetailWindow* openInBackground(DetailReader::Factory factory, int language,
                                          QWidget* over);

    DetailWindow(std::unique_ptr<DetailTableModel> model, int language, QWidget* over);
    ~DetailWindow() override;

    DetailTableModel& model() const { return *m_model; }
    QTableView* grid() const { return m_grid; }
    QLabel* header() const { return m_header; }
    QLabel* foot() const { return m_foot; }
    QPushButton* workbookButton() const { return m_workbook; }
    QPushButton* csvButton() const { return m_csv; }
    QPushButton* drillButton() const { return m_drill; }
    QPushButton* closeButton() const { return m_close; }

    // Asks where an export goes (a save dialog unless replaced: tests, the
    // demo); empty when the user gives up. The filter names the file type.
    static std::function<QString(QWidget* over, const QString& filter)>& fileChooser();

    // The window's texts in the module's languages (1 Portuguese, 2 Spanish,
    // 3 English; any other number Portuguese).
    static QString text(const char* key, int language);

    void exportWorkbook();
    void exportCsv();
    // Opens the documents of the current row, over this window.
    void drillCurrent();
    // Reading the first rows (background only).
    bool opening() const { return m_opening; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static DetailWindow* open(std::unique_ptr<DetailReader> reader, int language, QWidget* over);
    void updateDrill();
    void showHeader();
    void showFirstRows();
    void readingFailed();
    // Reads every row (in the background, with a progress window and
    // Cancel); false when it was cancelled or failed (the failure raised).
    bool readEveryRow();
    // The export on a thread of its own while a progress window waits, or
    // here when the rows are read in place.
    void runExport(const std::function<void(DetailExport::Progress* progress)>& write);

    std::unique_ptr<DetailTableModel> m_model;
    int m_language;
    QLabel* m_header;
    QTableView* m_grid;
    QLabel* m_foot;
    QPushButton* m_workbook;
    QPushButton* m_csv;
    QPushButton* m_drill;
    QPushButton* m_close;
    bool m_opening = false;
    bool m_busy = false;                 // an export or its reading is under way
    bool m_closeAfter = false;           // closing was asked meanwhile
    QEventLoop* m_wait = nullptr;        // the export's wait, ended by a close
    std::atomic<bool>* m_stop = nullptr; // the export's writing, stopped by a close
};

} // namespace karve::printing

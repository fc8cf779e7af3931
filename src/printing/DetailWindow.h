#pragma once

#include "DetailSource.h"

#include <QWidget>
#include <functional>
#include <memory>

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

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateDrill();

    std::unique_ptr<DetailTableModel> m_model;
    int m_language;
    QLabel* m_header;
    QTableView* m_grid;
    QLabel* m_foot;
    QPushButton* m_workbook;
    QPushButton* m_csv;
    QPushButton* m_drill;
    QPushButton* m_close;
};

} // namespace karve::printing

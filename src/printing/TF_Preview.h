#pragma once

#include <functional>

#include "Form.h"

#include <QPointer>

class QComboBox;
class QFrame;
class QLabel;
class QToolButton;
class QAction;

namespace karve {
class PageViewer;
class Report;
} // namespace karve
namespace karve::forms {
class TNumEdit;
}
namespace karve::ui {
class PopupMenu;
}

namespace karve::printing {

// The module's report preview: a maximised modal window around the page
// viewer with printing, page navigation, a page-number edit, zoom, a status
// line, menu shortcuts and keyboard scrolling. The report is generated when
// the page-number edit first takes the focus in a showing.
class TF_Preview : public karve::ui::Form {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* owner = nullptr);

    // Attaches the report and shows the window modally; returns when it closes.
    // Failures of the generation leave here (the window is closed then).
    void Execute(karve::Report* report);

    QFrame* ToolBar1;
    QToolButton* B_Sair;
    QToolButton* B_Imprime;
    // Saves the report's data as a workbook; shown only while exportarPlanilha is set.
    QToolButton* B_Planilha;
    QFrame* ToolButton7;
    QFrame* Panel4;
    QFrame* Panel2;
    QLabel* Label2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    karve::forms::TNumEdit* NumEdit1;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;
    QFrame* Panel3;
    QLabel* Label3;
    QComboBox* AdrockComboBox1;
    karve::PageViewer* ppViewer1;
    QFrame* Panel1;
    QLabel* L_Status;
    karve::ui::PopupMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* Irparapgina1;
    QAction* Zoom1;
    QAction* Sair1;

    bool executed() const { return Executed; }

    // Set before Execute by a window that can write its report as a workbook.
    std::function<void()> exportarPlanilha;

    void FormShow(QObject* sender);
    void SpeedButton3Click(QObject* sender);
    void SpeedButton4Click(QObject* sender);
    void SpeedButton5Click(QObject* sender);
    void SpeedButton6Click(QObject* sender);
    void NumEdit1Enter(QObject* sender);
    void NumEdit1Exit(QObject* sender);
    void NumEdit1KeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);
    void AdrockComboBox1Change(QObject* sender);
    void ppViewer1PageChange(QObject* sender);
    void ppViewer1StatusChange(QObject* sender);
    void B_ImprimeClick(QObject* sender);
    void B_PlanilhaClick(QObject* sender);
    void B_SairClick(QObject* sender);
    void Imprime1Click(QObject* sender);
    void Irparapgina1Click(QObject* sender);
    void Zoom1Click(QObject* sender);
    void Sair1Click(QObject* sender);

    // The zoom entries in list order.
    static QStringList zoomEntries();

Q_SIGNALS:
    void figureActivated(const QString& key);

private:
    // The arrows and Enter on a report with figures; false when the key is
    // left to page navigation.
    bool figureKeyDown(int key, Qt::KeyboardModifiers shift);

    bool Executed = false;
};

// The preview window of the current preview, while one is open.
extern QPointer<TF_Preview> F_Preview;

} // namespace karve::printing

#pragma once

#include "ControlEvents.h"
#include "Form.h"
#include "ToolbarStrip.h"

#include <QPrinter>
#include <memory>

class QFrame;
class QPrintDialog;
class QToolButton;

namespace karve {
class Report;
}
namespace karve::db {
class Query;
}
namespace karve::office {
class SpreadsheetApplication;
}
namespace karve::xlsx {
class XlsWorkbook;
}

namespace karve::printing {

class FormTranslator;

// The base of the report parameter windows: the toolbar (preview, print,
// exit, and hidden export and e-mail buttons), a guard that takes the focus
// off the active control and refuses a second click while the preview or
// print handler still runs, Enter as Tab, a print setup dialog, the captions
// in three languages following the module's language dispatcher, and Preview.
//
// A derived window overrides B_VisualizaClick and B_ImprimeClick (call the
// base first); a window with one handler for both buttons overrides
// B_ImprimeClick to call its B_VisualizaClick and tells them apart by sender.
class TF_Print_Form5 : public karve::ui::Form {
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    QFrame* Panel_ToolBar;
    QFrame* Bevel_Panel;
    QFrame* Panel_TopToolBar;
    QFrame* ToolBar1;
    QToolButton* B_Visualiza;
    QToolButton* B_Imprime;
    QToolButton* B_Exportar;
    QToolButton* B_Envia;
    QToolButton* B_Sair;
    QFrame* ToolButton1;
    FormTranslator* siLang_F_Print_Form5;

    // The area below the toolbar strip where derived windows put their controls.
    QWidget* clientArea() const { return m_strip.clientArea(); }
    // The printer that the print setup dialog configures.
    QPrinter& printer() { return m_printer; }

    // Captures the buttons' handlers and installs the guard; runs once, from
    // the constructor (a derived create handler may call it again harmlessly).
    void FormCreate(QObject* sender);
    virtual void FormShow(QObject* sender);
    void FormKeyPress(QObject* sender, QChar& key);
    virtual void B_VisualizaClick(QObject* sender);
    virtual void B_ImprimeClick(QObject* sender);
    void B_SairClick(QObject* sender);
    void B_ConfiguraClick(QObject* sender);
    void ToolButton6Click(QObject* sender);
    // Shows the report in a preview window of its own, released on every path.
    void Preview(QObject* sender, karve::Report* report);

    // True while a guarded handler runs.
    bool botaoClicado() const { return BotaoClicado; }

    // Export for report windows that show the export button: the dialog, a
    // workbook file of the query's rows (offered for opening afterwards), the
    // report as a PDF file, and a workbook filled through the spreadsheet
    // program with its columns fitted to the contents.
    void exportar_relatorio(karve::db::Query* Q_Registro, karve::Report* ppRelatorio,
                            int NumeroTotalColunas);
    void exportar_excel2(karve::db::Query* Q_Registro, const QString& caminho);
    void exportar_pdf(karve::Report* ppRelatorio, const QString& caminho);
    void exportar_excel(karve::db::Query* Q_Registro, const QString& caminho,
                        int NumeroTotalColunas);

    // The spreadsheet component; it keeps its workbook between exports.
    karve::xlsx::XlsWorkbook& XLS();
    // The spreadsheet program last driven by exportar_excel, until the next run.
    karve::office::SpreadsheetApplication* ExcelApp() const { return m_excelApp.get(); }

    // The message dialogs' items in the table ("warning", "yes", "no to all" ...).
    static QStringList dialogTextKeys();

protected:
    // The window keeps the size it is shown at: a fixed border.
    void showEvent(QShowEvent* event) override;

private:
    void AbrePlanilha(const QString& fileName);
    bool AbreExcel(const QString& fileName);
    bool AbreOpenOffice(const QString& fileName);
    void ChamaVisualizaFilho(QObject* sender);
    void ChamaImprimeFilho(QObject* sender);
    void chamaFilho(const karve::ui::ControlEvents::NotifyEvent& handler, QObject* sender);
    void buildTranslations();

    bool BotaoClicado = false;
    bool m_created = false;
    karve::ui::ControlEvents::NotifyEvent EventoVisualizaFilho;
    karve::ui::ControlEvents::NotifyEvent EventoImprimeFilho;
    karve::ui::ToolbarStrip m_strip;
    QPrinter m_printer;
    std::unique_ptr<karve::xlsx::XlsWorkbook> m_xls;
    std::unique_ptr<karve::office::SpreadsheetApplication> m_excelApp;
};

} // namespace karve::printing

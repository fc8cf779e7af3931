/*
 * The base window of the report parameter forms: it builds the toolbar through the strip,
 * registers captions in three languages, and routes the preview and print buttons through a guard.
 * The constructor first sets each button to call its virtual handler, and FormCreate then stores
 * those calls and puts guarded wrappers on the buttons. A click therefore runs chamaFilho, then
 * the stored call, then the derived override, with BotaoClicado shared by both buttons. The export
 * helpers write a query or report to a chosen path. Preview and exportar_relatorio release their
 * window on every path.
 */
#include "TF_Print_Form5.h"

#include "DataGrid.h"
#include "DesktopOpener.h"
#include "Exception.h"
#include "FormTranslator.h"
#include "ModalRunner.h"
#include "ModuleApplication.h"
#include "Query.h"
#include "QueryAutomationExport.h"
#include "QueryWorkbookExport.h"
#include "Report.h"
#include "ReportPrintJob.h"
#include "SpreadsheetApplication.h"
#include "TF_Preview.h"
#include "TF_RelatorioExportar.h"
#include "WaitCursor.h"
#include "XlsWorkbook.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QTextEdit>
#include <QToolButton>

namespace karve::printing {

using karve::ui::ControlEvents;
using Property = FormTranslator::Property;

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : Form(parent), m_strip(this) {
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    // A fixed-size dialog with only the system menu and close button; showEvent also locks the
    // size.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    resize(481, 199);
    setKeyPreview(true);

    Panel_ToolBar = m_strip.panel();
    Panel_TopToolBar = m_strip.topPanel();
    ToolBar1 = m_strip.toolBar();
    Bevel_Panel = m_strip.bevel();
    B_Visualiza = m_strip.addButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                    QStringLiteral("Exibir o relatório em vídeo"));
    B_Imprime = m_strip.addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                  QStringLiteral("Imprimir o relatório"));
    B_Exportar = m_strip.addButton(QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"),
                                   QStringLiteral("Exportar"));
    B_Envia = m_strip.addButton(QStringLiteral("B_Envia"), QStringLiteral("&Envia"),
                                QStringLiteral("Enviar E-mail"));
    B_Sair = m_strip.addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                               QStringLiteral("Fechar a janela"));
    // Only export-capable derived windows make these buttons visible again.
    B_Exportar->setVisible(false);
    B_Envia->setVisible(false);
    ToolButton1 = m_strip.addDivider(QStringLiteral("ToolButton1"), 8);

    siLang_F_Print_Form5 = new FormTranslator(this);
    buildTranslations();
    siLang_F_Print_Form5->setDispatcher(FormTranslator::moduleDispatcher());

    // Virtual calls at click time, so a derived window's handlers take the place of these.
    ControlEvents::of(B_Visualiza).onClick = [this](QObject* s) { B_VisualizaClick(s); };
    ControlEvents::of(B_Imprime).onClick = [this](QObject* s) { B_ImprimeClick(s); };
    ControlEvents::of(B_Sair).onClick = [this](QObject* s) { B_SairClick(s); };
    onShow = [this](QObject* s) { FormShow(s); };
    onKeyPress = [this](QObject* s, QChar& key) { FormKeyPress(s, key); };
    // FormCreate must come after the handlers above are set, because it stores them as the child
    // handlers; called earlier, it would store empty handlers and both buttons would do nothing.
    FormCreate(this);
}

TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::showEvent(QShowEvent* event) {
    // Runs at every show, so a size that a derived window sets before showing becomes the fixed
    // size.
    setFixedSize(size());
    Form::showEvent(event);
}

void TF_Print_Form5::buildTranslations() {
    FormTranslator* t = siLang_F_Print_Form5;
    // Each list holds the Portuguese, Spanish and English text; the empty name matches the
    // window's own title.
    t->add(QString(), Property::Caption, {"Relatorio", "Reporte", "Report"});
    t->add(QStringLiteral("B_Visualiza"), Property::Caption, {"&Visualiza", "&Ver", "&View"});
    t->add(QStringLiteral("B_Imprime"), Property::Caption, {"&Imprime", "&Imprime", "&Print"});
    t->add(QStringLiteral("B_Envia"), Property::Caption, {"&Envia", "&Envia", "&Send"});
    t->add(QStringLiteral("B_Sair"), Property::Caption, {"&Sair", "&Salir", "E&xit"});
    t->add(QStringLiteral("B_Visualiza"), Property::Hint,
           {"Exibir o relatório em vídeo", "Vea el informe en video", "View the report on video"});
    t->add(QStringLiteral("B_Imprime"), Property::Hint,
           {"Imprimir o relatório", "Imprimir el informe", "Print the report"});
    t->add(QStringLiteral("B_Envia"), Property::Hint,
           {"Enviar E-mail", "Enviar correo", "Send E-mail"});
    t->add(QStringLiteral("B_Sair"), Property::Hint,
           {"Fechar a janela", "Cierre la ventana", "Close the window"});
    // Each message-dialog item gets its text for indexes 1, 2 and 3, one for each language column.
    for (const QString& key : karve::ui::MessageService::dialogTextKeys())
        t->addText(key, {karve::ui::MessageService::dialogText(key, 1),
                         karve::ui::MessageService::dialogText(key, 2),
                         karve::ui::MessageService::dialogText(key, 3)});
}

QStringList TF_Print_Form5::dialogTextKeys() {
    return karve::ui::MessageService::dialogTextKeys();
}

void TF_Print_Form5::FormCreate(QObject*) {
    // A second run must not store again: it would store the guard wrappers as child handlers, so a
    // click would enter chamaFilho twice and the inner call would find BotaoClicado set.
    if (m_created)
        return;
    m_created = true;
    karve::ui::ModuleApplication::instance().processMessages();
    // The current handlers are read before being replaced; after these two lines, only the stored
    // copies reach the virtual handlers.
    EventoVisualizaFilho = ControlEvents::of(B_Visualiza).onClick;
    EventoImprimeFilho = ControlEvents::of(B_Imprime).onClick;
    ControlEvents::of(B_Visualiza).onClick = [this](QObject* s) { ChamaVisualizaFilho(s); };
    ControlEvents::of(B_Imprime).onClick = [this](QObject* s) { ChamaImprimeFilho(s); };
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow(QObject*) {}

void TF_Print_Form5::ChamaVisualizaFilho(QObject* sender) {
    chamaFilho(EventoVisualizaFilho, sender);
}

void TF_Print_Form5::ChamaImprimeFilho(QObject* sender) {
    chamaFilho(EventoImprimeFilho, sender);
}

void TF_Print_Form5::chamaFilho(const ControlEvents::NotifyEvent& handler, QObject* sender) {
    // The edit being left runs its exit checks before the report does.
    setActiveControl(nullptr);
    // A click that arrives while a guarded handler is still running, from either button, is
    // refused through karve::Abort.
    if (BotaoClicado)
        karve::Abort();
    BotaoClicado = true;
    try {
        if (handler)
            handler(sender);
    } catch (...) {
        // The flag is cleared before rethrowing, so a failed handler does not lock out later
        // clicks.
        BotaoClicado = false;
        throw;
    }
    BotaoClicado = false;
}

void TF_Print_Form5::FormKeyPress(QObject*, QChar& key) {
    // Only Enter (carriage return) is handled; every other key passes through unchanged.
    if (key != QChar(13))
        return;
    QWidget* focused = activeControl();
    // The grid moves to its next column itself, and focus stays on the grid.
    if (auto* grid = qobject_cast<karve::ui::DataGrid*>(focused)) {
        grid->selectNextColumn();
        return;
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(focused)) {
        if (!view->model())
            return;
        const QModelIndex current = view->currentIndex();
        const int count = view->model()->columnCount();
        // This steps across the columns and wraps at the end: with 4 columns, column 3 goes to 0
        // and column 1 goes to 2. With no current index the column is -1, so next is 0, and qMax
        // turns the row -1 into row 0.
        const int next = current.column() < count - 1 ? current.column() + 1 : 0;
        view->setCurrentIndex(view->model()->index(qMax(0, current.row()), next));
        return;
    }
    // Multi-line editors keep Enter for new lines.
    if (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QTextEdit*>(focused))
        return;
    // The key is cleared so the control does not also receive Enter, and focus moves to the next
    // control.
    key = QChar();
    selectNext(true);
}

// Empty base handlers; derived windows override them, and chamaFilho reaches them through the
// virtual calls installed in the constructor.
void TF_Print_Form5::B_VisualizaClick(QObject*) {}

void TF_Print_Form5::B_ImprimeClick(QObject*) {}

void TF_Print_Form5::B_SairClick(QObject*) {
    close();
}

void TF_Print_Form5::B_ConfiguraClick(QObject*) {
    // Runs on the stack for each use; a choice the dialog applies stays in m_printer for later
    // print jobs.
    QPrintDialog PrintDialog1(&m_printer, this);
    PrintDialog1.setOption(QAbstractPrintDialog::PrintPageRange, true);
    PrintDialog1.exec();
}

void TF_Print_Form5::ToolButton6Click(QObject*) {
    close();
}

void TF_Print_Form5::Preview(QObject*, karve::Report* report) {
    // The parent is the application window, not this form.
    auto* preview = new TF_Preview(karve::ui::ModuleApplication::instance().applicationWindow());
    // F_Preview is a QPointer, so it becomes null once the preview object is destroyed.
    F_Preview = preview;
    try {
        preview->Execute(report);
    } catch (...) {
        // Released before the failure propagates, just as on a normal return.
        preview->release();
        throw;
    }
    preview->release();
}

namespace {
// True when nothing is at path (links followed) or the user lets it be replaced.
bool overwriteAllowed(const QString& path) {
    return !QFileInfo::exists(path) ||
           karve::ui::MessageService::show(
               karve::ui::MessageKind::Warning,
               QStringLiteral(
                   "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"),
               karve::ui::MessageButtons::YesNo) == karve::ui::ModalResult::Yes;
}
} // namespace

karve::xlsx::XlsWorkbook& TF_Print_Form5::XLS() {
    // Created on first use and kept, so later exports reuse the same workbook.
    if (!m_xls)
        m_xls = std::make_unique<karve::xlsx::XlsWorkbook>();
    return *m_xls;
}

void TF_Print_Form5::exportar_relatorio(karve::db::Query* Q_Registro, karve::Report* ppRelatorio,
                                        int NumeroTotalColunas) {
    auto* dialog =
        new TF_RelatorioExportar(karve::ui::ModuleApplication::instance().applicationWindow());
    F_RelatorioExportar = dialog;
    dialog->Q_Registro = Q_Registro;
    dialog->ppRelatorio = ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    try {
        ModalRunner::run(dialog);
    } catch (...) {
        dialog->release();
        throw;
    }
    dialog->release();
}

void TF_Print_Form5::exportar_excel2(karve::db::Query* Q_Registro, const QString& caminho) {
    // Fetched before the try, so a failure here propagates instead of showing the message below.
    karve::xlsx::XlsWorkbook& book = XLS();
    bool open = false;
    // A missing query and a save error both end in the same information message, and nothing
    // propagates from this block.
    try {
        if (!Q_Registro)
            throw Exception(QStringLiteral("Nenhuma consulta para exportar."));
        {
            // The wait cursor covers only the save, so it is restored before the question is
            // asked.
            karve::ui::WaitCursor wait;
            QueryWorkbookExport::save(*Q_Registro, book, caminho);
        }
        open =
            karve::ui::MessageService::showWithCaption(
                QStringLiteral(".:: Processo Concluído ::."), karve::ui::MessageKind::Confirmation,
                QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"),
                karve::ui::MessageButtons::YesNo) == karve::ui::ModalResult::Yes;
    } catch (...) {
        karve::ui::MessageService::information(
            QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o "
                           "programa: Office ou OpenOffice."));
        return;
    }
    // Opening has messages of its own and never ends in the one above.
    if (open)
        AbrePlanilha(book.fileName());
}

void TF_Print_Form5::exportar_pdf(karve::Report* ppRelatorio, const QString& caminho) {
    if (!ppRelatorio)
        throw Exception(QStringLiteral("Nenhum relatório para exportar."));
    // When the user declines, the report is left untouched.
    if (!overwriteAllowed(caminho))
        return;
    // PDF-file output with no print dialog makes the print job write straight to caminho; nothing
    // here restores these settings afterwards.
    ppRelatorio->setDeviceType(QString::fromLatin1(karve::Report::kPdfFileDevice));
    ppRelatorio->setOutputFileName(caminho);
    ppRelatorio->setShowPrintDialog(false);
    {
        karve::ui::WaitCursor wait;
        ReportPrintJob::print(*ppRelatorio, this);
    }
    karve::ui::MessageService::information(QStringLiteral("Relatório exportado com sucesso"));
}

void TF_Print_Form5::exportar_excel(karve::db::Query* Q_Registro, const QString& caminho,
                                    int NumeroTotalColunas) {
    if (!Q_Registro)
        throw Exception(QStringLiteral("Nenhuma consulta para exportar."));
    if (!overwriteAllowed(caminho))
        return;
    // A new, invisible instance held only for this export; it is quit on
    // every path, so a failure leaves no program behind.
    m_excelApp = std::make_unique<karve::office::SpreadsheetApplication>();
    // The destructor runs on every exit, exceptions included; hasQuit avoids a second quit after
    // the explicit one below.
    struct Quit {
        karve::office::SpreadsheetApplication* app;
        ~Quit() {
            if (!app->hasQuit())
                app->quit();
        }
    } quit{m_excelApp.get()};
    int workbook = 1;
    {
        karve::ui::WaitCursor wait;
        workbook = QueryAutomationExport::write(*Q_Registro, *m_excelApp, NumeroTotalColunas);
    }
    // Saving happens after the wait cursor has been restored; a failure here still reaches Quit.
    m_excelApp->saveAs(workbook, caminho);
    m_excelApp->quit();
    karve::ui::MessageService::information(QStringLiteral("Relatório exportado com sucesso"));
}

void TF_Print_Form5::AbrePlanilha(const QString& fileName) {
    // The office suite is tried only when the spreadsheet program could not be opened, and the
    // warning appears only when both fail.
    if (AbreExcel(fileName) || AbreOpenOffice(fileName))
        return;
    karve::ui::MessageService::showWithCaption(
        QStringLiteral(".:: Advertência ::."), karve::ui::MessageKind::Warning,
        QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique "
                       "se algum destes softwares estão instalado!"));
}

bool TF_Print_Form5::AbreExcel(const QString& fileName) {
    return karve::office::DesktopOpener::open(karve::office::DesktopOpener::Program::Spreadsheet,
                                              fileName);
}

bool TF_Print_Form5::AbreOpenOffice(const QString& fileName) {
    return karve::office::DesktopOpener::open(karve::office::DesktopOpener::Program::OfficeSuite,
                                              fileName);
}

} // namespace karve::printing

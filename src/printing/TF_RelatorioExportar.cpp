/*
 * Builds the export dialog on top of the consult form base. It relabels the base's search button
 * as the save action, hides three base buttons, and places a format combo, a path field and a
 * folder button in the client area. The folder button runs a save-file dialog, or a runner swapped
 * in through setSaveDialogRunner, and copies the chosen path into the field. The save action
 * checks the path and hands Q_Registro or ppRelatorio to a hidden print form, which FormCreate
 * creates when none exists and the destructor deletes. FormShow resets the format to the first
 * entry each time the dialog appears.
 */
#include "TF_RelatorioExportar.h"

#include "ControlEvents.h"
#include "MessageService.h"
#include "ModuleApplication.h"
#include "TF_Print_Form5.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace karve::printing {

// Guarded pointer: it reads null once the form it points to is deleted, so holders can test it
// before use.
QPointer<TF_RelatorioExportar> F_RelatorioExportar;

using karve::ui::ControlEvents;
using karve::ui::MessageService;

namespace {

// One runner for the whole program, shared by every instance and built on first call; an empty
// runner means the real dialog runs.
TF_RelatorioExportar::SaveDialogRunner& saveDialogRunner() {
    static TF_RelatorioExportar::SaveDialogRunner runner;
    return runner;
}

// The toolbar strip is 37 pixels tall; positions below are the form's.
constexpr int kToolbarHeight = 37;

// Shifts a form coordinate up by the toolbar height into the client area; for example, top 78
// becomes y 41, while left, width and height stay as given.
QRect below(int left, int top, int width, int height) {
    return QRect(left, top - kToolbarHeight, width, height);
}

// A right-aligned caption grows to the left of its right edge, whatever the
// face's width.
void placeCaption(QLabel* label, int rightEdge, int top) {
    // The width is the text's advance plus 2 pixels. With an advance of 50 and right edge 70, the
    // label spans x 18 to 70. A caption wider than 70 is clamped to start at 0 and then reaches
    // past the edge.
    const QFontMetrics metrics = label->fontMetrics();
    const int width = metrics.horizontalAdvance(label->text()) + 2;
    label->setGeometry(below(std::max(0, rightEdge - width), top, width, metrics.height()));
}

} // namespace

// Widgets are built first, then the click and show handlers are bound through ControlEvents and
// the onShow hook rather than Qt signals, and FormCreate runs last.
TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent) : TF_Consult_Form5(parent) {
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    resize(489, 168);

    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    for (QToolButton* b : {b_detalhe, b_imprime, b_grafico})
        b->hide();

    QWidget* area = clientArea();
    Label1 = new QLabel(QStringLiteral("Formato"), area);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeCaption(Label1, 70, 78);
    cxComboFormaExportar = new QComboBox(area);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    // Editable so a format can be typed; NoInsert keeps typed text out of the list, so the entries
    // stay Excel at index 0 and PDF at index 1, which B_LocalizaClick relies on.
    cxComboFormaExportar->setEditable(true);
    cxComboFormaExportar->setInsertPolicy(QComboBox::NoInsert);
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(below(75, 74, 219, 21));
    Label11 = new QLabel(QStringLiteral("Caminho"), area);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeCaption(Label11, 70, 108);
    caminho = new QLineEdit(area);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(below(75, 104, 331, 21));
    b_arquivo = new QToolButton(area);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setAutoRaise(true);
    b_arquivo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    b_arquivo->setFocusPolicy(Qt::NoFocus); // a speed button never takes the focus
    b_arquivo->setGeometry(below(412, 103, 20, 22));
    setTabOrder(cxComboFormaExportar, caminho);

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    // A name typed in the dialog without a suffix gets .xlsx from the dialog, whichever format is
    // selected.
    SaveDialog1->setDefaultSuffix(QStringLiteral("xlsx"));
    // No overwrite question here: the export asks where it has to.
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite, true);

    ControlEvents::of(B_Localiza).onClick = [this](QObject* s) { B_LocalizaClick(s); };
    ControlEvents::of(b_arquivo).onClick = [this](QObject* s) { b_arquivoClick(s); };
    onShow = [this](QObject* s) { FormShow(s); };
    FormCreate(this);
}

TF_RelatorioExportar::~TF_RelatorioExportar() {
    FormDestroy(this);
}

void TF_RelatorioExportar::FormCreate(QObject* sender) {
    TF_Single_Form5::FormCreate(sender);
    // Created only when the pointer is null and parented to the application window; if that window
    // deletes it first, the QPointer turns null.
    if (!F_Print_Form5) {
        F_Print_Form5 =
            new TF_Print_Form5(karve::ui::ModuleApplication::instance().applicationWindow());
        F_Print_Form5->hide();
    }
}

void TF_RelatorioExportar::FormDestroy(QObject*) {
    delete F_Print_Form5.data(); // null when its owner went first
    F_Print_Form5 = nullptr;
}

void TF_RelatorioExportar::FormShow(QObject*) {
    // Each showing starts on Excel, whatever was picked or typed before.
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::b_arquivoClick(QObject*) {
    // A swapped-in runner decides acceptance instead of exec(), so no nested event loop starts;
    // either way the path is then read from the dialog's selection.
    const bool chosen = saveDialogRunner() ? saveDialogRunner()(*SaveDialog1)
                                           : SaveDialog1->exec() == QDialog::Accepted;
    if (!chosen)
        return;
    const QStringList files = SaveDialog1->selectedFiles();
    // Only the first selected file is used; a cancelled dialog or an empty selection leaves the
    // path unchanged.
    if (!files.isEmpty())
        caminho->setText(files.first());
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* sender) {
    TF_Consult_Form5::B_LocalizaClick(sender);
    // The base handler runs first; an empty path then stops here with the focus on the field, and
    // nothing is exported.
    if (caminho->text().isEmpty()) {
        MessageService::information(QStringLiteral(
            "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        caminho->setFocus();
        return;
    }
    // A typed text that names no entry counts as the second format; "excel"
    // names the first as well as "Excel" does.
    const int format =
        cxComboFormaExportar->findText(cxComboFormaExportar->currentText(), Qt::MatchFixedString);
    // Index 0 writes Q_Registro's rows as a workbook at the typed path. Any other result prints
    // ppRelatorio to the typed text plus .pdf, so /tmp/vendas becomes /tmp/vendas.pdf.
    if (format == 0)
        F_Print_Form5->exportar_excel2(Q_Registro, caminho->text());
    else
        F_Print_Form5->exportar_pdf(ppRelatorio, caminho->text() + QStringLiteral(".pdf"));
}

TF_RelatorioExportar::SaveDialogRunner
TF_RelatorioExportar::setSaveDialogRunner(SaveDialogRunner runner) {
    // The current runner is moved out before the new one is stored, so a test can restore it by
    // passing back the returned value.
    SaveDialogRunner previous = std::move(saveDialogRunner());
    saveDialogRunner() = std::move(runner);
    return previous;
}

} // namespace karve::printing

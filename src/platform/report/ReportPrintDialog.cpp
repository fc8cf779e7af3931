#include "ReportPrintDialog.h"

#include "Report.h"
#include "ReportDocument.h"
#include "ReportPrinterDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

namespace karve {

void ReportPrintDialog::setUp(QPrintDialog& dialog, const Report* report, int pageCount) {
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    const bool toFile = report && report->allowPrintToFile();
    dialog.setOption(QAbstractPrintDialog::PrintToFile, toFile);
    if (!toFile || report->printFileName().isEmpty())
        return;
    // The file offered when the user picks printing to a file. The dialog's
    // own file field is filled when it has one; a printer with no device
    // behind it prints to the file directly.
    // A folder that does not exist (a desktop without a documents folder)
    // would be refused by the dialog: the home folder takes its place.
    QString offered = report->printFileName();
    const QFileInfo info(offered);
    if (!info.absoluteDir().exists())
        offered = QDir::home().filePath(info.fileName());
    if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
        field->setText(offered);
    else if (QPrinter* printer = dialog.printer(); printer && printer->printerName().isEmpty())
        printer->setOutputFileName(offered);
}

bool ReportPrintDialog::print(const ReportDocument& document, const Report* report,
                              QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    if (report)
        printer.setDocName(report->documentTitle());
    if (!report || report->showPrintDialog()) {
        QPrintDialog dialog(&printer, parent);
        setUp(dialog, report, document.pageCount());
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    QProgressDialog progress(QStringLiteral("Imprimindo..."), QStringLiteral("Cancelar"), 0,
                             document.pageCount(), parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    return ReportPrinterDevice::print(document, printer, [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
}

} // namespace karve

#pragma once

#include "TF_Consult_Form5.h"

#include <QPointer>
#include <functional>

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QToolButton;

namespace karve {
class Report;
}
namespace karve::db {
class Query;
}

namespace karve::printing {

class TF_Print_Form5;

// The export dialog of the report windows: the user picks "Excel" or "PDF"
// and a path, and "Salvar" writes the query's rows to a workbook or prints
// the report to a PDF file, through a hidden print form of its own. The
// dialog stays open for further exports.
class TF_RelatorioExportar : public karve::forms::TF_Consult_Form5 {
    Q_OBJECT
public:
    // Runs the save dialog; true when the user confirmed a file. Tests
    // replace it to pick a file without a nested message loop.
    using SaveDialogRunner = std::function<bool(QFileDialog& dialog)>;

    explicit TF_RelatorioExportar(QWidget* parent = nullptr);
    ~TF_RelatorioExportar() override;

    QLabel* Label1;
    QComboBox* cxComboFormaExportar;
    QLabel* Label11;
    QLineEdit* caminho;
    QToolButton* b_arquivo;
    QFileDialog* SaveDialog1;

    // Set by the caller before the dialog is shown.
    karve::db::Query* Q_Registro = nullptr;
    karve::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

    // The hidden print form whose export operations the dialog runs.
    QPointer<TF_Print_Form5> F_Print_Form5;

    void FormCreate(QObject* sender);
    void FormShow(QObject* sender);
    void FormDestroy(QObject* sender);
    void b_arquivoClick(QObject* sender);
    void B_LocalizaClick(QObject* sender);

    // Null restores the real save dialog; returns the previous runner.
    static SaveDialogRunner setSaveDialogRunner(SaveDialogRunner runner);
};

extern QPointer<TF_RelatorioExportar> F_RelatorioExportar;

} // namespace karve::printing

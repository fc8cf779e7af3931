#pragma once

#include "Form.h"
#include "ModuleApplication.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace karve {
class Exception;
}
namespace karve::ui {
class PopupMenu;
}

namespace karve::plugin {

// The module's error dialog and its exception hook. Translate hands failures
// of the server's online accounting to the inconsistency window and shows
// every other failure in the server's words; the raw message stays available
// for copying as technical information.
class TF_Erro : public karve::ui::Form {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* owner = nullptr);

    QLabel* Image1;
    QLabel* Image2;
    QPlainTextEdit* Memo1;
    QToolButton* SpeedButton1;
    karve::ui::PopupMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;

    // The raw message of the last exception shown.
    QString sMensagemTecnica;

    void Translate(QObject* sender, const karve::Exception& e);
    void SpeedButton1Click(QObject* sender);
    void Copiarinformaestcnicas1Click(QObject* sender);

    // Translate as the application object's exception hook; safe after the
    // dialog is gone (the plain message box applies then).
    karve::ui::ModuleApplication::ExceptionHook hook();

    // The memo's text as a line list hands it over: each line ends with CR LF.
    QString memoText() const;
    // What the copy puts on the clipboard.
    static QString technicalText(const QString& memoText, const QString& technicalMessage);

    // The statements of the online-accounting path, in the order they run.
    static QString gravaInconsistenciaSql();
    static QString zeraInconsistenciaSql();
    static QString mensagemErroSql();

protected:
    // Centred on the screen, not over the hidden window that owns it.
    void showEvent(QShowEvent* event) override;

private:
    void processarInconsistencias();
    QString traduzir(const QString& message);
};

} // namespace karve::plugin

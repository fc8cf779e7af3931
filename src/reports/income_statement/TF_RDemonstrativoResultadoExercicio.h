#pragma once

#include <QDialog>

namespace karve::reports {

// The income statement window ("Demonstrativo do Resultado do Exercício").
class TF_RDemonstrativoResultadoExercicio : public QDialog {
    Q_OBJECT
public:
    explicit TF_RDemonstrativoResultadoExercicio(QWidget* owner = nullptr);
    // Shows the window modally and waits until it closes.
    int ShowModal();
};

} // namespace karve::reports

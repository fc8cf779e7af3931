/*
 * Constructs the income statement window as a titled, sized QDialog, and ShowModal returns the
 * result of exec().
 */
#include "TF_RDemonstrativoResultadoExercicio.h"

namespace karve::reports {

TF_RDemonstrativoResultadoExercicio::TF_RDemonstrativoResultadoExercicio(QWidget* owner)
    : QDialog(owner) {
    setObjectName(QStringLiteral("F_RDemonstrativoResultadoExercicio"));
    setWindowTitle(QStringLiteral("Demonstrativo do Resultado do Exercício"));
    resize(643, 581);
}

int TF_RDemonstrativoResultadoExercicio::ShowModal() {
    return exec();
}

} // namespace karve::reports

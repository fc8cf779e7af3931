#pragma once

#include "PesquisaDialogBase.h"
#include "PgStyle.h"

class QPushButton;

namespace karve::search {

// The second-generation search dialog: five arguments, no initial order, a
// search button in the panel, no automatic confirmation, ROWID shown.
class TF_PesquisaGlobal2 : public PesquisaDialogBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    karve::db::Query* Query;
    QPushButton* B_Pesquisar;

    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style);
};

} // namespace karve::search

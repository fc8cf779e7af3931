#pragma once

#include "PesquisaDialogBase.h"
#include "PgStyle.h"

namespace karve::search {

// The single-pick search dialog: runs the caller's statement, lets the user
// narrow and sort the rows and returns one column of the picked row.
class TF_PesquisaGlobal5 : public PesquisaDialogBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    karve::db::Query* Query;

    // The value of column ResultField (1-based, over all columns) of the picked
    // row; Null when cancelled or when the result is empty. The statement's
    // failure to open leaves here before the window shows.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString& OrderField);
};

} // namespace karve::search

#pragma once

#include "DetailFigure.h"

#include <QString>

namespace karve::reports {

// Statement texts of a figure's detail, in the host server's dialect, made of
// the single statement's own pieces (IncomeStatementSqlFragments), so each
// row is one the figure adds. Every text gives the same leading columns:
// EMPRESA, FILIAL, DATA (the date that placed the row in the period),
// REGRA_DATA (which date that is), TIPO_DOCUMENTO, DOCUMENTO, ITEM,
// CODIGO_PARCEIRO, NOME_PARCEIRO, CODIGO_MATERIAL, MATERIAL, ALMOXARIFADO;
// then the amounts of the figure's kind, its own amount last (VALOR),
// negative where the row subtracts. Parameters are the statement's, plus
// :detalhe_todos_grupos and :detalhe_grupo (group kinds) and
// :detalhe_conta_modo, :detalhe_conta, :detalhe_objeto_modo and
// :detalhe_objeto (expenses; mode 0 any, 1 none, 2 the code).
class StatementDetailSql {
public:
    static QString text(DetailFigure::Kind kind);
    // The amount columns of the kind, after the leading ones.
    static QStringList amountColumns(DetailFigure::Kind kind);
};

} // namespace karve::reports

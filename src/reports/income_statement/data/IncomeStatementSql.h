#pragma once

#include <QString>

namespace karve::reports {

// Statement texts of the income statement's six queries, in the host
// server's dialect. Every value travels as a named parameter; the value
// lists (warehouses 1, excluded accounts 2, excluded groups 3, purchase
// categories 4) are read from KARVE.CLAUSULA_IN.
class IncomeStatementSql {
public:
    // Stock movement by product group with the report-wide totals. With
    // materialsNarrowed (a family, group, group type P or M or excluded
    // groups leave only some materials) the billing lines are read for those
    // materials only; the figures are the same either way.
    static QString relatorio(bool materialsNarrowed = false);
    // Interest charged from and discounts granted to clients.
    static QString recebimentos();
    // Interest paid to and discounts obtained from suppliers.
    static QString pagamento();
    // Gross profit adjusted by the four financial figures.
    static QString lucroBrutoAtualizado();
    // Expenses by expense account and, optionally, cost object.
    static QString despesaContabil();
    // Net result and its share of sales.
    static QString lucroLiquido();
};

} // namespace karve::reports

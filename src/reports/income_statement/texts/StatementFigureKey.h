#pragma once

#include <QString>
#include <QVariant>

namespace karve::reports {

// The names of the statement's printed figures, in the form the command line
// takes them: "sales:group=10", "client-discounts",
// "expense:account=510,cost-object=2", "expense:no-account", and in a
// comparative statement the column after "@": "sales@period=2",
// "sales@period=total". The printed report tags its figures with them so
// that the preview can say which one the user picked.
class StatementFigureKey {
public:
    // The per-group blocks of the stock table, and their totals (the parts
    // of the cost of the goods sold).
    enum class Block { OpeningStock, Purchases, Sales, ClosingStock };
    enum class Line {
        Sales,
        CostOfGoodsSold,
        ClientDiscounts,
        ClientInterest,
        SupplierDiscounts,
        SupplierInterest
    };

    static QString group(Block block, const QVariant& groupCode);
    static QString total(Block block);
    static QString line(Line line);
    // An expense account, under its cost object when the expenses are broken
    // down by cost object (the row without one then reads only the expenses
    // without one); a null account is the row of expenses paid without one.
    static QString expense(const QVariant& accountCode, const QVariant& costObjectCode,
                           bool byCostObject);
    // The figure in one column of a comparative statement: period 1, 2, ...
    // in print order, or the whole period's column.
    static QString inPeriod(const QString& figure, int period);
    static QString inTotal(const QString& figure);
};

} // namespace karve::reports

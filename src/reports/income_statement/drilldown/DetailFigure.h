#pragma once

#include "IncomeStatementFigures.h"

#include <QList>
#include <QString>
#include <optional>

namespace karve::reports {

// Which column of the statement a figure is read from: a single run, one
// period column of a comparative statement (1, 2, ...) or its whole period.
struct DetailPeriod {
    enum class Kind { Single, Column, Total };
    Kind kind = Kind::Single;
    int column = 0; // 1-based, for Column

    bool operator==(const DetailPeriod&) const = default;
};

// One figure the statement prints, named so that its documents can be read:
// a product group's (or every group's) sales, purchases, opening or closing
// stock; the four client and supplier lines; an expense row (an account, the
// row without an account, under a cost object or not; with neither, every
// expense). Its text form is what the command line takes:
//   sales[:group=N] purchases[:group=N] opening-stock[:group=N]
//   closing-stock[:group=N] client-discounts client-interest
//   supplier-discounts supplier-interest expenses
//   expense:account=N|no-account[,cost-object=N|none]  expense:cost-object=N|none
class DetailFigure {
public:
    enum class Kind {
        Sales,
        Purchases,
        OpeningStock,
        ClosingStock,
        ClientDiscounts,
        ClientInterest,
        SupplierDiscounts,
        SupplierInterest,
        Expense
    };
    // How an expense figure picks its rows by account or by cost object.
    enum class Match { Any, None, Code };

    Kind kind = Kind::Sales;
    std::optional<qint64> group; // group kinds; none: every group
    Match account = Match::Any;
    qint64 accountCode = 0;
    Match costObject = Match::Any;
    qint64 costObjectCode = 0;
    DetailPeriod period;

    bool operator==(const DetailFigure&) const = default;

    bool isGroupKind() const;
    bool isStock() const { return kind == Kind::OpeningStock || kind == Kind::ClosingStock; }

    // "sales:group=10", "expense:account=510,cost-object=2", ... (without the period).
    QString text() const;
    // The text form; throws karve::Exception with a message that lists the
    // valid names for anything else. The period stays Single.
    static DetailFigure parse(const QString& text);
    static QString validNames();

    // What the figure reads in the caption of a detail window: Portuguese (1),
    // Spanish (2) or English (3); other numbers read Portuguese.
    QString caption(int language) const;

    // The figure's value in a run's figures (the value column of a group
    // figure); nothing when the statement prints no such figure.
    std::optional<double> valueIn(const IncomeStatementFigures& figures) const;
    // Every figure a run prints, in print order: each group's four figures,
    // the four group totals, the four client and supplier lines, each
    // expense row and the expense total. The period is left Single.
    static QList<DetailFigure> printedIn(const IncomeStatementFigures& figures);
};

} // namespace karve::reports

/*
 * Builds the text keys that name statement figures for the drill-down. Each key starts from a
 * DetailFigure's own text, and group, inPeriod and inTotal append suffixes to such a key. Codes
 * taken from query values pass through wholeCode, so 12 and 12.0 yield the same key text.
 */
#include "StatementFigureKey.h"

#include "DetailFigure.h"

#include <cmath>
#include <optional>

namespace karve::reports {

namespace {

// The names are DetailFigure's own text, so that the preview names a figure
// exactly as the drill-down reads it back.
DetailFigure::Kind kindOf(StatementFigureKey::Block block) {
    switch (block) {
    case StatementFigureKey::Block::OpeningStock:
        return DetailFigure::Kind::OpeningStock;
    case StatementFigureKey::Block::Purchases:
        return DetailFigure::Kind::Purchases;
    case StatementFigureKey::Block::Sales:
        return DetailFigure::Kind::Sales;
    case StatementFigureKey::Block::ClosingStock:
        return DetailFigure::Kind::ClosingStock;
    }
    // Reached only for a value outside the four blocks.
    return DetailFigure::Kind::Sales;
}

DetailFigure figureOf(DetailFigure::Kind kind) {
    DetailFigure figure;
    figure.kind = kind;
    return figure;
}

// Codes come back from the engines as integers or as whole doubles.
std::optional<qint64> wholeCode(const QVariant& value) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    // 42.0 gives 42; 4.5, an infinite value, a magnitude of 1e15 or more, or a non-numeric value
    // gives nothing.
    if (ok && std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
        return static_cast<qint64>(number);
    return std::nullopt;
}

// A code as the names write it; what is not a whole number as it stands.
QString codeText(const QVariant& value) {
    const std::optional<qint64> code = wholeCode(value);
    // A code that is not whole keeps its own text: 4.5 stays "4.5" and "A1" stays "A1".
    return code ? QString::number(*code) : value.toString();
}

} // namespace

QString StatementFigureKey::group(Block block, const QVariant& groupCode) {
    // A group key is the block's total key plus the group code, for instance ":group=12" for a
    // code of 12.0.
    return total(block) + QStringLiteral(":group=") + codeText(groupCode);
}

QString StatementFigureKey::total(Block block) {
    return figureOf(kindOf(block)).text();
}

QString StatementFigureKey::line(Line line) {
    switch (line) {
    case Line::Sales:
        return figureOf(DetailFigure::Kind::Sales).text();
    case Line::CostOfGoodsSold:
        // Three figures together; the drill-down reads each of its parts.
        return QStringLiteral("cost-of-goods-sold");
    case Line::ClientDiscounts:
        return figureOf(DetailFigure::Kind::ClientDiscounts).text();
    case Line::ClientInterest:
        return figureOf(DetailFigure::Kind::ClientInterest).text();
    case Line::SupplierDiscounts:
        return figureOf(DetailFigure::Kind::SupplierDiscounts).text();
    case Line::SupplierInterest:
        return figureOf(DetailFigure::Kind::SupplierInterest).text();
    }
    // Reached only for a value outside the six lines.
    return QString();
}

QString StatementFigureKey::expense(const QVariant& accountCode, const QVariant& costObjectCode,
                                    bool byCostObject) {
    DetailFigure figure = figureOf(DetailFigure::Kind::Expense);
    // An absent account reads as "no account"; a non-null account that is not a whole number is
    // written as code 0.
    figure.account = DetailFigure::Match::None;
    if (const std::optional<qint64> account = wholeCode(accountCode); !accountCode.isNull()) {
        figure.account = DetailFigure::Match::Code;
        figure.accountCode = account.value_or(0);
    }
    // The condition tests for null, not for a whole code, so a non-whole cost object also becomes
    // code 0. Without a cost object, the figure keeps DetailFigure's default unless the expenses
    // are split by cost object, where it matches only expenses without one.
    if (const std::optional<qint64> object = wholeCode(costObjectCode); !costObjectCode.isNull()) {
        figure.costObject = DetailFigure::Match::Code;
        figure.costObjectCode = object.value_or(0);
    } else if (byCostObject) {
        figure.costObject = DetailFigure::Match::None;
    }
    return figure.text();
}

QString StatementFigureKey::inPeriod(const QString& figure, int period) {
    // inPeriod(key, 2) gives key + "@period=2"; inTotal writes "total" in place of the number.
    return figure + QStringLiteral("@period=") + QString::number(period);
}

QString StatementFigureKey::inTotal(const QString& figure) {
    return figure + QStringLiteral("@period=total");
}

} // namespace karve::reports

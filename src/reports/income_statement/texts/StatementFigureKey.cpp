#include "StatementFigureKey.h"

#include <cmath>

namespace karve::reports {

namespace {

QString blockName(StatementFigureKey::Block block) {
    switch (block) {
    case StatementFigureKey::Block::OpeningStock:
        return QStringLiteral("opening-stock");
    case StatementFigureKey::Block::Purchases:
        return QStringLiteral("purchases");
    case StatementFigureKey::Block::Sales:
        return QStringLiteral("sales");
    case StatementFigureKey::Block::ClosingStock:
        return QStringLiteral("closing-stock");
    }
    return QString();
}

} // namespace

QString StatementFigureKey::code(const QVariant& value) {
    // Codes come back from the engines as integers or as whole doubles.
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok && std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
        return QString::number(static_cast<qint64>(number));
    return value.toString();
}

QString StatementFigureKey::group(Block block, const QVariant& groupCode) {
    return blockName(block) + QStringLiteral(":group=") + code(groupCode);
}

QString StatementFigureKey::total(Block block) {
    return blockName(block);
}

QString StatementFigureKey::line(Line line) {
    switch (line) {
    case Line::Sales:
        return QStringLiteral("sales");
    case Line::CostOfGoodsSold:
        return QStringLiteral("cost-of-goods-sold");
    case Line::ClientDiscounts:
        return QStringLiteral("client-discounts");
    case Line::ClientInterest:
        return QStringLiteral("client-interest");
    case Line::SupplierDiscounts:
        return QStringLiteral("supplier-discounts");
    case Line::SupplierInterest:
        return QStringLiteral("supplier-interest");
    }
    return QString();
}

QString StatementFigureKey::expense(const QVariant& accountCode, const QVariant& costObjectCode,
                                    bool byCostObject) {
    QString key = accountCode.isNull() ? QStringLiteral("expense:no-account")
                                       : QStringLiteral("expense:account=") + code(accountCode);
    if (!costObjectCode.isNull())
        key += QStringLiteral(",cost-object=") + code(costObjectCode);
    else if (byCostObject)
        key += QStringLiteral(",cost-object=none");
    return key;
}

QString StatementFigureKey::inPeriod(const QString& figure, int period) {
    return figure + QStringLiteral("@period=") + QString::number(period);
}

QString StatementFigureKey::inTotal(const QString& figure) {
    return figure + QStringLiteral("@period=total");
}

} // namespace karve::reports

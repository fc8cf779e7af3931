/*
 * Names, parses, captions and evaluates the figures a statement prints. One table ties each Kind
 * to its command-line name, its captions in three languages and, for the four group kinds, the
 * Relatorio column that holds its value; text(), parse() and caption() all read that table.
 * parse() turns a name with comma-separated key=value options into a figure, and text() writes the
 * same form back. valueIn() reads a figure's value from a run's IncomeStatementFigures.
 * printedIn() lists every figure a run prints, built from the same Relatorio and DespesaContabil
 * rows that valueIn() sums.
 */
#include "DetailFigure.h"

#include "Exception.h"
#include "MessageArgument.h"

#include <QStringList>
#include <array>

namespace karve::reports {

namespace {

using Kind = DetailFigure::Kind;
using Match = DetailFigure::Match;

// captions is indexed by language minus one; valueField is null for every kind that is not a group
// kind.
struct KindName {
    Kind kind;
    const char* name;
    std::array<const char*, 3> captions; // Portuguese, Spanish, English
    const char* valueField;              // the group query's value, for group kinds
};

// parse() looks names up here, except "expenses", which it handles before this table because the
// expense row is named "expense".
const KindName kKinds[] = {
    {Kind::Sales, "sales", {"Vendas", "Ventas", "Sales"}, "VENDA_VALOR"},
    {Kind::Purchases, "purchases", {"Compras", "Compras", "Purchases"}, "COMPRA_VALOR"},
    {Kind::OpeningStock,
     "opening-stock",
     {"Estoque Inicial", "Existencias Iniciales", "Opening Stock"},
     "VALOR_ESTOQUE_INICIAL"},
    {Kind::ClosingStock,
     "closing-stock",
     {"Estoque Final", "Existencias Finales", "Closing Stock"},
     "VALOR_ESTOQUE_FINAL"},
    {Kind::ClientDiscounts,
     "client-discounts",
     {"Descontos Concedidos a Clientes", "Descuentos Concedidos a Clientes",
      "Discounts Granted to Clients"},
     nullptr},
    {Kind::ClientInterest,
     "client-interest",
     {"Juros Cobrados de Clientes", "Intereses Cobrados a Clientes", "Interest Charged to Clients"},
     nullptr},
    {Kind::SupplierDiscounts,
     "supplier-discounts",
     {"Descontos Obtidos de Fornecedores", "Descuentos Obtenidos de Proveedores",
      "Discounts Obtained from Suppliers"},
     nullptr},
    {Kind::SupplierInterest,
     "supplier-interest",
     {"Juros Pagos a Fornecedores", "Intereses Pagados a Proveedores",
      "Interest Paid to Suppliers"},
     nullptr},
    {Kind::Expense, "expense", {"Despesas", "Gastos", "Expenses"}, nullptr},
};

// Every Kind value has a row, so the fallback to the first row is reached only for a value outside
// the enum.
const KindName& entry(Kind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind)
            return k;
    return kKinds[0];
}

// Every parse error carries the list of valid names after its own message.
class FigureError : public Exception {
public:
    explicit FigureError(const QString& problem)
        : Exception(problem + QStringLiteral("\n") + DetailFigure::validNames()) {}
};

// Only a whole number of zero or more passes: "12" gives 12, while "-3", "abc" and an empty value
// all throw.
qint64 codeOf(const QString& key, const QString& value) {
    bool ok = false;
    const qint64 code = value.toLongLong(&ok);
    if (!ok || code < 0)
        throw FigureError(
            QStringLiteral("%1: not a code: %2").arg(key, MessageArgument::shown(value)));
    return code;
}

// Both conversions must agree, so a fractional value such as 10.5 fails the double comparison
// against 10.0. A null value never matches, even against code 0.
bool sameCode(const QVariant& value, qint64 code) {
    return !value.isNull() && value.toLongLong() == code && value.toDouble() == double(code);
}

// Any accepts every row, None only rows whose code is null, and Code only rows whose code equals
// the given one.
bool matches(Match match, qint64 code, const QVariant& value) {
    switch (match) {
    case Match::Any:
        return true;
    case Match::None:
        return value.isNull();
    case Match::Code:
        return sameCode(value, code);
    }
    return false;
}

} // namespace

bool DetailFigure::isGroupKind() const {
    return kind == Kind::Sales || kind == Kind::Purchases || kind == Kind::OpeningStock ||
           kind == Kind::ClosingStock;
}

// Writes the form parse() reads. For example, account Code 510 with cost object None gives
// "expense:account=510,cost-object=none", and sales for group 10 gives "sales:group=10".
QString DetailFigure::text() const {
    QString out = QString::fromLatin1(entry(kind).name);
    if (isGroupKind()) {
        if (group)
            out += QStringLiteral(":group=") + QString::number(*group);
        return out;
    }
    if (kind != Kind::Expense)
        return out;
    // With neither filter the only accepted spelling is "expenses", since parse() rejects
    // "expense" without options.
    if (account == Match::Any && costObject == Match::Any)
        return QStringLiteral("expenses");
    QStringList parts;
    if (account == Match::None)
        parts << QStringLiteral("no-account");
    else if (account == Match::Code)
        parts << QStringLiteral("account=") + QString::number(accountCode);
    if (costObject == Match::None)
        parts << QStringLiteral("cost-object=none");
    else if (costObject == Match::Code)
        parts << QStringLiteral("cost-object=") + QString::number(costObjectCode);
    return out + QLatin1Char(':') + parts.join(QLatin1Char(','));
}

QString DetailFigure::validNames() {
    return QStringLiteral(
        "Valid figures: sales, purchases, opening-stock, closing-stock (each for every group, or "
        ":group=N for one), client-discounts, client-interest, supplier-discounts, "
        "supplier-interest, expenses (every expense), expense:account=N, expense:no-account "
        "(either with ,cost-object=N or ,cost-object=none when the expenses are broken down by "
        "cost object), expense:cost-object=N|none.");
}

// The name is whatever comes before the first colon, lowercased; options are split on commas, and
// their keys are lowercased too. For example, " Sales:Group=10 " gives kind Sales with group 10.
DetailFigure DetailFigure::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    const QString name = (colon < 0 ? trimmed : trimmed.left(colon)).toLower();
    const QStringList options =
        colon < 0 ? QStringList{} : trimmed.mid(colon + 1).split(QLatin1Char(','));
    DetailFigure f;
    if (name == QLatin1String("expenses")) {
        if (colon >= 0)
            throw FigureError(
                QStringLiteral("expenses takes no options: %1").arg(MessageArgument::shown(text)));
        f.kind = Kind::Expense;
        return f;
    }
    const KindName* found = nullptr;
    for (const KindName& k : kKinds)
        if (name == QLatin1String(k.name))
            found = &k;
    if (!found)
        throw FigureError(QStringLiteral("unknown figure: %1").arg(MessageArgument::shown(text)));
    f.kind = found->kind;
    // The four client and supplier lines take no options.
    if (colon >= 0 && !f.isGroupKind() && f.kind != Kind::Expense)
        throw FigureError(
            QStringLiteral("%1 takes no options").arg(QString::fromLatin1(found->name)));
    // A bare "expense" is rejected; "expense:" with nothing after the colon yields one empty
    // option, which the loop rejects as unknown.
    if (f.kind == Kind::Expense && colon < 0)
        throw FigureError(QStringLiteral("expense needs account=N, no-account or cost-object=N"));
    bool accountGiven = false;
    bool objectGiven = false;
    // Each key may appear once. group, account and cost-object need "=", while no-account must
    // have none. So "expense:account=5,no-account" throws, because an account choice was already
    // given.
    for (const QString& option : options) {
        const QString o = option.trimmed();
        const qsizetype eq = o.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? o : o.left(eq)).toLower();
        const QString value = eq < 0 ? QString() : o.mid(eq + 1).trimmed();
        if (f.isGroupKind() && key == QLatin1String("group") && eq >= 0 && !f.group) {
            f.group = codeOf(key, value);
        } else if (f.kind == Kind::Expense && key == QLatin1String("account") && eq >= 0 &&
                   !accountGiven) {
            f.account = Match::Code;
            f.accountCode = codeOf(key, value);
            accountGiven = true;
        } else if (f.kind == Kind::Expense && key == QLatin1String("no-account") && eq < 0 &&
                   !accountGiven) {
            f.account = Match::None;
            accountGiven = true;
        } else if (f.kind == Kind::Expense && key == QLatin1String("cost-object") && eq >= 0 &&
                   !objectGiven) {
            // "none" is matched case-insensitively; any other value must be a code.
            if (value.toLower() == QLatin1String("none"))
                f.costObject = Match::None;
            else {
                f.costObject = Match::Code;
                f.costObjectCode = codeOf(key, value);
            }
            objectGiven = true;
        } else {
            throw FigureError(
                QStringLiteral("%1: unknown or repeated option: %2")
                    .arg(QString::fromLatin1(found->name), MessageArgument::shown(o)));
        }
    }
    return f;
}

// Language 3 gives index 2 (English); 0, 4 or a negative number falls back to index 0
// (Portuguese). For example, closing stock for group 7 in English reads "Closing Stock - Group 7",
// and for every group "Closing Stock - all groups".
QString DetailFigure::caption(int language) const {
    const int l = language >= 1 && language <= 3 ? language - 1 : 0;
    QString out = QString::fromUtf8(entry(kind).captions[static_cast<size_t>(l)]);
    static const std::array<const char*, 3> groupWord{"Grupo", "Grupo", "Group"};
    static const std::array<const char*, 3> allGroups{"todos os grupos", "todos los grupos",
                                                      "all groups"};
    static const std::array<const char*, 3> accountWord{"Conta", "Cuenta", "Account"};
    static const std::array<const char*, 3> noAccount{"Sem Conta Contábil", "Sin Cuenta Contable",
                                                      "No Account"};
    static const std::array<const char*, 3> objectWord{"Objeto de Custo", "Objeto de Costo",
                                                       "Cost Object"};
    static const std::array<const char*, 3> noObject{"Sem Objeto de Custo", "Sin Objeto de Costo",
                                                     "No Cost Object"};
    const auto word = [l](const std::array<const char*, 3>& words) {
        return QString::fromUtf8(words[static_cast<size_t>(l)]);
    };
    if (isGroupKind())
        return out + QStringLiteral(" - ") +
               (group ? word(groupWord) + QLatin1Char(' ') + QString::number(*group)
                      : word(allGroups));
    if (kind != Kind::Expense)
        return out;
    // An expense adds its account part, then its cost-object part. For example: "Expenses -
    // Account 510 - No Cost Object".
    if (account == Match::Code)
        out += QStringLiteral(" - ") + word(accountWord) + QLatin1Char(' ') +
               QString::number(accountCode);
    else if (account == Match::None)
        out += QStringLiteral(" - ") + word(noAccount);
    if (costObject == Match::Code)
        out += QStringLiteral(" - ") + word(objectWord) + QLatin1Char(' ') +
               QString::number(costObjectCode);
    else if (costObject == Match::None)
        out += QStringLiteral(" - ") + word(noObject);
    return out;
}

// The client and supplier lines come straight from the figures. Group kinds sum their table column
// over Relatorio rows. Expenses either use the total or sum VALOR over the matching
// DespesaContabil rows.
std::optional<double> DetailFigure::valueIn(const IncomeStatementFigures& figures) const {
    using F = IncomeStatementFigures;
    switch (kind) {
    case Kind::ClientDiscounts:
        return figures.clientDiscounts();
    case Kind::ClientInterest:
        return figures.clientInterest();
    case Kind::SupplierDiscounts:
        return figures.supplierDiscounts();
    case Kind::SupplierInterest:
        return figures.supplierInterest();
    default:
        break;
    }
    if (isGroupKind()) {
        const QueryRows& rows = figures.query(F::Relatorio);
        // Sales for every group is taken from figures.sales() rather than from the row sum; the
        // other three group kinds always sum their rows.
        if (kind == Kind::Sales && !group)
            return figures.sales();
        const QString field = QString::fromLatin1(entry(kind).valueField);
        double sum = 0;
        bool any = false;
        for (int r = 0; r < rows.rows.size(); ++r) {
            if (group && !sameCode(rows.value(r, QStringLiteral("CODIGO_GRUPO")), *group))
                continue;
            sum += rows.value(r, field).toDouble();
            any = true;
        }
        // A named group with no row yields nothing, while every group over no rows sums to 0.
        if (group && !any)
            return std::nullopt;
        return sum;
    }
    // With no filter the expense total is read directly, so it has a value even when no
    // DespesaContabil row exists.
    if (account == Match::Any && costObject == Match::Any)
        return figures.totalExpenses();
    const QueryRows& rows = figures.query(F::DespesaContabil);
    double sum = 0;
    bool any = false;
    for (int r = 0; r < rows.rows.size(); ++r) {
        if (!matches(account, accountCode, rows.value(r, QStringLiteral("CODIGO_EMPENHO"))) ||
            !matches(costObject, costObjectCode,
                     rows.value(r, QStringLiteral("CODIGO_OBJETO_CUSTO"))))
            continue;
        // Without the breakdown no row has a cost object to pick.
        if (costObject != Match::Any &&
            rows.value(r, QStringLiteral("DESCRICAO_OBJETO_CUSTO")).isNull())
            continue;
        sum += rows.value(r, QStringLiteral("VALOR")).toDouble();
        any = true;
    }
    // A filtered expense figure with no matching row yields nothing rather than 0.
    if (!any)
        return std::nullopt;
    return sum;
}

// Group codes are collected in first-seen order: rows for groups 10, 20, 10 give [10, 20], so 8
// group figures come before the 4 all-group figures. A null group code reads as 0.
QList<DetailFigure> DetailFigure::printedIn(const IncomeStatementFigures& figures) {
    using F = IncomeStatementFigures;
    QList<DetailFigure> out;
    QList<qint64> groups;
    const QueryRows& rel = figures.query(F::Relatorio);
    for (int r = 0; r < rel.rows.size(); ++r) {
        const qint64 g = rel.value(r, QStringLiteral("CODIGO_GRUPO")).toLongLong();
        if (!groups.contains(g))
            groups << g;
    }
    // Each group's figures come in this order: opening stock, purchases, sales, closing stock.
    const Kind groupKinds[] = {Kind::OpeningStock, Kind::Purchases, Kind::Sales,
                               Kind::ClosingStock};
    for (qint64 g : groups)
        for (Kind k : groupKinds) {
            DetailFigure f;
            f.kind = k;
            f.group = g;
            out << f;
        }
    for (Kind k : groupKinds) {
        DetailFigure f;
        f.kind = k;
        out << f;
    }
    for (Kind k : {Kind::ClientDiscounts, Kind::ClientInterest, Kind::SupplierDiscounts,
                   Kind::SupplierInterest}) {
        DetailFigure f;
        f.kind = k;
        out << f;
    }
    const QueryRows& exp = figures.query(F::DespesaContabil);
    // Each DespesaContabil row gives one figure, so a repeated row gives a repeated figure. The
    // cost-object filter is set only when the row has a description, which means a breakdown by
    // cost object; otherwise it stays Any.
    for (int r = 0; r < exp.rows.size(); ++r) {
        DetailFigure f;
        f.kind = Kind::Expense;
        const QVariant account = exp.value(r, QStringLiteral("CODIGO_EMPENHO"));
        f.account = account.isNull() ? Match::None : Match::Code;
        f.accountCode = account.isNull() ? 0 : account.toLongLong();
        if (!exp.value(r, QStringLiteral("DESCRICAO_OBJETO_CUSTO")).isNull()) {
            const QVariant object = exp.value(r, QStringLiteral("CODIGO_OBJETO_CUSTO"));
            f.costObject = object.isNull() ? Match::None : Match::Code;
            f.costObjectCode = object.isNull() ? 0 : object.toLongLong();
        }
        out << f;
    }
    // Both filters stay Any, so this last figure is the expense total, whose text is "expenses".
    DetailFigure total;
    total.kind = Kind::Expense;
    out << total;
    return out;
}

} // namespace karve::reports

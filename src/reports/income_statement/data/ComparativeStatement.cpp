/*
 * Runs the statement for several periods and lays the columns out side by side. run checks the
 * column limit, writes the value lists and opens one read snapshot. When the split has a total, it
 * adds the whole period as a last column, then reads every column through ComparativeData::read.
 * setFigures stores the columns and rebuilds the lines. buildLines takes the fixed lines from each
 * column's first rows and merges every column's expense rows into one map ordered by cost object
 * and account, putting a cost object line above each group. It then fills each line's share of
 * sales and its change from the column before.
 */
#include "ComparativeStatement.h"

#include "ComparativeColumnLimit.h"
#include "ComparativeData.h"
#include "DecimalSum.h"
#include "Exception.h"
#include "IncomeStatementData.h"
#include "ReadSnapshot.h"
#include "StatementFigureKey.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace karve::reports {

namespace {

// An expense row's identity across columns, in the expense query's order:
// cost object code, its description, account code, account description, with
// nulls last.
struct ExpenseKey {
    QVariant objectCode;
    QString objectName;
    QVariant accountCode;
    QString accountName;
};

int compareNullsLast(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? 1 : -1);
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Same rule for text: a null QString sorts after any text, and otherwise QString::compare decides,
// case-sensitively.
int compareTextNullsLast(const QString& a, const QString& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? 1 : -1);
    return a.compare(b);
}

// Strict ordering for std::map, field by field, where the first difference decides. Rows whose
// four fields all compare equal share one map entry, so their values are added together.
bool operator<(const ExpenseKey& a, const ExpenseKey& b) {
    if (int c = compareNullsLast(a.objectCode, b.objectCode))
        return c < 0;
    if (int c = compareTextNullsLast(a.objectName, b.objectName))
        return c < 0;
    if (int c = compareNullsLast(a.accountCode, b.accountCode))
        return c < 0;
    return compareTextNullsLast(a.accountName, b.accountName) < 0;
}

// Null text columns stay null QStrings, so they sort last, and a null cost object description
// doesn't switch on grouping by cost object.
ExpenseKey keyOf(const QueryRows& rows, int row) {
    auto text = [&](const char* field) {
        const QVariant v = rows.value(row, QString::fromLatin1(field));
        return v.isNull() ? QString() : v.toString();
    };
    return ExpenseKey{rows.value(row, QStringLiteral("CODIGO_OBJETO_CUSTO")),
                      text("DESCRICAO_OBJETO_CUSTO"),
                      rows.value(row, QStringLiteral("CODIGO_EMPENHO")), text("CONTA_CONTABIL")};
}

// A code as integer text, for example 12.0 gives "12"; null gives an empty string.
QString codeText(const QVariant& code) {
    return code.isNull() ? QString() : QString::number(code.toLongLong());
}

// Payments without a cost line have no account; the line still needs a name.
QString accountCaption(const ExpenseKey& key) {
    const QString code = codeText(key.accountCode);
    // With no account code the caption is the description, or the fixed caption when that is empty
    // too; otherwise it is "code - description", for example 3 and "Rent" give "3 - Rent".
    if (code.isEmpty())
        return key.accountName.isEmpty() ? QStringLiteral("Sem Conta Contábil") : key.accountName;
    return code + QStringLiteral(" - ") + key.accountName;
}

// A cost object without a code shows only its description.
QString objectCaption(const ExpenseKey& key) {
    const QString code = codeText(key.objectCode);
    return code.isEmpty() ? key.objectName : code + QStringLiteral(" - ") + key.objectName;
}

ComparativeLine line(ComparativeLine::Kind kind, const QString& caption, QList<double> values,
                     const QString& figure = QString()) {
    ComparativeLine l;
    l.kind = kind;
    l.caption = caption;
    l.values = std::move(values);
    l.figure = figure;
    return l;
}

} // namespace

// Example: before 200 and now 150 give (150 − 200) / 200 × 100 = −25; before −200 and now −100
// give +50.
std::optional<double> ComparativeStatement::change(double before, double now) {
    if (before == 0)
        return std::nullopt;
    return (now - before) / std::fabs(before) * 100;
}

// Example: value 30 against sales 120 gives 25.
std::optional<double> ComparativeStatement::share(double value, double sales) {
    if (sales == 0)
        return std::nullopt;
    return value / sales * 100;
}

QList<ComparativeLine>
ComparativeStatement::buildLines(const QList<IncomeStatementFigures>& columns, bool lastIsTotal) {
    using Kind = ComparativeLine::Kind;
    // Calls the given figure getter on every column, giving one value per column in column order.
    auto each = [&](double (IncomeStatementFigures::*figure)() const) {
        QList<double> out;
        for (const IncomeStatementFigures& c : columns)
            out << (c.*figure)();
        return out;
    };
    using Figure = StatementFigureKey::Line;
    QList<ComparativeLine> lines;
    // Result lines get no figure key, since they are sums of other lines and have no documents of
    // their own.
    lines << line(Kind::Figure, QStringLiteral("Vendas"), each(&IncomeStatementFigures::sales),
                  StatementFigureKey::line(Figure::Sales))
          << line(Kind::Figure, QStringLiteral("Custo das Mercadorias Vendidas"),
                  each(&IncomeStatementFigures::costOfGoodsSold),
                  StatementFigureKey::line(Figure::CostOfGoodsSold))
          << line(Kind::Result, QStringLiteral("LUCRO BRUTO"),
                  each(&IncomeStatementFigures::grossProfit))
          << line(Kind::Figure, QStringLiteral("Descontos Concedidos a Clientes (-)"),
                  each(&IncomeStatementFigures::clientDiscounts),
                  StatementFigureKey::line(Figure::ClientDiscounts))
          << line(Kind::Figure, QStringLiteral("Juros Cobrados de Clientes (+)"),
                  each(&IncomeStatementFigures::clientInterest),
                  StatementFigureKey::line(Figure::ClientInterest))
          << line(Kind::Figure, QStringLiteral("Descontos Obtidos de Fornecedores (+)"),
                  each(&IncomeStatementFigures::supplierDiscounts),
                  StatementFigureKey::line(Figure::SupplierDiscounts))
          << line(Kind::Figure, QStringLiteral("Juros Pagos a Fornecedores (-)"),
                  each(&IncomeStatementFigures::supplierInterest),
                  StatementFigureKey::line(Figure::SupplierInterest))
          << line(Kind::Result, QStringLiteral("LUCRO BRUTO ATUALIZADO"),
                  each(&IncomeStatementFigures::updatedGrossProfit));

    // Every expense row of any column; a column without it shows 0.
    std::map<ExpenseKey, QList<double>> expenses;
    // Turns true once any column has an expense row with a cost object description. Every expense
    // line is then grouped under a cost object line, and rows without an object sort last as their
    // own group.
    bool byCostObject = false;
    for (int c = 0; c < columns.size(); ++c) {
        const QueryRows& rows = columns.at(c).query(IncomeStatementFigures::DespesaContabil);
        for (int r = 0; r < rows.rows.size(); ++r) {
            const ExpenseKey key = keyOf(rows, r);
            byCostObject = byCostObject || !key.objectName.isNull();
            // operator[] adds an empty list for a new key; it is filled with one zero per column,
            // so a column lacking the row shows 0.
            QList<double>& values = expenses[key];
            if (values.isEmpty())
                values = QList<double>(columns.size(), 0.0);
            // A null VALOR reads as 0.
            values[c] += rows.value(r, QStringLiteral("VALOR")).toDouble();
        }
    }
    // A cost object's line is the sum of its accounts, added as the server
    // adds (exact decimals, one rounding).
    const ExpenseKey* object = nullptr;
    // Stays −1 until the first cost object line, so without grouping both loops below add nothing.
    qsizetype objectLine = -1;
    QList<DecimalSum> objectSums;
    // Writes the finished group's exact sums into its line. It must run before a new group starts
    // and once after the loop, or that object's line would keep its zeros.
    const auto closeObject = [&] {
        for (int c = 0; objectLine >= 0 && c < objectSums.size(); ++c)
            objectSums.at(c).toDouble(&lines[objectLine].values[c]);
    };
    for (const auto& [key, values] : expenses) {
        // The map sorts by object code and description first, so each object's accounts come one
        // after another, and a change in either field starts a new group.
        if (byCostObject && (!object || compareNullsLast(object->objectCode, key.objectCode) != 0 ||
                             object->objectName != key.objectName)) {
            closeObject();
            // Points into a map node, which stays valid because the map is not changed during this
            // loop.
            object = &key;
            objectLine = lines.size();
            objectSums = QList<DecimalSum>(columns.size());
            // The object line starts at zeros and gets its values from closeObject once its
            // accounts are added.
            lines << line(Kind::CostObject, objectCaption(key), QList<double>(columns.size(), 0.0));
        }
        for (int c = 0; objectLine >= 0 && c < values.size(); ++c)
            objectSums[c].add(values.at(c));
        lines << line(Kind::Expense, accountCaption(key), values,
                      StatementFigureKey::expense(key.accountCode, key.objectCode, byCostObject));
    }
    closeObject();
    // The expense total and net result come from each column's own queries, not from the lines
    // above.
    lines << line(Kind::ExpenseTotal, QStringLiteral("TOTAL DAS DESPESAS"),
                  each(&IncomeStatementFigures::totalExpenses))
          << line(Kind::Result, QStringLiteral("LUCRO LIQUIDO NO PERÍODO"),
                  each(&IncomeStatementFigures::netResult));

    const QList<double> sales = each(&IncomeStatementFigures::sales);
    for (ComparativeLine& l : lines) {
        for (int c = 0; c < columns.size(); ++c) {
            l.vertical << share(l.values.at(c), sales.at(c));
            // A column is compared only with the one before it: with three periods and a total,
            // columns 1 and 2 get a change, while column 0 and the total column stay empty.
            const bool compared = c > 0 && !(lastIsTotal && c == columns.size() - 1);
            l.horizontal << (compared ? change(l.values.at(c - 1), l.values.at(c))
                                      : std::optional<double>());
        }
    }
    return lines;
}

void ComparativeStatement::run(const IncomeStatementParameters& params, PeriodSplit split,
                               bool baseDateFollowsPeriod) {
    const StatementPeriod chosen{params.from, params.to};
    // Callers refuse this first with their own message; a statement of
    // thousands of columns would hold the window for minutes.
    if (const std::optional<QString> refusal = ComparativeColumnLimit::refusal(chosen, split))
        throw Exception(*refusal);
    // The columns of the split, in print order.
    const QList<StatementPeriod> periods = ComparativePeriods::periods(chosen, split);
    const bool withTotal = ComparativePeriods::hasTotal(split);
    // Written before the snapshot starts; an empty warehouse list throws here, before anything is
    // read.
    IncomeStatementData::writeValueLists(params);
    // Every column from one snapshot: the columns agree with each other even
    // while others write.
    db::ReadSnapshot snapshot;
    // The whole period overlaps the others; it is read with them, as one
    // more period.
    QList<StatementPeriod> read = periods;
    // Appended last, where buildLines and columnCaption expect the total column.
    if (withTotal)
        read << chosen;
    // One base date per column, in column order: each column's own end with baseDateFollowsPeriod,
    // otherwise the chosen base date for all.
    QList<double> baseDates;
    for (const StatementPeriod& period : read)
        baseDates << (baseDateFollowsPeriod ? period.to : params.baseDate);
    QList<IncomeStatementFigures> columns = ComparativeData::read(params, read, baseDates);
    setFigures(std::move(columns), split, withTotal);
}

// Replaces any earlier columns and rebuilds the lines from them, so the lines always match the
// columns.
void ComparativeStatement::setFigures(QList<IncomeStatementFigures> columns, PeriodSplit split,
                                      bool withTotal) {
    m_columns = std::move(columns);
    m_split = split;
    m_hasTotal = withTotal;
    m_lines = buildLines(m_columns, withTotal);
}

// The last column reads "Total" only when the statement has one; every other caption comes from
// that column's period and the split.
QString ComparativeStatement::columnCaption(int column) const {
    if (m_hasTotal && column == m_columns.size() - 1)
        return QStringLiteral("Total");
    return ComparativePeriods::caption(m_columns.at(column).period, m_split);
}

} // namespace karve::reports

#pragma once

#include "ComparativePeriods.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

namespace karve::db {
class Query;
}

namespace karve::reports {

class IncomeStatementData;

// The rows of one query as they were read: field names in order and values.
struct QueryRows {
    QString name;
    QStringList fields;
    QList<QVariantList> rows;

    int fieldIndex(const QString& field) const;
    QVariant value(int row, const QString& field) const;
    // The field of the first row as a number; 0 without rows, as the report
    // run reads an empty query.
    double first(const QString& field) const;

    static QueryRows read(db::Query* query);
};

// Everything one statement run produced, kept after its queries close: the
// rows of the six queries, in the order the run opens them.
struct IncomeStatementFigures {
    enum QueryIndex {
        Relatorio,
        Recebimentos,
        Pagamento,
        LucroBrutoAtualizado,
        DespesaContabil,
        LucroLiquido,
        QueryCount
    };

    StatementPeriod period;
    std::array<QueryRows, QueryCount> queries;

    const QueryRows& query(QueryIndex index) const { return queries[index]; }

    // The statement's lines as the printed report shows them.
    double sales() const { return queries[Relatorio].first(QStringLiteral("VALOR_TOTAL_VENDA")); }
    double costOfGoodsSold() const { return queries[Relatorio].first(QStringLiteral("SALDO")); }
    double grossProfit() const { return queries[Relatorio].first(QStringLiteral("LUCRO_BRUTO")); }
    double clientDiscounts() const {
        return queries[Recebimentos].first(QStringLiteral("DESCONTO"));
    }
    double clientInterest() const {
        return queries[Recebimentos].first(QStringLiteral("ACRESCIMO"));
    }
    double supplierDiscounts() const {
        return queries[Pagamento].first(QStringLiteral("PAGAMENTO_DESCONTO"));
    }
    double supplierInterest() const {
        return queries[Pagamento].first(QStringLiteral("PAGAMENTO_ACRESCIMO"));
    }
    double updatedGrossProfit() const {
        return queries[LucroBrutoAtualizado].first(QStringLiteral("LUCRO_BRUTO_ATUALIZADO"));
    }
    double totalExpenses() const {
        return queries[DespesaContabil].first(QStringLiteral("VALOR_TOTAL"));
    }
    double netResult() const {
        return queries[LucroLiquido].first(QStringLiteral("LUCRO_LIQUIDO"));
    }

    // Reads the six open queries of a run.
    static IncomeStatementFigures read(const IncomeStatementData& data,
                                       const StatementPeriod& period);
    // "Qr_Relatorio", ... in QueryIndex order.
    static QString queryName(int index);
};

} // namespace karve::reports

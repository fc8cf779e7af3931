/*
 * Copies a finished run's rows into plain values so its figures outlive the queries.
 * QueryRows::read walks a query from first row to eof, collecting field names and values, and then
 * rewinds it. Lookups by field name ignore case and give null, which reads as 0, for a missing
 * field or row. IncomeStatementFigures::read reads the six queries in QueryIndex order and tags
 * them with the column's period.
 */
#include "IncomeStatementFigures.h"

#include "IncomeStatementData.h"

#include "Field.h"
#include "Query.h"

namespace karve::reports {

// Linear search that ignores case and returns the first match, or −1 when the field is absent.
int QueryRows::fieldIndex(const QString& field) const {
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant QueryRows::value(int row, const QString& field) const {
    const int column = fieldIndex(field);
    if (column < 0 || row < 0 || row >= rows.size())
        return {};
    return rows.at(row).value(column);
}

double QueryRows::first(const QString& field) const {
    return value(0, field).toDouble();
}

QueryRows QueryRows::read(db::Query* query) {
    QueryRows out;
    out.name = query->objectName();
    for (int c = 0; c < query->fieldCount(); ++c)
        out.fields << query->field(c)->fieldName();
    for (query->first(); !query->eof(); query->next()) {
        QVariantList row;
        row.reserve(out.fields.size());
        for (int c = 0; c < query->fieldCount(); ++c)
            row << query->field(c)->value();
        out.rows << row;
    }
    // Rewound so a report reading the same query afterwards starts at the top.
    query->first();
    return out;
}

IncomeStatementFigures IncomeStatementFigures::read(const IncomeStatementData& data,
                                                    const StatementPeriod& period) {
    IncomeStatementFigures f;
    f.period = period;
    db::Query* const sources[QueryCount] = {data.relatorio(),       data.recebimentos(),
                                            data.pagamento(),       data.lucroBrutoAtualizado(),
                                            data.despesaContabil(), data.lucroLiquido()};
    for (int i = 0; i < QueryCount; ++i)
        f.queries[static_cast<size_t>(i)] = QueryRows::read(sources[i]);
    return f;
}

// The index is a QueryIndex value below QueryCount.
QString IncomeStatementFigures::queryName(int index) {
    static const char* const names[QueryCount] = {"Qr_Relatorio",       "Qr_Recebimentos",
                                                  "Qr_Pagamento",       "Qr_LucroBrutoAtualizado",
                                                  "Qr_DespesaContabil", "Qr_LucroLiquido"};
    return QString::fromLatin1(names[index]);
}

} // namespace karve::reports

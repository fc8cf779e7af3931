#pragma once

#include "IncomeStatementParameters.h"

#include <QList>
#include <QObject>
#include <QString>

namespace karve::db {
class Query;
}

namespace karve::reports {

// The six queries of the income statement and the chain that opens them:
// opening Qr_Relatorio opens the five financial queries in a fixed order,
// each fed from the ones opened before it. The queries stay open after a
// run so a report can read them.
class IncomeStatementData : public QObject {
    Q_OBJECT
public:
    explicit IncomeStatementData(QObject* parent = nullptr);
    ~IncomeStatementData() override;

    // Writes value lists 1 to 4, sets the main query's parameters and opens
    // it (which opens the rest). Throws karve::Exception for an empty warehouse
    // list; server errors propagate as EDatabaseError.
    void run(const IncomeStatementParameters& params);
    // The two steps of run, for a caller that writes the lists as it reads them.
    static void writeValueLists(const IncomeStatementParameters& params);
    void open(const IncomeStatementParameters& params);

    // Rewrites one value list of KARVE.CLAUSULA_IN: clears the key, then
    // inserts each value as text, the way the server helper routines do.
    static void writeValueList(int key, const QList<qint64>& values);

    // True when a filter leaves only some materials (family, group, group
    // type P or M, excluded groups): the main query then reads the billing
    // lines of those materials only.
    static bool narrowsMaterials(const IncomeStatementParameters& params);

    // Keeps every row of the six queries and lets go of the connection that
    // read them (see Query::keepRowsOnly): the run's connection may close.
    void keepRowsOnly();
    // Closes the six queries.
    void close();

    db::Query* relatorio() const { return m_relatorio; }
    db::Query* recebimentos() const { return m_recebimentos; }
    db::Query* pagamento() const { return m_pagamento; }
    db::Query* lucroBrutoAtualizado() const { return m_lucroBrutoAtualizado; }
    db::Query* despesaContabil() const { return m_despesaContabil; }
    db::Query* lucroLiquido() const { return m_lucroLiquido; }

    // Set by the expense query's after-open: the expense block shows only
    // when there is at least one expense row.
    bool expenseRegionVisible() const { return m_expenseRegionVisible; }

private:
    QList<db::Query*> queries() const;
    void relatorioAfterOpen();
    void despesaContabilAfterOpen();

    IncomeStatementParameters m_params;
    db::Query* m_relatorio;
    db::Query* m_recebimentos;
    db::Query* m_pagamento;
    db::Query* m_lucroBrutoAtualizado;
    db::Query* m_despesaContabil;
    db::Query* m_lucroLiquido;
    bool m_expenseRegionVisible = false;
};

} // namespace karve::reports

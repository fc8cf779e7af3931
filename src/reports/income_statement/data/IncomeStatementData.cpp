/*
 * Runs the single-period income statement on the server. The constructor creates six named queries
 * on the Data_Base connection and hooks the after-open of the main query and the expense query.
 * run writes four value lists to KARVE.CLAUSULA_IN in one committed batch, then opens the main
 * query inside a read snapshot. The main query's after-open opens receipts, payments and expenses
 * with its company and dates, and their first rows feed the updated gross profit query. That
 * result, the expense total and sales then feed the net profit query. The queries belong to this
 * object and stay open until close or keepRowsOnly.
 */
#include "IncomeStatementData.h"

#include "IncomeStatementSql.h"
#include "StatementRunProgress.h"

#include "Exception.h"
#include "Query.h"
#include "ReadSnapshot.h"
#include "WriteBatch.h"

#include <algorithm>

namespace karve::reports {

namespace {

// The query is parented to the given QObject, so it is deleted with it; all six use the same named
// connection.
db::Query* makeQuery(QObject* parent, const QString& name, const QString& sql) {
    auto* q = new db::Query(parent);
    q->setObjectName(name);
    q->setDatabaseName(QStringLiteral("Data_Base"));
    q->setSqlText(sql);
    return q;
}

// A field read on an empty result reads 0.
double firstValue(db::Query* q, const QString& field) {
    if (!q->active() || q->isEmpty())
        return 0;
    q->first();
    return q->fieldByName(field)->asFloat();
}

// Closes first so the new values apply on the next open. Company and dates are copied from the
// main query's parameters, so each query reads exactly the period the main query read.
void setPeriod(db::Query* q, const IncomeStatementParameters& p, db::Query* relatorio) {
    q->close();
    q->paramByName(QStringLiteral("CODIGO_EMPRESA"))
        .setAsFloat(relatorio->paramByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    q->paramByName(QStringLiteral("DATA_INICIAL"))
        .setAsDateTime(relatorio->paramByName(QStringLiteral("DATA_INICIAL")).asDateTime());
    q->paramByName(QStringLiteral("DATA_FINAL"))
        .setAsDateTime(relatorio->paramByName(QStringLiteral("DATA_FINAL")).asDateTime());
    q->paramByName(QStringLiteral("DATA_BASE")).setAsDate(p.baseDate);
    q->paramByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).setAsFloat(p.branch);
}

} // namespace

// The main query starts with the default text; open swaps it for the narrowed text when a filter
// needs it.
IncomeStatementData::IncomeStatementData(QObject* parent)
    : QObject(parent),
      m_relatorio(makeQuery(this, QStringLiteral("Qr_Relatorio"), IncomeStatementSql::relatorio())),
      m_recebimentos(
          makeQuery(this, QStringLiteral("Qr_Recebimentos"), IncomeStatementSql::recebimentos())),
      m_pagamento(makeQuery(this, QStringLiteral("Qr_Pagamento"), IncomeStatementSql::pagamento())),
      m_lucroBrutoAtualizado(makeQuery(this, QStringLiteral("Qr_LucroBrutoAtualizado"),
                                       IncomeStatementSql::lucroBrutoAtualizado())),
      m_despesaContabil(makeQuery(this, QStringLiteral("Qr_DespesaContabil"),
                                  IncomeStatementSql::despesaContabil())),
      m_lucroLiquido(
          makeQuery(this, QStringLiteral("Qr_LucroLiquido"), IncomeStatementSql::lucroLiquido())) {
    // The whole chain runs inside the main query's open call, and so inside the snapshot that open
    // holds.
    m_relatorio->afterOpen = [this](db::Query*) { relatorioAfterOpen(); };
    m_despesaContabil->afterOpen = [this](db::Query*) { despesaContabilAfterOpen(); };
}

IncomeStatementData::~IncomeStatementData() = default;

namespace {

// Values written by one statement: a round trip per value made a long list
// cost seconds on the server, and a statement of many more rows costs the
// server more to plan than the round trips it saves (20,000 values: 5.3 s
// one by one or 250 at a time, 1.4 s 25 at a time).
constexpr int kValuesPerInsert = 25;

// One INSERT that shares :CHAVE across count SELECTs; count 2 gives :DADOS0 and :DADOS1 joined by
// UNION ALL.
QString valueListInsert(int count) {
    QStringList rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("SELECT :CHAVE , :DADOS%1 FROM DUAL").arg(i);
    return QStringLiteral("INSERT INTO KARVE.CLAUSULA_IN ( CHAVE , NUMERO ) ") +
           rows.join(QStringLiteral(" UNION ALL "));
}

} // namespace

// Clears the key, then inserts in chunks of kValuesPerInsert: 60 values give chunks of 25, 25 and
// 10. An empty list only clears the key.
void IncomeStatementData::writeValueList(int key, const QList<qint64>& values) {
    db::Query clear;
    clear.setSqlText(QStringLiteral("DELETE KARVE.CLAUSULA_IN WHERE CHAVE = :Chave"));
    clear.paramByName(QStringLiteral("Chave")).setAsInteger(key);
    clear.execSql();
    db::Query insert;
    for (qsizetype first = 0; first < values.size(); first += kValuesPerInsert) {
        const int count =
            static_cast<int>(std::min<qsizetype>(kValuesPerInsert, values.size() - first));
        const QString text = valueListInsert(count);
        // Full chunks reuse one text; only a shorter last chunk changes it.
        if (insert.sqlText() != text)
            insert.setSqlText(text);
        insert.paramByName(QStringLiteral("CHAVE")).setAsInteger(key);
        for (int i = 0; i < count; ++i)
            insert.paramByName(QStringLiteral("DADOS%1").arg(i))
                .setAsString(QString::number(values.at(first + i)));
        insert.execSql();
    }
}

// A family or group of 0 means no filter on it.
bool IncomeStatementData::narrowsMaterials(const IncomeStatementParameters& params) {
    return params.family != 0 || params.group != 0 || params.groupType == 'P' ||
           params.groupType == 'M' || !params.excludedGroups.isEmpty();
}

void IncomeStatementData::run(const IncomeStatementParameters& params) {
    writeValueLists(params);
    open(params);
}

// The four lists are written in one batch and committed together at the end; an empty warehouse
// list throws before that commit.
void IncomeStatementData::writeValueLists(const IncomeStatementParameters& params) {
    db::WriteBatch batch;
    writeValueList(1, params.warehouses);
    if (params.warehouses.isEmpty())
        throw Exception(QStringLiteral("Atenção! O Almoxarifado deve ser informado!."));
    writeValueList(2, params.excludedAccounts);
    writeValueList(3, params.excludedGroups);
    writeValueList(4, params.categories);
    batch.commit();
}

void IncomeStatementData::open(const IncomeStatementParameters& params) {
    // Stored first, because the after-open chain reads m_params.
    m_params = params;
    // A statement still reading keeps its files at the state it began with;
    // all of them end before the new snapshot starts.
    close();
    // The six statements read one state of the database, even while others
    // write.
    db::ReadSnapshot snapshot;
    // Parameter values survive a change of text.
    const QString text = IncomeStatementSql::relatorio(narrowsMaterials(params));
    // The text only differs when narrowsMaterials changes from one run to the next.
    if (m_relatorio->sqlText() != text)
        m_relatorio->setSqlText(text);
    m_relatorio->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(params.company);
    m_relatorio->paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(params.from);
    m_relatorio->paramByName(QStringLiteral("DATA_FINAL")).setAsDate(params.to);
    m_relatorio->paramByName(QStringLiteral("CODIGO_FAMILIA")).setAsFloat(params.family);
    m_relatorio->paramByName(QStringLiteral("CODIGO_GRUPO")).setAsFloat(params.group);
    m_relatorio->paramByName(QStringLiteral("TIPO"))
        .setAsString(QString(QLatin1Char(params.groupType)));
    // Opening the main query is the stock step; the later steps are reported from its after-open.
    StatementRunProgress::step(StatementStep::Stock);
    // Returns only after the after-open chain has opened the other five queries.
    m_relatorio->open();
}

// The six queries, used by keepRowsOnly and close.
QList<db::Query*> IncomeStatementData::queries() const {
    return {m_relatorio,       m_recebimentos,         m_pagamento,
            m_despesaContabil, m_lucroBrutoAtualizado, m_lucroLiquido};
}

void IncomeStatementData::keepRowsOnly() {
    for (db::Query* q : queries())
        q->keepRowsOnly();
}

void IncomeStatementData::close() {
    for (db::Query* q : queries())
        q->close();
}

// Receipts, payments and expenses open before the result queries, because their first rows are the
// result queries' inputs.
void IncomeStatementData::relatorioAfterOpen() {
    StatementRunProgress::step(StatementStep::Receipts);
    setPeriod(m_recebimentos, m_params, m_relatorio);
    m_recebimentos->open();

    StatementRunProgress::step(StatementStep::Payments);
    setPeriod(m_pagamento, m_params, m_relatorio);
    m_pagamento->open();

    StatementRunProgress::step(StatementStep::Expenses);
    setPeriod(m_despesaContabil, m_params, m_relatorio);
    // Only the expense query takes the account, the date rule character and the two listing flags,
    // passed as 1 or 0.
    m_despesaContabil->paramByName(QStringLiteral("CODIGO_EMPENHO")).setAsFloat(m_params.account);
    m_despesaContabil->paramByName(QStringLiteral("TIPO_DATA"))
        .setAsString(QString(QLatin1Char(m_params.dateRule)));
    m_despesaContabil->paramByName(QStringLiteral("listar_movimento_bancario"))
        .setAsInteger(m_params.bankMovements ? 1 : 0);
    m_despesaContabil->paramByName(QStringLiteral("listar_objeto_custo"))
        .setAsInteger(m_params.costObjects ? 1 : 0);
    m_despesaContabil->open();

    StatementRunProgress::step(StatementStep::Results);
    // Closed before its parameters change, as setPeriod does for the others; a source without rows
    // feeds 0.
    m_lucroBrutoAtualizado->close();
    m_lucroBrutoAtualizado->paramByName(QStringLiteral("LUCRO_BRUTO"))
        .setAsFloat(firstValue(m_relatorio, QStringLiteral("LUCRO_BRUTO")));
    m_lucroBrutoAtualizado->paramByName(QStringLiteral("DESCONTO_CLIENTE"))
        .setAsFloat(firstValue(m_recebimentos, QStringLiteral("DESCONTO")));
    m_lucroBrutoAtualizado->paramByName(QStringLiteral("JUROS_CLIENTE"))
        .setAsFloat(firstValue(m_recebimentos, QStringLiteral("ACRESCIMO")));
    m_lucroBrutoAtualizado->paramByName(QStringLiteral("DESCONTO_FORNECEDOR"))
        .setAsFloat(firstValue(m_pagamento, QStringLiteral("PAGAMENTO_DESCONTO")));
    m_lucroBrutoAtualizado->paramByName(QStringLiteral("JUROS_FORNECEDOR"))
        .setAsFloat(firstValue(m_pagamento, QStringLiteral("PAGAMENTO_ACRESCIMO")));
    m_lucroBrutoAtualizado->open();

    // Needs the updated gross profit just opened above, plus the expense total and sales.
    m_lucroLiquido->close();
    m_lucroLiquido->paramByName(QStringLiteral("LUCRO_BRUTO"))
        .setAsFloat(firstValue(m_lucroBrutoAtualizado, QStringLiteral("LUCRO_BRUTO_ATUALIZADO")));
    m_lucroLiquido->paramByName(QStringLiteral("TOTAL_DESPESAS"))
        .setAsFloat(firstValue(m_despesaContabil, QStringLiteral("VALOR_TOTAL")));
    m_lucroLiquido->paramByName(QStringLiteral("VALOR_VENDA"))
        .setAsFloat(firstValue(m_relatorio, QStringLiteral("VALOR_TOTAL_VENDA")));
    m_lucroLiquido->open();
}

void IncomeStatementData::despesaContabilAfterOpen() {
    // Only shows the expense block when the expense query returned at least one row.
    m_expenseRegionVisible = !m_despesaContabil->isEmpty();
}

} // namespace karve::reports

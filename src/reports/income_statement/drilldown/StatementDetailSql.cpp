/*
 * Builds the SQL that lists, row by row, the documents behind one income-statement figure, and
 * names the amount columns that SQL returns. text() picks one of six templates by
 * DetailFigure::Kind and fills its %N markers with QString::arg: the group filter, the stock day
 * and weight expression, the receipt or payment amount, or the expense date rule. Only then does
 * it hand the result to IncomeStatementSqlFragments::expand, which replaces the @NAME@ markers
 * with the statement's shared pieces. amountColumns() must list the same columns, in the same
 * order, that the matching template selects after ALMOXARIFADO.
 */
#include "StatementDetailSql.h"

#include "IncomeStatementSqlFragments.h"

#include <QStringList>

namespace karve::reports {

namespace {

using Kind = DetailFigure::Kind;

// This group filter goes into the sales, purchases and stock texts as %1. With
// :detalhe_todos_grupos = 1 every qualified material passes; otherwise only materials whose
// material_qualificado row has the group :detalhe_grupo pass. The returns branch of kVendas spells
// out the same test on d.codigo_grupo, because it reads the group from venda_deduzida_linha rather
// than from mq.
const char* const kGrupo = "(:detalhe_todos_grupos = 1 OR mq.codigo_grupo = :detalhe_grupo)";

// Billed lines, then returns and bonuses (subtracting), of the qualified
// materials. The billed side is summed per material before it meets the
// materials in the statement; each material has one row there, so joining
// each line to it keeps the same lines.
const char* const kVendas = R"SQL(
WITH @MATERIAL_QUALIFICADO@,
@VENDA_DEDUZIDA_LINHA@,
faturada AS (
    SELECT vf.codigo_empresa, vf.data_faturamento, vf.operacao_categoria, vf.numero_nota,
           vf.serie, vf.sequencial_linha, vf.codigo_cliente, vf.nome_cliente,
           vf.codigo_material, vf.descricao_produto,
           @VENDA_QUANTIDADE_FATURADA@ quantidade,
           @VENDA_PESO_FATURADO@ peso,
           @VENDA_VALOR_FATURADO@ valor
@VENDA_FATURADA_ORIGEM(:data_inicial,:data_final)@
)
SELECT b.codigo_empresa EMPRESA, NULL FILIAL, b.data_faturamento DATA,
       'Faturamento' REGRA_DATA,
       CASE WHEN b.operacao_categoria = 'R' THEN 'Revenda' ELSE 'Venda' END TIPO_DOCUMENTO,
       b.numero_nota || '/' || b.serie DOCUMENTO, b.sequencial_linha ITEM,
       b.codigo_cliente CODIGO_PARCEIRO, b.nome_cliente NOME_PARCEIRO,
       b.codigo_material CODIGO_MATERIAL, b.descricao_produto MATERIAL, NULL ALMOXARIFADO,
       mq.codigo_grupo GRUPO, b.quantidade QUANTIDADE, b.peso PESO, b.valor VALOR
  FROM faturada b
  JOIN material_qualificado mq ON mq.codigo_material = b.codigo_material
 WHERE %1
UNION ALL
SELECT vf.codigo_empresa, NULL, vf.data_faturamento, 'Faturamento',
       CASE WHEN vf.operacao_categoria = 'D' THEN 'Devolução' ELSE 'Bonificação' END,
       vf.numero_nota || '/' || vf.serie, d.sequencial_linha, vf.codigo_cliente, vf.nome_cliente,
       vf.codigo_material, vf.descricao_produto, NULL,
       d.codigo_grupo, -d.quantidade, -d.peso, -d.valor
  FROM venda_deduzida_linha d
  JOIN karve_ven.v_relacao_faturamento vf ON vf.sequencial_linha = d.sequencial_linha
 WHERE (:detalhe_todos_grupos = 1 OR d.codigo_grupo = :detalhe_grupo)
)SQL";

// Lists purchase-note items of the qualified materials, one row per item, with each cost component
// in its own column and nulls read as 0. The item discount and the note discount are negated so
// they read as subtractions. The line after @COMPRA_FILTRO(...)@ begins with AND, so that fragment
// must leave an open WHERE clause for the group filter to join.
const char* const kCompras = R"SQL(
WITH @MATERIAL_QUALIFICADO@
SELECT n.codigo_empresa EMPRESA, NULL FILIAL, n.data_entrada DATA, 'Entrada' REGRA_DATA,
       'Nota de entrada' TIPO_DOCUMENTO, n.numero_nota || '/' || n.serie DOCUMENTO,
       i.sequencial_item_entrada ITEM, n.codigo_fornecedor CODIGO_PARCEIRO,
       fo.razao_social NOME_PARCEIRO, i.codigo_material CODIGO_MATERIAL, m.descricao MATERIAL,
       i.codigo_almoxarifado ALMOXARIFADO, mq.codigo_grupo GRUPO, i.quantidade QUANTIDADE,
       @COMPRA_PESO_ITEM@ PESO,
       nvl(i.valor_mercadoria, 0) VALOR_MERCADORIA, nvl(i.valor_ipi, 0) VALOR_IPI,
       nvl(i.valor_icms_st, 0) VALOR_ICMS_ST, nvl(i.valor_frete, 0) VALOR_FRETE,
       nvl(i.despesas_acessorias, 0) DESPESAS_ACESSORIAS,
       0 - nvl(i.valor_desconto_item, 0) VALOR_DESCONTO_ITEM,
       0 - nvl(i.desconto_nota, 0) DESCONTO_NOTA,
       @COMPRA_VALOR_ITEM@ VALOR
@COMPRA_ORIGEM@
      JOIN karve_mat.material m ON m.codigo_material = i.codigo_material
@COMPRA_FILTRO(:data_inicial,:data_final)@
       AND %1
)SQL";

// One row per stock record with anything in it at the day.
const char* const kEstoque = R"SQL(
WITH @MATERIAL_QUALIFICADO@
SELECT s.* FROM (
SELECT a.codigo_empresa EMPRESA, NULL FILIAL, %2 DATA, 'Posição' REGRA_DATA,
       'Estoque' TIPO_DOCUMENTO, NULL DOCUMENTO, NULL ITEM, NULL CODIGO_PARCEIRO,
       NULL NOME_PARCEIRO, e.codigo_material CODIGO_MATERIAL,
       (SELECT m.descricao FROM karve_mat.material m
         WHERE m.codigo_material = e.codigo_material) MATERIAL,
       e.codigo_almoxarifado ALMOXARIFADO, mq.codigo_grupo GRUPO,
       @QUANTIDADE_ESTOQUE[%2]@ QUANTIDADE,
       %3 PESO,
       nvl(karve_mat.custo_medio(e.codigo_material, %2, a.codigo_empresa), 0) CUSTO_MEDIO,
       @VALOR_ESTOQUE[%2]@ VALOR
@ESTOQUE_ORIGEM@
       AND %1
) s
 WHERE s.QUANTIDADE <> 0 OR s.PESO <> 0 OR s.VALOR <> 0
)SQL";

// Receipts of the period on the titles that count, and the titles' rebates.
const char* const kRecebimentos = R"SQL(
WITH recebimento_periodo AS (
    SELECT r.tipo, r.item, r.data, r.valor_recebido, r.sequencial_titulo_receber,
           nvl(r.acrescimo1, 0) + nvl(r.acrescimo2, 0) acrescimo,
           nvl(r.desconto1, 0) + nvl(r.desconto2, 0) desconto
      FROM (SELECT 'Recebimento' tipo, r.sequencial_recebimento item, r.data,
                   r.valor valor_recebido, r.sequencial_titulo_receber, r.acrescimo1,
                   r.acrescimo2, r.desconto1, r.desconto2
              FROM karve_fin.recebimento_titulo r
             WHERE @RECEBIMENTO_NA_DATA@
            UNION ALL
            SELECT 'Recebimento em cheque', r.sequencial_recebimento_cheque, r.data, r.valor,
                   r.sequencial_titulo_receber, r.acrescimo1, r.acrescimo2,
                   r.desconto1, r.desconto2
              FROM karve_fin.recebimento_titulo_cheque r
             WHERE @RECEBIMENTO_NA_DATA@
            UNION ALL
            SELECT 'Recebimento por fatura', r.sequencial_recebimento_fatura, r.data, r.valor,
                   r.sequencial_titulo_receber, r.acrescimo1, r.acrescimo2,
                   r.desconto1, r.desconto2
              FROM karve_fin.recebimento_fatura r
              @RECEBIMENTO_FATURA_BAIXA@
               AND @RECEBIMENTO_NA_DATA@) r
     WHERE @TITULO_RECEBER_VALIDO@
),
@ABATIMENTO_TITULO@
SELECT d.* FROM (
SELECT t.codigo_empresa EMPRESA, t.codigo_empresa_local FILIAL, rp.data DATA,
       'Recebimento' REGRA_DATA, rp.tipo TIPO_DOCUMENTO,
       t.numero_titulo || '/' || t.parcela DOCUMENTO, rp.item ITEM,
       t.codigo_cliente CODIGO_PARCEIRO, NULL NOME_PARCEIRO, NULL CODIGO_MATERIAL,
       NULL MATERIAL, NULL ALMOXARIFADO, rp.valor_recebido VALOR_RECEBIDO, %1 VALOR
  FROM recebimento_periodo rp
  JOIN karve_fin.titulo_receber t ON t.sequencial_titulo_receber = rp.sequencial_titulo_receber
UNION ALL
SELECT t.codigo_empresa, t.codigo_empresa_local, NULL, 'Instrução', 'Abatimento',
       t.numero_titulo || '/' || t.parcela, NULL, t.codigo_cliente, NULL, NULL, NULL, NULL,
       NULL, a.abatimento
  FROM abatimento_titulo a
  JOIN karve_fin.titulo_receber t ON t.sequencial_titulo_receber = a.sequencial_titulo_receber
 WHERE :detalhe_abatimento = 1
) d
 WHERE d.VALOR <> 0
)SQL";

// Supplier payments of the period on the titles that count, and the slip
// fees of titles with a rebate.
const char* const kPagamentos = R"SQL(
WITH @TITULO_PAGAR_VALIDO@
SELECT d.* FROM (
SELECT tp.codigo_empresa EMPRESA, tp.codigo_empresa_local FILIAL, p.data DATA,
       'Pagamento' REGRA_DATA, 'Pagamento de título' TIPO_DOCUMENTO,
       tp.numero_titulo DOCUMENTO, p.sequencial_pagamento ITEM,
       tp.codigo_fornecedor CODIGO_PARCEIRO, fo.razao_social NOME_PARCEIRO,
       NULL CODIGO_MATERIAL, NULL MATERIAL, NULL ALMOXARIFADO, p.valor VALOR_PAGO,
       @PAGAMENTO_%1@ VALOR
  FROM karve_fin.pagamento_titulo p
  JOIN titulo_valido t ON t.sequencial_titulo_pagar = p.sequencial_titulo_pagar
  JOIN karve_fin.titulo_pagar tp ON tp.sequencial_titulo_pagar = t.sequencial_titulo_pagar
  LEFT JOIN karve_mat.fornecedor fo ON fo.codigo_fornecedor = tp.codigo_fornecedor
 WHERE @PAGAMENTO_NA_DATA@
UNION ALL
SELECT tp.codigo_empresa, tp.codigo_empresa_local, p.data, 'Pagamento', 'Pagamento por fatura',
       'Fatura ' || p.numero_fatura, p.sequencial_pagamento_fatura, tp.codigo_fornecedor, fo.razao_social,
       NULL, NULL, NULL, p.valor, @PAGAMENTO_%1@
  FROM karve_fin.pagamento_fatura p
  JOIN titulo_valido t ON t.sequencial_titulo_pagar = p.sequencial_titulo_pagar
  JOIN karve_fin.titulo_pagar tp ON tp.sequencial_titulo_pagar = t.sequencial_titulo_pagar
  LEFT JOIN karve_mat.fornecedor fo ON fo.codigo_fornecedor = tp.codigo_fornecedor
  @PAGAMENTO_FATURA_BAIXA@
   AND @PAGAMENTO_NA_DATA@
UNION ALL
SELECT tp.codigo_empresa, tp.codigo_empresa_local, t.data_emissao, 'Emissão',
       'Tarifa de boleto', tp.numero_titulo, NULL, tp.codigo_fornecedor, fo.razao_social,
       NULL, NULL, NULL, NULL, %2
  FROM titulo_valido t
  JOIN karve_fin.titulo_pagar tp ON tp.sequencial_titulo_pagar = t.sequencial_titulo_pagar
  LEFT JOIN karve_mat.fornecedor fo ON fo.codigo_fornecedor = tp.codigo_fornecedor
 WHERE @TARIFA_NA_DATA@
) d
 WHERE d.VALOR <> 0
)SQL";

// Each payment's share of each cost line of its title, and the bank movements.
const char* const kDespesas = R"SQL(
WITH pagamento AS (
    SELECT 'Pagamento de título' tipo, p.sequencial_pagamento item, p.sequencial_titulo_pagar,
           p.data, p.valor_liquido
      FROM karve_fin.pagamento_titulo p
    UNION ALL
    SELECT 'Pagamento por fatura', p.sequencial_pagamento_fatura, p.sequencial_titulo_pagar,
           p.data, p.valor_liquido
      FROM karve_fin.pagamento_fatura p
     WHERE @BAIXA_NAO_N@
),
pagamento_periodo AS (
    SELECT p.tipo, p.item, p.data, p.sequencial_titulo_pagar, p.valor_liquido,
           t.valor valor_titulo, t.codigo_empresa, t.codigo_empresa_local, t.numero_titulo,
           t.codigo_fornecedor,
           CASE WHEN :tipo_data = 'V' THEN t.data_vencimento
                WHEN :tipo_data = 'E' THEN t.data_emissao
                WHEN :tipo_data = 'C' THEN trunc(t.data_criacao)
                ELSE p.data END data_regra
      FROM pagamento p
      JOIN karve_fin.titulo_pagar t ON t.sequencial_titulo_pagar = p.sequencial_titulo_pagar
@PAGAMENTO_PERIODO_FILTRO@
),
movimento AS (
    SELECT pp.codigo_empresa, pp.codigo_empresa_local, pp.data_regra, pp.tipo,
           pp.numero_titulo documento, pp.item, pp.codigo_fornecedor, pp.data data_pagamento,
           c.codigo_empenho,
           CASE WHEN :listar_objeto_custo = 1 THEN c.codigo_objeto_custo END codigo_objeto_custo,
           pp.valor_liquido, pp.valor_titulo, c.valor valor_custo,
           @VALOR_RATEIO@ valor
      FROM pagamento_periodo pp
      LEFT JOIN karve_fin.custo_titulo_pagar c
        ON c.sequencial_titulo_pagar = pp.sequencial_titulo_pagar
    UNION ALL
    SELECT m.codigo_empresa, NULL, m.data, 'Movimento bancário', m.documento,
           m.sequencial_movimento_bancario, NULL, m.data, m.codigo_empenho,
           CASE WHEN :listar_objeto_custo = 1 THEN m.codigo_objeto_custo END,
           NULL, NULL, NULL, m.valor
      FROM karve_fin.movimento_bancario m
@MOVIMENTO_BANCARIO_NA_DATA@
@MOVIMENTO_BANCARIO_DESPESA@
)
SELECT m.codigo_empresa EMPRESA, m.codigo_empresa_local FILIAL, m.data_regra DATA,
       %1 REGRA_DATA, m.tipo TIPO_DOCUMENTO, m.documento DOCUMENTO, m.item ITEM,
       m.codigo_fornecedor CODIGO_PARCEIRO, fo.razao_social NOME_PARCEIRO,
       NULL CODIGO_MATERIAL, NULL MATERIAL, NULL ALMOXARIFADO,
       m.data_pagamento DATA_PAGAMENTO, m.codigo_empenho CONTA,
       m.codigo_objeto_custo OBJETO_CUSTO, m.valor_liquido VALOR_PAGO,
       m.valor_titulo VALOR_TITULO, m.valor_custo VALOR_CUSTO, m.valor VALOR
  FROM movimento m
  LEFT JOIN karve_mat.fornecedor fo ON fo.codigo_fornecedor = m.codigo_fornecedor
@FILTRO_DESPESA@
       AND (:detalhe_conta_modo = 0
            OR (:detalhe_conta_modo = 1 AND m.codigo_empenho IS NULL)
            OR (:detalhe_conta_modo = 2 AND m.codigo_empenho = :detalhe_conta))
       AND (:detalhe_objeto_modo = 0
            OR (:detalhe_objeto_modo = 1 AND m.codigo_objeto_custo IS NULL)
            OR (:detalhe_objeto_modo = 2 AND m.codigo_objeto_custo = :detalhe_objeto))
)SQL";

// Which date placed an expense row in the period, by the date rule (bank
// movements always by their own date).
const char* const kRegraDespesa = R"SQL(CASE WHEN m.tipo = 'Movimento bancário' THEN 'Movimento'
            WHEN :tipo_data = 'V' THEN 'Vencimento'
            WHEN :tipo_data = 'E' THEN 'Emissão'
            WHEN :tipo_data = 'C' THEN 'Criação'
            ELSE 'Pagamento' END)SQL";

} // namespace

QString StatementDetailSql::text(Kind kind) {
    QString sql;
    switch (kind) {
    case Kind::Sales:
        // In kVendas, %1 sits only in the billed branch's WHERE; the returns branch carries its
        // own group test.
        sql = QString::fromUtf8(kVendas).arg(QLatin1String(kGrupo));
        break;
    case Kind::Purchases:
        sql = QString::fromUtf8(kCompras).arg(QLatin1String(kGrupo));
        break;
    case Kind::OpeningStock:
        // Opening stock is the position at the end of the day before the period starts: with
        // :data_inicial on the first of a month, trunc(:data_inicial) - 1 is the last day of the
        // previous month. The same expression fills every %2 in kEstoque (the DATA column, the
        // brackets of the quantity and value fragments, and the average-cost call), so all of them
        // read the same day. The outer WHERE of kEstoque then drops records with zero quantity,
        // weight and value.
        sql = QString::fromUtf8(kEstoque).arg(
            QLatin1String(kGrupo), QStringLiteral("trunc(:data_inicial) - 1"),
            QStringLiteral("@PESO_ESTOQUE_INICIAL[trunc(:data_inicial) - 1]@"));
        break;
    case Kind::ClosingStock:
        // Closing stock reads the period's last day itself, truncated to the day, and uses the
        // closing-weight fragment instead of the opening one. Otherwise it is the same template as
        // opening stock.
        sql = QString::fromUtf8(kEstoque).arg(
            QLatin1String(kGrupo), QStringLiteral("trunc(:data_final)"),
            QStringLiteral("@PESO_ESTOQUE_FINAL[trunc(:data_final)]@"));
        break;
    case Kind::ClientDiscounts:
        // Client discounts and client interest share kRecebimentos and differ only in VALOR: the
        // two discount fields summed, or the two surcharge fields summed, with nulls as 0.
        // Receipts are gathered from the direct, cheque and invoice tables and kept only for
        // titles that pass @TITULO_RECEBER_VALIDO@. The rebate branch does not use %1, so rebate
        // rows appear under either kind whenever :detalhe_abatimento = 1. The outer d.VALOR <> 0
        // drops receipts with nothing in the chosen field.
        sql = QString::fromUtf8(kRecebimentos).arg(QStringLiteral("rp.desconto"));
        break;
    case Kind::ClientInterest:
        sql = QString::fromUtf8(kRecebimentos).arg(QStringLiteral("rp.acrescimo"));
        break;
    case Kind::SupplierDiscounts:
        // The first argument completes the fragment names @PAGAMENTO_%1@, here as
        // @PAGAMENTO_DESCONTO@, which is why expand must run after arg. The slip-fee branch gets
        // the constant 0 as its amount, so the VALOR <> 0 filter removes every slip-fee row from
        // the discount detail.
        sql = QString::fromUtf8(kPagamentos).arg(QStringLiteral("DESCONTO"), QStringLiteral("0"));
        break;
    case Kind::SupplierInterest:
        // For interest, the payment amount comes from @PAGAMENTO_ACRESCIMO@. The slip-fee branch
        // lists t.taxa_boleto for each valid title whose issue date passes @TARIFA_NA_DATA@; fees
        // that are 0 or null fail the outer VALOR <> 0 and are dropped.
        sql = QString::fromUtf8(kPagamentos)
                  .arg(QStringLiteral("ACRESCIMO"), QStringLiteral("t.taxa_boleto"));
        break;
    case Kind::Expense:
        // Expense rows are each period payment joined to the cost lines of its title, plus the
        // bank movements. The LEFT JOIN keeps a payment whose title has no cost lines as one row
        // with a null account, cost object and cost value. kRegraDespesa fills REGRA_DATA with the
        // same choice pagamento_periodo makes for data_regra: 'V' the due date, 'E' the issue
        // date, 'C' the creation day, anything else the payment date. When :listar_objeto_custo is
        // not 1, the cost object is null on every row, so object mode 1 matches all rows and mode
        // 2 matches none.
        sql = QString::fromUtf8(kDespesas).arg(QString::fromUtf8(kRegraDespesa));
        break;
    }
    // expand runs last so that markers completed by arg, such as @PAGAMENTO_ACRESCIMO@ or
    // @PESO_ESTOQUE_FINAL[trunc(:data_final)]@, are whole when the fragments are substituted.
    return IncomeStatementSqlFragments::expand(sql);
}

// Lists the columns each text returns after the twelve leading ones, in select order and with
// VALOR last for every kind; keep it in step with text() whenever a template's select list
// changes. Example: kEstoque selects GRUPO, QUANTIDADE, PESO, CUSTO_MEDIO and VALOR after
// ALMOXARIFADO, exactly the stock list below.
QStringList StatementDetailSql::amountColumns(Kind kind) {
    switch (kind) {
    case Kind::Sales:
        return {QStringLiteral("GRUPO"), QStringLiteral("QUANTIDADE"), QStringLiteral("PESO"),
                QStringLiteral("VALOR")};
    case Kind::Purchases:
        return {QStringLiteral("GRUPO"),
                QStringLiteral("QUANTIDADE"),
                QStringLiteral("PESO"),
                QStringLiteral("VALOR_MERCADORIA"),
                QStringLiteral("VALOR_IPI"),
                QStringLiteral("VALOR_ICMS_ST"),
                QStringLiteral("VALOR_FRETE"),
                QStringLiteral("DESPESAS_ACESSORIAS"),
                QStringLiteral("VALOR_DESCONTO_ITEM"),
                QStringLiteral("DESCONTO_NOTA"),
                QStringLiteral("VALOR")};
    case Kind::OpeningStock:
    case Kind::ClosingStock:
        return {QStringLiteral("GRUPO"), QStringLiteral("QUANTIDADE"), QStringLiteral("PESO"),
                QStringLiteral("CUSTO_MEDIO"), QStringLiteral("VALOR")};
    case Kind::ClientDiscounts:
    case Kind::ClientInterest:
        return {QStringLiteral("VALOR_RECEBIDO"), QStringLiteral("VALOR")};
    case Kind::SupplierDiscounts:
    case Kind::SupplierInterest:
        return {QStringLiteral("VALOR_PAGO"), QStringLiteral("VALOR")};
    case Kind::Expense:
        // DATA_PAGAMENTO, CONTA and OBJETO_CUSTO are a date and codes, not amounts, but they are
        // listed because they follow ALMOXARIFADO in kDespesas.
        return {QStringLiteral("DATA_PAGAMENTO"), QStringLiteral("CONTA"),
                QStringLiteral("OBJETO_CUSTO"),   QStringLiteral("VALOR_PAGO"),
                QStringLiteral("VALOR_TITULO"),   QStringLiteral("VALOR_CUSTO"),
                QStringLiteral("VALOR")};
    }
    // Reached only for a kind value outside the cases above, which gets an empty list.
    return {};
}

} // namespace karve::reports

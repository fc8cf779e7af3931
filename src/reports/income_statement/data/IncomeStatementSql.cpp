/*
 * Builds the SQL text of each income statement query. Each method writes a statement with @NAME@
 * markers and passes it to IncomeStatementSqlFragments::expand, which splices in the shared
 * fragments, so the text that comes back holds only named binds. relatorio gives stock, purchase
 * and sale figures per product group, with gross profit. recebimentos and pagamento give client
 * and supplier interest and discounts, and despesaContabil lists expenses by account.
 * lucroBrutoAtualizado and lucroLiquido read no tables and only combine values the caller binds.
 * The methods share no state; each one returns a new string.
 */
#include "IncomeStatementSql.h"

#include "IncomeStatementSqlFragments.h"

namespace karve::reports {

// Builds the per-group statement. Sales are billed lines minus returns and bonuses. Opening stock
// is taken at the end of the day before :data_inicial (trunc(:data_inicial) - 1), and closing
// stock at the end of trunc(:data_final).
QString IncomeStatementSql::relatorio(bool materialsNarrowed) {
    // Products are deliberately not joined: a material tied to several
    // products used to be counted once per product, multiplying its stock
    // and purchases. Each source now counts a material once.
    //
    // When a filter leaves few materials, the billing lines of just those are
    // read through the index that leads with the material; otherwise every
    // line is summed in material order and qualified afterwards, which is
    // cheaper than looking each material up. Both give the same sums.
    const QString billedMaterials =
        materialsNarrowed ? QStringLiteral("AND vf.codigo_material IN (SELECT codigo_material "
                                           "FROM material_qualificado)")
                          : QString();
    // expand runs first, and .arg then puts billedMaterials in place of %1. The %1 is not inside @
    // markers, so expand leaves it alone. In movimento, each source fills only its own columns and
    // has zeros in the rest, so por_grupo can add them column by column. Groups from different
    // families that share a code and name become one row. Example: opening 1000 + purchases 500 -
    // closing 300 gives custo_mercadoria 1200. With sales of 2000 billed less 150 deducted, 1850,
    // LUCRO_BRUTO is 1850 - 1200 = 650 when there is only that group.
    return IncomeStatementSqlFragments::expand(QStringLiteral(R"SQL(
WITH @MATERIAL_QUALIFICADO@,
estoque_linha AS (
    SELECT mq.codigo_grupo, mq.nome_grupo, mq.codigo_familia,
           @QUANTIDADE_ESTOQUE[trunc(:data_inicial) - 1]@ quantidade_inicial,
           @PESO_ESTOQUE_INICIAL[trunc(:data_inicial) - 1]@ peso_inicial,
           @VALOR_ESTOQUE[trunc(:data_inicial) - 1]@ valor_inicial,
           @QUANTIDADE_ESTOQUE[trunc(:data_final)]@ quantidade_final,
           @PESO_ESTOQUE_FINAL[trunc(:data_final)]@ peso_final,
           @VALOR_ESTOQUE[trunc(:data_final)]@ valor_final
@ESTOQUE_ORIGEM@
),
estoque AS (
    SELECT codigo_grupo, nome_grupo, codigo_familia,
           SUM(quantidade_inicial) quantidade_inicial, SUM(peso_inicial) peso_inicial,
           SUM(valor_inicial) valor_inicial, SUM(quantidade_final) quantidade_final,
           SUM(peso_final) peso_final, SUM(valor_final) valor_final
      FROM estoque_linha
     GROUP BY codigo_grupo, nome_grupo, codigo_familia
    HAVING SUM(quantidade_inicial) <> 0 OR SUM(peso_inicial) <> 0 OR SUM(valor_inicial) <> 0
        OR SUM(quantidade_final) <> 0 OR SUM(peso_final) <> 0 OR SUM(valor_final) <> 0
),
compra AS (
    SELECT mq.codigo_grupo, mq.nome_grupo, mq.codigo_familia,
           @COMPRA@
@COMPRA_FILTRO(:data_inicial,:data_final)@
     GROUP BY mq.codigo_familia, mq.nome_grupo, mq.codigo_grupo
),
-- Billed lines are not rounded per line, so their per-line sums add up to
-- the same group totals as summing the lines directly; only returns and
-- bonuses, rounded per line, need the per-line step. Keeping the billed side
-- out of it spares sorting every billing line twice.
venda_faturada_material AS (
    SELECT @VENDA_FATURADA(:data_inicial,:data_final)@
       %1
     GROUP BY vf.codigo_material
),
-- Summing per material first and qualifying the few materials afterwards
-- gives the same group totals as qualifying every billing line.
venda_faturada AS (
    SELECT mq.codigo_grupo, mq.nome_grupo, mq.codigo_familia,
           SUM(f.quantidade) quantidade, SUM(f.peso) peso, SUM(f.valor) valor
      FROM venda_faturada_material f
      JOIN material_qualificado mq ON mq.codigo_material = f.codigo_material
     GROUP BY mq.codigo_grupo, mq.nome_grupo, mq.codigo_familia
),
@VENDA_DEDUZIDA_LINHA@,
venda AS (
    SELECT codigo_grupo, nome_grupo, codigo_familia,
           nvl(SUM(quantidade), 0) quantidade, nvl(SUM(peso), 0) peso, nvl(SUM(valor), 0) valor
      FROM (SELECT codigo_grupo, nome_grupo, codigo_familia, quantidade, peso, valor
              FROM venda_faturada
            UNION ALL
            SELECT codigo_grupo, nome_grupo, codigo_familia,
                   -SUM(quantidade), -SUM(peso), -SUM(valor)
              FROM venda_deduzida_linha
             GROUP BY codigo_grupo, nome_grupo, codigo_familia) venda_termo
     GROUP BY codigo_grupo, nome_grupo, codigo_familia
),
movimento AS (
    SELECT codigo_grupo, nome_grupo, codigo_familia,
           quantidade_inicial, peso_inicial, valor_inicial,
           0 compra_quantidade, 0 compra_peso, 0 compra_valor,
           0 venda_quantidade, 0 venda_peso, 0 venda_valor,
           quantidade_final, peso_final, valor_final
      FROM estoque
    UNION ALL
    SELECT codigo_grupo, nome_grupo, codigo_familia, 0, 0, 0,
           quantidade, peso, valor, 0, 0, 0, 0, 0, 0
      FROM compra
     WHERE quantidade <> 0 OR peso <> 0 OR valor <> 0
    UNION ALL
    SELECT codigo_grupo, nome_grupo, codigo_familia, 0, 0, 0, 0, 0, 0,
           quantidade, peso, valor, 0, 0, 0
      FROM venda
     WHERE quantidade <> 0 OR peso <> 0 OR valor <> 0
),
por_grupo AS (
    SELECT codigo_grupo, nome_grupo,
           SUM(quantidade_inicial) quantidade_inicial, SUM(peso_inicial) peso_inicial,
           SUM(valor_inicial) valor_inicial,
           SUM(compra_quantidade) compra_quantidade, SUM(compra_peso) compra_peso,
           SUM(compra_valor) compra_valor,
           SUM(venda_quantidade) venda_quantidade, SUM(venda_peso) venda_peso,
           SUM(venda_valor) venda_valor,
           SUM(quantidade_final) quantidade_final, SUM(peso_final) peso_final,
           SUM(valor_final) valor_final,
           SUM(valor_inicial) + SUM(compra_valor) - SUM(valor_final) custo_mercadoria
      FROM movimento
     GROUP BY codigo_grupo, nome_grupo
),
totais AS (
    SELECT nvl(SUM(venda_valor), 0) valor_total_venda, nvl(SUM(custo_mercadoria), 0) saldo
      FROM por_grupo
)
SELECT g.codigo_grupo CODIGO_GRUPO, g.nome_grupo NOME_GRUPO,
       g.quantidade_inicial QUANTIDADE_ESTOQUE_INICIAL, g.peso_inicial PESO_ESTOQUE_INICIAL,
       g.valor_inicial VALOR_ESTOQUE_INICIAL,
       g.compra_quantidade COMPRA_QUANTIDADE, g.compra_peso COMPRA_PESO,
       g.compra_valor COMPRA_VALOR,
       g.venda_quantidade VENDA_QUANTIDADE, g.venda_peso VENDA_PESO, g.venda_valor VENDA_VALOR,
       g.quantidade_final QUANTIDADE_ESTOQUE_FINAL, g.peso_final PESO_ESTOQUE_FINAL,
       g.valor_final VALOR_ESTOQUE_FINAL,
       t.valor_total_venda VALOR_TOTAL_VENDA, t.saldo SALDO,
       t.valor_total_venda - t.saldo LUCRO_BRUTO
  FROM por_grupo g, totais t
 ORDER BY g.codigo_grupo, g.nome_grupo
)SQL")
                                                   .arg(billedMaterials));
}

// Receipts from the three receipt tables are combined when they fall in the period and not after
// :data_base, and each receipt's title must pass TITULO_RECEBER_VALIDO. ACRESCIMO comes from the
// receipts only. DESCONTO adds the receipt discounts to the rebates in abatimento_titulo, which
// has one row per title. Example: a title with two receipts of discount 5 and a rebate of 20 gives
// DESCONTO 5 + 5 + 20 = 30.
QString IncomeStatementSql::recebimentos() {
    // A title's rebates count once per title that had a receipt in the
    // period; adding them once per receipt inflated the discounts.
    //
    // The receipts of the period are found by their date and their titles
    // checked one by one, and rebates are looked for on those titles only:
    // a short period reads a short stretch instead of every title,
    // receipt and instruction.
    return IncomeStatementSqlFragments::expand(QStringLiteral(R"SQL(
WITH recebimento_periodo AS (
    SELECT r.sequencial_titulo_receber,
           nvl(r.acrescimo1, 0) + nvl(r.acrescimo2, 0) acrescimo,
           nvl(r.desconto1, 0) + nvl(r.desconto2, 0) desconto
      FROM (SELECT r.sequencial_titulo_receber, r.acrescimo1, r.acrescimo2,
                   r.desconto1, r.desconto2
              FROM karve_fin.recebimento_titulo r
             WHERE @RECEBIMENTO_NA_DATA@
            UNION ALL
            SELECT r.sequencial_titulo_receber, r.acrescimo1, r.acrescimo2,
                   r.desconto1, r.desconto2
              FROM karve_fin.recebimento_titulo_cheque r
             WHERE @RECEBIMENTO_NA_DATA@
            UNION ALL
            SELECT r.sequencial_titulo_receber, r.acrescimo1, r.acrescimo2,
                   r.desconto1, r.desconto2
              FROM karve_fin.recebimento_fatura r
              @RECEBIMENTO_FATURA_BAIXA@
               AND @RECEBIMENTO_NA_DATA@) r
     WHERE @TITULO_RECEBER_VALIDO@
),
@ABATIMENTO_TITULO@
SELECT nvl(SUM(rp.acrescimo), 0) ACRESCIMO,
       nvl(SUM(rp.desconto), 0) + (SELECT nvl(SUM(a.abatimento), 0)
                                     FROM abatimento_titulo a) DESCONTO
  FROM recebimento_periodo rp
)SQL"));
}

// Counts supplier interest and discounts on the titles in titulo_valido only, which are approved
// manual payables of the company.
QString IncomeStatementSql::pagamento() {
    // Title payments, invoice payments and slip fees are stacked in one two-column movimento, then
    // summed. A slip fee counts as interest with a discount of 0. The fragments truncate each
    // payment's interest and discount to cents before summing, so 1.239 becomes 1.23.
    return IncomeStatementSqlFragments::expand(QStringLiteral(R"SQL(
WITH @TITULO_PAGAR_VALIDO@,
movimento AS (
    SELECT @PAGAMENTO_ACRESCIMO@ acrescimo,
           @PAGAMENTO_DESCONTO@ desconto
      FROM karve_fin.pagamento_titulo p
      JOIN titulo_valido t ON t.sequencial_titulo_pagar = p.sequencial_titulo_pagar
     WHERE @PAGAMENTO_NA_DATA@
    UNION ALL
    SELECT @PAGAMENTO_ACRESCIMO@,
           @PAGAMENTO_DESCONTO@
      FROM karve_fin.pagamento_fatura p
      JOIN titulo_valido t ON t.sequencial_titulo_pagar = p.sequencial_titulo_pagar
      @PAGAMENTO_FATURA_BAIXA@
       AND @PAGAMENTO_NA_DATA@
    UNION ALL
    SELECT t.taxa_boleto, 0
      FROM titulo_valido t
     WHERE @TARIFA_NA_DATA@
)
SELECT nvl(SUM(m.acrescimo), 0) PAGAMENTO_ACRESCIMO, nvl(SUM(m.desconto), 0) PAGAMENTO_DESCONTO
  FROM movimento m
)SQL"));
}

// Takes gross profit plus client and supplier discounts and interest as binds and returns the
// profit after them.
QString IncomeStatementSql::lucroBrutoAtualizado() {
    // Each bind is null-safe through nvl, so an unbound figure counts as 0. Example: lucro 650,
    // client discount 30, client interest 10, supplier discount 20, supplier interest 5 gives 650
    // - 30 + 10 + 20 - 5 = 645.
    return IncomeStatementSqlFragments::expand(QStringLiteral(R"SQL(
WITH entrada AS (
    SELECT nvl(:lucro_bruto, 0) lucro_bruto, nvl(:desconto_cliente, 0) desconto_cliente,
           nvl(:juros_cliente, 0) juros_cliente, nvl(:desconto_fornecedor, 0) desconto_fornecedor,
           nvl(:juros_fornecedor, 0) juros_fornecedor
      FROM karve.dual
)
SELECT e.lucro_bruto LUCRO_BRUTO,
       e.lucro_bruto - e.desconto_cliente + e.juros_cliente + e.desconto_fornecedor
           - e.juros_fornecedor LUCRO_BRUTO_ATUALIZADO
  FROM entrada e
)SQL"));
}

// Each payment of the period is split over its title's cost lines. A title with no cost line keeps
// the whole payment, because the LEFT JOIN leaves c null and the factor is 1. Example: a payment
// of 100 on a title of 400 with a cost line of 100 gives round(100 * ((100 * 100) / 400) / 100, 2)
// = 25.00. Bank movements join only when :listar_movimento_bancario = 1, and they carry no title.
// When :listar_objeto_custo is not 1, the cost object is null, so the rows fold to one per
// account. FILTRO_DESPESA keeps only positive values, so valor_total is above 0 whenever any row
// exists. PERCENTUAL_OBJETO_CUSTO gives a cost object's share of the whole: 250 of 1000 gives
// 25.000.
QString IncomeStatementSql::despesaContabil() {
    // The cost-line share is written as a division on purpose: a title of
    // value 0 with cost lines must fail with the server's division error
    // instead of silently losing the payment.
    return IncomeStatementSqlFragments::expand(QStringLiteral(R"SQL(
WITH @PAGAMENTO_DESPESA@,
-- Payments of the period on the titles that count. A title converted into
-- another by the base date is left out here, once per payment, rather than
-- once per cost line.
pagamento_periodo AS (
    SELECT p.sequencial_titulo_pagar, p.valor_liquido, t.valor valor_titulo
      FROM pagamento p
      JOIN karve_fin.titulo_pagar t ON t.sequencial_titulo_pagar = p.sequencial_titulo_pagar
@PAGAMENTO_PERIODO_FILTRO@
),
movimento AS (
    SELECT pp.sequencial_titulo_pagar, c.codigo_empenho,
           CASE WHEN :listar_objeto_custo = 1 THEN c.codigo_objeto_custo END codigo_objeto_custo,
           @VALOR_RATEIO@ valor
      FROM pagamento_periodo pp
      LEFT JOIN karve_fin.custo_titulo_pagar c
        ON c.sequencial_titulo_pagar = pp.sequencial_titulo_pagar
    UNION ALL
    SELECT NULL, m.codigo_empenho,
           CASE WHEN :listar_objeto_custo = 1 THEN m.codigo_objeto_custo END, m.valor
      FROM karve_fin.movimento_bancario m
@MOVIMENTO_BANCARIO_NA_DATA@
@MOVIMENTO_BANCARIO_DESPESA@
),
-- Summed per account and cost object first; their names are looked up for
-- the few sums only (each code has one name).
despesa_codigo AS (
    SELECT m.codigo_empenho, m.codigo_objeto_custo, SUM(m.valor) valor
      FROM movimento m
@FILTRO_DESPESA@
     GROUP BY m.codigo_empenho, m.codigo_objeto_custo
),
despesa AS (
    SELECT d.codigo_empenho, e.descricao conta_contabil, d.codigo_objeto_custo,
           CASE WHEN :listar_objeto_custo = 1 THEN nvl(o.descricao, 'Sem Objeto de Custo')
           END descricao_objeto_custo,
           d.valor
      FROM despesa_codigo d
      LEFT JOIN karve_ger.empenho e ON e.codigo_empenho = d.codigo_empenho
      LEFT JOIN karve_ger.objeto_custo o ON o.codigo_objeto_custo = d.codigo_objeto_custo
),
total AS (
    SELECT SUM(d.valor) valor_total FROM despesa d
)
SELECT d.codigo_empenho CODIGO_EMPENHO, d.conta_contabil CONTA_CONTABIL,
       d.codigo_objeto_custo CODIGO_OBJETO_CUSTO,
       d.descricao_objeto_custo DESCRICAO_OBJETO_CUSTO,
       d.valor VALOR, t.valor_total VALOR_TOTAL,
       round(d.valor / t.valor_total * 100, 5) PERCENTUAL,
       ROW_NUMBER() OVER (PARTITION BY d.codigo_objeto_custo, d.descricao_objeto_custo
                          ORDER BY d.codigo_empenho NULLS LAST,
                                   d.conta_contabil NULLS LAST) LINHA_OBJETO_CUSTO,
       round(SUM(d.valor) OVER (PARTITION BY d.codigo_objeto_custo, d.descricao_objeto_custo)
             / t.valor_total * 100, 3) PERCENTUAL_OBJETO_CUSTO
  FROM despesa d, total t
 ORDER BY d.codigo_objeto_custo NULLS LAST, d.descricao_objeto_custo NULLS LAST,
          d.codigo_empenho NULLS LAST, d.conta_contabil NULLS LAST
)SQL"));
}

// Derives net profit from gross profit, total expenses and sales, all passed as binds.
QString IncomeStatementSql::lucroLiquido() {
    // Net profit is gross profit less expenses, each null taken as 0. The share of sales is set to
    // 0 when sales are 0, so there is no division by zero. Example: 645 - 300 = 345 on sales of
    // 1850 gives 345 / 1850 * 100, about 18.65.
    return IncomeStatementSqlFragments::expand(QStringLiteral(R"SQL(
WITH entrada AS (
    SELECT nvl(:lucro_bruto, 0) lucro_bruto,
           nvl(:lucro_bruto, 0) - nvl(:total_despesas, 0) lucro_liquido,
           nvl(:valor_Venda, 0) valor_venda
      FROM karve.dual
)
SELECT e.lucro_bruto LUCRO_BRUTO, e.lucro_liquido LUCRO_LIQUIDO,
       e.lucro_liquido TRANSF_LUCROS_PREJUIZOS,
       e.lucro_liquido - e.lucro_liquido SALDO_APURADO_PERIODO,
       CASE WHEN e.valor_venda <> 0 THEN e.lucro_liquido / e.valor_venda * 100 ELSE 0 END
           PERC_SOBRE_FATURAMENTO
  FROM entrada e
)SQL"));
}

} // namespace karve::reports

#include "ComparativeSql.h"

#include "IncomeStatementSqlFragments.h"

#include <QStringList>

namespace karve::reports {

namespace {

// One period's billed sums per material: the single statement's read, so
// that each period adds the same lines in the same order.
const char* const kVendaFaturadaPeriodo = R"SQL(
    SELECT %1 periodo, @VENDA_FATURADA(:inicio_%1,:fim_%1)@
       %2
     GROUP BY vf.codigo_material)SQL";

// The branch once per period, its %1 the period's number and its %2, where
// it has one, the extra text.
QString perPeriod(int periods, const char* branch, const QString* extra = nullptr) {
    QStringList branches;
    for (int p = 1; p <= periods; ++p) {
        const QString text = QString::fromLatin1(branch).arg(p);
        branches << (extra ? text.arg(*extra) : text);
    }
    return branches.join(QStringLiteral("\n    UNION ALL"));
}

} // namespace

QString ComparativeSql::periodTable(int periods) {
    QStringList rows;
    // The bounds of whole days are worked out here once: joined to every
    // line, trunc() would run for each line and period.
    for (int p = 1; p <= periods; ++p)
        rows << QStringLiteral("SELECT %1 periodo, :inicio_%1 data_inicial, :fim_%1 data_final, "
                               ":base_%1 data_base, trunc(:inicio_%1) dia_inicial, "
                               "trunc(:fim_%1) + 0.99999 dia_final FROM karve.dual")
                    .arg(p);
    return rows.join(QStringLiteral("\n    UNION ALL "));
}

QString ComparativeSql::stockPositions(const QList<PeriodLimits>& limits, int limitCount) {
    // Each stock record's positions at every distinct limit in one row, so
    // that the routines are asked once per record and limit, one record
    // after the other.
    QStringList columns;
    QStringList sums;
    auto column = [&](const QString& expression, const QString& name) {
        columns << expression + QLatin1Char(' ') + name;
        sums << QStringLiteral("SUM(%1) %1").arg(name);
    };
    for (int k = 1; k <= limitCount; ++k) {
        bool opening = false;
        bool closing = false;
        for (const PeriodLimits& l : limits) {
            opening = opening || l.opening == k;
            closing = closing || l.closing == k;
        }
        const QString day = QStringLiteral(":limite_%1").arg(k);
        const QString n = QString::number(k);
        column(QStringLiteral("nvl((SELECT s.quantidade\n"
                              "                  FROM table(karve_mat.pkg_saldo_estoque."
                              "ppl_saldo_estoque_atual(\n"
                              "                           a.codigo_empresa, a.codigo_almoxarifado, "
                              "e.codigo_material,\n"
                              "                           %1)) s), 0)")
                   .arg(day),
               QStringLiteral("quantidade_") + n);
        if (opening)
            column(QStringLiteral("nvl(karve_mat.saldo_anterior(e.codigo_material, "
                                  "a.codigo_almoxarifado, %1), 0)")
                       .arg(day),
                   QStringLiteral("peso_anterior_") + n);
        if (closing)
            column(QStringLiteral("nvl(karve_mat.estoque_atual_almoxarifado(e.codigo_material, "
                                  "a.codigo_almoxarifado, %1), 0)")
                       .arg(day),
                   QStringLiteral("peso_atual_") + n);
        column(QStringLiteral("round(nvl(karve_mat.custo_medio(e.codigo_material, %1, "
                              "a.codigo_empresa)\n"
                              "                     * karve_mat.estoque_atual_almoxarifado("
                              "e.codigo_material, a.codigo_almoxarifado, %1), 0),\n"
                              "                 6)")
                   .arg(day),
               QStringLiteral("valor_") + n);
    }
    QStringList periods;
    for (int p = 0; p < limits.size(); ++p) {
        const int i = limits.at(p).opening;
        const int f = limits.at(p).closing;
        periods
            << QStringLiteral(
                   "SELECT %1 periodo, codigo_grupo, nome_grupo, codigo_familia,\n"
                   "           quantidade_%2 quantidade_inicial, peso_anterior_%2 peso_inicial,\n"
                   "           valor_%2 valor_inicial, quantidade_%3 quantidade_final,\n"
                   "           peso_atual_%3 peso_final, valor_%3 valor_final\n"
                   "      FROM estoque_limite\n"
                   "     WHERE quantidade_%2 <> 0 OR peso_anterior_%2 <> 0 OR valor_%2 <> 0\n"
                   "        OR quantidade_%3 <> 0 OR peso_atual_%3 <> 0 OR valor_%3 <> 0")
                   .arg(p + 1)
                   .arg(i)
                   .arg(f);
    }
    return QStringLiteral(R"SQL(
estoque_limite_linha AS (
    SELECT mq.codigo_grupo, mq.nome_grupo, mq.codigo_familia,
           %1
      FROM karve_mat.estoque e
      JOIN karve_mat.almoxarifado a ON a.codigo_almoxarifado = e.codigo_almoxarifado
      JOIN material_qualificado mq ON mq.codigo_material = e.codigo_material
      JOIN karve_mat.familia f ON f.codigo_familia = mq.codigo_familia
     WHERE +a.codigo_almoxarifado IN (SELECT c.numero FROM karve.clausula_in c WHERE c.chave = 1)
       AND (:codigo_empresa = 0 OR a.codigo_empresa = :codigo_empresa)
       AND nvl(mq.aplicacao_direta, 1) <> 1
),
estoque_limite AS (
    SELECT codigo_grupo, nome_grupo, codigo_familia,
           %2
      FROM estoque_limite_linha
     GROUP BY codigo_grupo, nome_grupo, codigo_familia
),
estoque AS (
    %3
),)SQL")
        .arg(columns.join(QStringLiteral(",\n           ")),
             sums.join(QStringLiteral(",\n           ")),
             periods.join(QStringLiteral("\n    UNION ALL\n    ")));
}

QString ComparativeSql::relatorio(const QList<PeriodLimits>& limits, int limitCount,
                                  bool materialsNarrowed) {
    const int periods = static_cast<int>(limits.size());
    const QString billedMaterials =
        materialsNarrowed ? QStringLiteral("AND vf.codigo_material IN (SELECT codigo_material "
                                           "FROM material_qualificado)")
                          : QString();
    return IncomeStatementSqlFragments::expand(
        QStringLiteral(R"SQL(
WITH periodo AS (
    %1
),
@MATERIAL_QUALIFICADO@,%2
compra AS (
    SELECT p.periodo, mq.codigo_grupo, mq.nome_grupo, mq.codigo_familia,
           @COMPRA@
     CROSS JOIN periodo p
     WHERE n.situacao = 'F'
       AND n.data_entrada BETWEEN trunc(:inicio_geral) AND trunc(:fim_geral) + 0.99999
       AND n.data_entrada BETWEEN p.dia_inicial AND p.dia_final
       AND (:codigo_empresa = 0 OR n.codigo_empresa = :codigo_empresa)
       AND (ce.sequencial_categoria_entrada IN (SELECT c.numero FROM karve.clausula_in c
                                                 WHERE c.chave = 4)
            OR NOT EXISTS (SELECT 1 FROM karve.clausula_in c WHERE c.chave = 4))
     GROUP BY p.periodo, mq.codigo_familia, mq.nome_grupo, mq.codigo_grupo
),
venda_faturada_material AS (%3
),
venda_faturada AS (
    SELECT f.periodo, mq.codigo_grupo, mq.nome_grupo, mq.codigo_familia,
           SUM(f.quantidade) quantidade, SUM(f.peso) peso, SUM(f.valor) valor
      FROM venda_faturada_material f
      JOIN material_qualificado mq ON mq.codigo_material = f.codigo_material
     GROUP BY f.periodo, mq.codigo_grupo, mq.nome_grupo, mq.codigo_familia
),
-- Returns and bonuses are few: read once, each line joined to its periods.
-- Each line's sums are grouped by the line, so the order they are read in
-- does not change any figure.
venda_deduzida_linha AS (
    SELECT p.periodo, vf.sequencial_linha, to_number(vf.codigo_produto) codigo_produto,
           mq.codigo_familia, mq.codigo_grupo, mq.nome_grupo,
           round(SUM(CASE WHEN vf.operacao_categoria = 'D' THEN nvl(vf.quantidade_devolvida, 0)
                          ELSE nvl(vf.quantidade_unitaria, 0) END), 3) quantidade,
           round(SUM(CASE WHEN vf.operacao_categoria = 'D' THEN nvl(vf.peso_devolvido, 0)
                          ELSE nvl(vf.quantidade_peso, 0) END), 3) peso,
           round(SUM(vf.valor_produto_item + nvl(vf.valor_frete, 0)
                     + (nvl(vf.icms_st, 0) + nvl(vf.valor_ipi, 0))
                     + nvl(vf.despesas_acessorias, 0)), 3) valor
      FROM karve_ven.v_relacao_faturamento vf
     CROSS JOIN periodo p
     CROSS JOIN material_qualificado mq
     WHERE mq.codigo_material = vf.codigo_material
       AND vf.data_faturamento BETWEEN trunc(:inicio_geral) AND trunc(:fim_geral) + 0.99999
       AND vf.data_faturamento BETWEEN p.dia_inicial AND p.dia_final
       AND (:codigo_empresa = 0 OR vf.codigo_empresa = :codigo_empresa)
       AND vf.operacao_categoria IN ('D', 'B')
       AND (vf.operacao_categoria = 'B'
            OR nvl(vf.quantidade_devolvida, 0) <> 0 OR nvl(vf.peso_devolvido, 0) <> 0)
     GROUP BY p.periodo, vf.sequencial_linha, to_number(vf.codigo_produto),
              mq.codigo_familia, mq.codigo_grupo, mq.nome_grupo
),
venda AS (
    SELECT periodo, codigo_grupo, nome_grupo, codigo_familia,
           nvl(SUM(quantidade), 0) quantidade, nvl(SUM(peso), 0) peso, nvl(SUM(valor), 0) valor
      FROM (SELECT periodo, codigo_grupo, nome_grupo, codigo_familia, quantidade, peso, valor
              FROM venda_faturada
            UNION ALL
            SELECT periodo, codigo_grupo, nome_grupo, codigo_familia,
                   -SUM(quantidade), -SUM(peso), -SUM(valor)
              FROM venda_deduzida_linha
             GROUP BY periodo, codigo_grupo, nome_grupo, codigo_familia) venda_termo
     GROUP BY periodo, codigo_grupo, nome_grupo, codigo_familia
),
movimento AS (
    SELECT periodo, codigo_grupo, nome_grupo, codigo_familia,
           quantidade_inicial, peso_inicial, valor_inicial,
           0 compra_quantidade, 0 compra_peso, 0 compra_valor,
           0 venda_quantidade, 0 venda_peso, 0 venda_valor,
           quantidade_final, peso_final, valor_final
      FROM estoque
    UNION ALL
    SELECT periodo, codigo_grupo, nome_grupo, codigo_familia, 0, 0, 0,
           quantidade, peso, valor, 0, 0, 0, 0, 0, 0
      FROM compra
     WHERE quantidade <> 0 OR peso <> 0 OR valor <> 0
    UNION ALL
    SELECT periodo, codigo_grupo, nome_grupo, codigo_familia, 0, 0, 0, 0, 0, 0,
           quantidade, peso, valor, 0, 0, 0
      FROM venda
     WHERE quantidade <> 0 OR peso <> 0 OR valor <> 0
),
por_grupo AS (
    SELECT periodo, codigo_grupo, nome_grupo,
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
     GROUP BY periodo, codigo_grupo, nome_grupo
),
totais AS (
    SELECT periodo, nvl(SUM(venda_valor), 0) valor_total_venda,
           nvl(SUM(custo_mercadoria), 0) saldo
      FROM por_grupo
     GROUP BY periodo
)
SELECT g.periodo PERIODO, g.codigo_grupo CODIGO_GRUPO, g.nome_grupo NOME_GRUPO,
       g.quantidade_inicial QUANTIDADE_ESTOQUE_INICIAL, g.peso_inicial PESO_ESTOQUE_INICIAL,
       g.valor_inicial VALOR_ESTOQUE_INICIAL,
       g.compra_quantidade COMPRA_QUANTIDADE, g.compra_peso COMPRA_PESO,
       g.compra_valor COMPRA_VALOR,
       g.venda_quantidade VENDA_QUANTIDADE, g.venda_peso VENDA_PESO, g.venda_valor VENDA_VALOR,
       g.quantidade_final QUANTIDADE_ESTOQUE_FINAL, g.peso_final PESO_ESTOQUE_FINAL,
       g.valor_final VALOR_ESTOQUE_FINAL,
       t.valor_total_venda VALOR_TOTAL_VENDA, t.saldo SALDO,
       t.valor_total_venda - t.saldo LUCRO_BRUTO
  FROM por_grupo g
  JOIN totais t ON t.periodo = g.periodo
 ORDER BY g.periodo, g.codigo_grupo, g.nome_grupo
)SQL")
            .arg(periodTable(periods), stockPositions(limits, limitCount),
                 perPeriod(periods, kVendaFaturadaPeriodo, &billedMaterials)));
}

} // namespace karve::reports

namespace karve::reports {

QString ComparativeSql::recebimentos(int periods) {
    return IncomeStatementSqlFragments::expand(QStringLiteral(R"SQL(
WITH periodo AS (
    %1
),
recebimento_periodo AS (
    SELECT p.periodo, r.sequencial_titulo_receber,
           nvl(r.acrescimo1, 0) + nvl(r.acrescimo2, 0) acrescimo,
           nvl(r.desconto1, 0) + nvl(r.desconto2, 0) desconto
      FROM (SELECT r.sequencial_titulo_receber, r.data, r.acrescimo1, r.acrescimo2,
                   r.desconto1, r.desconto2
              FROM karve_fin.recebimento_titulo r
             WHERE r.data BETWEEN :inicio_geral AND :fim_geral
            UNION ALL
            SELECT r.sequencial_titulo_receber, r.data, r.acrescimo1, r.acrescimo2,
                   r.desconto1, r.desconto2
              FROM karve_fin.recebimento_titulo_cheque r
             WHERE r.data BETWEEN :inicio_geral AND :fim_geral
            UNION ALL
            SELECT r.sequencial_titulo_receber, r.data, r.acrescimo1, r.acrescimo2,
                   r.desconto1, r.desconto2
              FROM karve_fin.recebimento_fatura r
              JOIN karve_fin.tipo_baixa tb ON tb.codigo_tipo_baixa = r.codigo_tipo_baixa
             WHERE tb.tipo IN ('D', 'F', 'N')
               AND r.data BETWEEN :inicio_geral AND :fim_geral) r
     CROSS JOIN periodo p
     WHERE r.data <= p.data_base
       AND r.data BETWEEN p.data_inicial AND p.data_final
       AND @TITULO_RECEBER_VALIDO@
),
titulo_periodo AS (
    SELECT DISTINCT rp.periodo, rp.sequencial_titulo_receber FROM recebimento_periodo rp
),
abatimento_titulo AS (
    SELECT tp.periodo, it.sequencial_titulo_receber,
           SUM(nvl(to_number(it.complemento), 0)) abatimento
      FROM titulo_periodo tp
      JOIN periodo pe ON pe.periodo = tp.periodo
      JOIN karve_fin.instrucao_titulo it
        ON it.sequencial_titulo_receber = tp.sequencial_titulo_receber
      JOIN karve_fin.instrucao_cobranca ic ON ic.codigo_instrucao = it.codigo_instrucao
      JOIN karve_fin.titulo_receber t
        ON t.sequencial_titulo_receber = it.sequencial_titulo_receber
      JOIN karve_fin.parametros p ON p.codigo_empresa = t.codigo_empresa
     WHERE it.data <= pe.data_base
       AND ic.devolucao = 0
       AND ic.atualiza_titulo = 1
       AND t.codigo_tipo_baixa IS NOT NULL
       AND t.data_baixa_perda IS NULL
       AND @SEM_NOTA_CANCELADA@
       AND ((it.codigo_instrucao IN (p.instrucao_integral_deposito, p.codigo_instrucao_integral)
             AND @ABATIMENTO_NAO_RECEBIDO(pe.data_inicial,pe.data_final)@
            OR (it.codigo_instrucao NOT IN (nvl(p.instrucao_integral_deposito, 0),
                                            nvl(p.codigo_instrucao_integral, 0))
                AND ic.campo_modificacao = 'A'))
     GROUP BY tp.periodo, it.sequencial_titulo_receber
)
SELECT p.periodo PERIODO, nvl(r.acrescimo, 0) ACRESCIMO,
       nvl(r.desconto, 0) + nvl(a.abatimento, 0) DESCONTO
  FROM periodo p
  LEFT JOIN (SELECT rp.periodo, SUM(rp.acrescimo) acrescimo, SUM(rp.desconto) desconto
               FROM recebimento_periodo rp
              GROUP BY rp.periodo) r ON r.periodo = p.periodo
  LEFT JOIN (SELECT ab.periodo, SUM(ab.abatimento) abatimento
               FROM abatimento_titulo ab
              GROUP BY ab.periodo) a ON a.periodo = p.periodo
 ORDER BY p.periodo
)SQL")
                                                   .arg(periodTable(periods)));
}

QString ComparativeSql::pagamento(int periods) {
    return IncomeStatementSqlFragments::expand(QStringLiteral(R"SQL(
WITH periodo AS (
    %1
),
@TITULO_PAGAR_VALIDO@,
movimento AS (
    SELECT p.periodo, trunc(nvl(pg.acrescimo1, 0) + nvl(pg.acrescimo2, 0), 2) acrescimo,
           trunc(nvl(pg.desconto1, 0) + nvl(pg.desconto2, 0), 2) desconto
      FROM titulo_valido t
     CROSS JOIN karve_fin.pagamento_titulo pg
     CROSS JOIN periodo p
     WHERE pg.sequencial_titulo_pagar = t.sequencial_titulo_pagar
       AND pg.data BETWEEN :inicio_geral AND :fim_geral
       AND pg.data <= p.data_base
       AND pg.data BETWEEN p.data_inicial AND p.data_final
    UNION ALL
    SELECT p.periodo, trunc(nvl(pg.acrescimo1, 0) + nvl(pg.acrescimo2, 0), 2),
           trunc(nvl(pg.desconto1, 0) + nvl(pg.desconto2, 0), 2)
      FROM titulo_valido t
     CROSS JOIN karve_fin.pagamento_fatura pg
      JOIN karve_fin.tipo_baixa tb ON tb.codigo_tipo_baixa = pg.codigo_tipo_baixa
     CROSS JOIN periodo p
     WHERE pg.sequencial_titulo_pagar = t.sequencial_titulo_pagar
       AND tb.tipo <> 'V'
       AND pg.data BETWEEN :inicio_geral AND :fim_geral
       AND pg.data <= p.data_base
       AND pg.data BETWEEN p.data_inicial AND p.data_final
    UNION ALL
    SELECT p.periodo, t.taxa_boleto, 0
      FROM titulo_valido t
     CROSS JOIN periodo p
     WHERE t.abatimento > 0
       AND t.data_emissao BETWEEN :inicio_geral AND :fim_geral
       AND t.data_emissao <= p.data_base
       AND t.data_emissao BETWEEN p.data_inicial AND p.data_final
)
SELECT p.periodo PERIODO, nvl(m.acrescimo, 0) PAGAMENTO_ACRESCIMO,
       nvl(m.desconto, 0) PAGAMENTO_DESCONTO
  FROM periodo p
  LEFT JOIN (SELECT mv.periodo, SUM(mv.acrescimo) acrescimo, SUM(mv.desconto) desconto
               FROM movimento mv
              GROUP BY mv.periodo) m ON m.periodo = p.periodo
 ORDER BY p.periodo
)SQL")
                                                   .arg(periodTable(periods)));
}

} // namespace karve::reports

namespace karve::reports {

QString ComparativeSql::despesaContabil(int periods) {
    return IncomeStatementSqlFragments::expand(QStringLiteral(R"SQL(
WITH periodo AS (
    %1
),
@PAGAMENTO_DESPESA@,
pagamento_periodo AS (
    SELECT pe.periodo, p.sequencial_titulo_pagar, p.valor_liquido, t.valor valor_titulo
      FROM pagamento p
      JOIN karve_fin.titulo_pagar t ON t.sequencial_titulo_pagar = p.sequencial_titulo_pagar
     CROSS JOIN periodo pe
     WHERE t.situacao_aprovacao <> 'R'
       AND (:codigo_empresa_local = 0 OR t.codigo_empresa_local = :codigo_empresa_local)
       AND (:codigo_empresa = 0 OR t.codigo_empresa = :codigo_empresa)
       -- within the periods' span, before each payment meets the periods
       AND ((:tipo_data = 'V' AND t.data_vencimento BETWEEN :inicio_geral AND :fim_geral)
            OR (:tipo_data = 'B' AND p.data BETWEEN :inicio_geral AND :fim_geral)
            OR (:tipo_data = 'E' AND t.data_emissao BETWEEN :inicio_geral AND :fim_geral)
            OR (:tipo_data = 'C'
                AND trunc(t.data_criacao) BETWEEN :inicio_geral AND :fim_geral))
       AND p.data <= pe.data_base
       AND ((:tipo_data = 'V' AND t.data_vencimento BETWEEN pe.data_inicial AND pe.data_final)
            OR (:tipo_data = 'B' AND p.data BETWEEN pe.data_inicial AND pe.data_final)
            OR (:tipo_data = 'E' AND t.data_emissao BETWEEN pe.data_inicial AND pe.data_final)
            OR (:tipo_data = 'C'
                AND trunc(t.data_criacao) BETWEEN pe.data_inicial AND pe.data_final))
       AND NOT EXISTS (SELECT 1
                         FROM karve_fin.item_conversao_pagar icp
                         JOIN karve_fin.conversao_titulo_pagar ctp
                           ON ctp.sequencial_conversao = icp.sequencial_conversao
                        WHERE icp.sequencial_titulo_origem = p.sequencial_titulo_pagar
                          AND ctp.data <= pe.data_base)
),
movimento AS (
    SELECT pp.periodo, pp.sequencial_titulo_pagar, c.codigo_empenho,
           CASE WHEN :listar_objeto_custo = 1 THEN c.codigo_objeto_custo END codigo_objeto_custo,
           round(pp.valor_liquido
                 * CASE WHEN c.sequencial_custo_titulo IS NULL THEN 1
                        ELSE ((c.valor * 100) / pp.valor_titulo) / 100 END, 2) valor
      FROM pagamento_periodo pp
      LEFT JOIN karve_fin.custo_titulo_pagar c
        ON c.sequencial_titulo_pagar = pp.sequencial_titulo_pagar
    UNION ALL
    SELECT pe.periodo, NULL, m.codigo_empenho,
           CASE WHEN :listar_objeto_custo = 1 THEN m.codigo_objeto_custo END, m.valor
      FROM karve_fin.movimento_bancario m
     CROSS JOIN periodo pe
     WHERE :listar_movimento_bancario = 1
       AND m.data BETWEEN :inicio_geral AND :fim_geral + 0.99999
       AND m.data BETWEEN pe.data_inicial AND pe.data_final + 0.99999
       AND m.data <= pe.data_base
@MOVIMENTO_BANCARIO_DESPESA@
),
despesa_codigo AS (
    SELECT m.periodo, m.codigo_empenho, m.codigo_objeto_custo, SUM(m.valor) valor
      FROM movimento m
@FILTRO_DESPESA@
     GROUP BY m.periodo, m.codigo_empenho, m.codigo_objeto_custo
),
despesa AS (
    SELECT d.periodo, d.codigo_empenho, e.descricao conta_contabil, d.codigo_objeto_custo,
           CASE WHEN :listar_objeto_custo = 1 THEN nvl(o.descricao, 'Sem Objeto de Custo')
           END descricao_objeto_custo,
           d.valor
      FROM despesa_codigo d
      LEFT JOIN karve_ger.empenho e ON e.codigo_empenho = d.codigo_empenho
      LEFT JOIN karve_ger.objeto_custo o ON o.codigo_objeto_custo = d.codigo_objeto_custo
),
total AS (
    SELECT d.periodo, SUM(d.valor) valor_total FROM despesa d GROUP BY d.periodo
)
SELECT d.periodo PERIODO, d.codigo_empenho CODIGO_EMPENHO, d.conta_contabil CONTA_CONTABIL,
       d.codigo_objeto_custo CODIGO_OBJETO_CUSTO,
       d.descricao_objeto_custo DESCRICAO_OBJETO_CUSTO,
       d.valor VALOR, t.valor_total VALOR_TOTAL,
       round(d.valor / t.valor_total * 100, 5) PERCENTUAL,
       ROW_NUMBER() OVER (PARTITION BY d.periodo, d.codigo_objeto_custo,
                                       d.descricao_objeto_custo
                          ORDER BY d.codigo_empenho NULLS LAST,
                                   d.conta_contabil NULLS LAST) LINHA_OBJETO_CUSTO,
       round(SUM(d.valor) OVER (PARTITION BY d.periodo, d.codigo_objeto_custo,
                                             d.descricao_objeto_custo)
             / t.valor_total * 100, 3) PERCENTUAL_OBJETO_CUSTO
  FROM despesa d
  JOIN total t ON t.periodo = d.periodo
 ORDER BY d.periodo, d.codigo_objeto_custo NULLS LAST, d.descricao_objeto_custo NULLS LAST,
          d.codigo_empenho NULLS LAST, d.conta_contabil NULLS LAST
)SQL")
                                                   .arg(periodTable(periods)));
}

} // namespace karve::reports

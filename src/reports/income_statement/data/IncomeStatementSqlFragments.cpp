#include "IncomeStatementSqlFragments.h"

#include <QRegularExpression>

namespace karve::reports {

namespace {

// The materials that count: group type, excluded groups, family and group.
const char* const kMaterialQualificado = R"SQL(material_qualificado AS (
    SELECT m.codigo_material, m.codigo_familia, m.codigo_grupo, g.nome nome_grupo,
           m.aplicacao_direta
      FROM karve_mat.material m
      JOIN karve_mat.grupo g
        ON g.codigo_grupo = m.codigo_grupo
       AND g.codigo_familia = m.codigo_familia
     WHERE (:tipo = 'T'
            OR (:tipo = 'P' AND EXISTS (SELECT 1 FROM karve_mat.v_material v
                                         WHERE v.codigo_grupo = g.codigo_grupo
                                           AND v.codigo_familia = g.codigo_familia
                                           AND v.tipo_material = 'P'))
            OR (:tipo = 'M' AND EXISTS (SELECT 1 FROM karve_mat.v_material v
                                         WHERE v.codigo_grupo = g.codigo_grupo
                                           AND v.codigo_familia = g.codigo_familia
                                           AND v.tipo_material <> 'P')))
       AND g.codigo_grupo NOT IN (SELECT c.numero FROM karve.clausula_in c
                                   WHERE c.chave = 3 AND c.numero IS NOT NULL)
       AND (:codigo_familia = 0 OR m.codigo_familia = :codigo_familia)
       AND (:codigo_grupo = 0 OR m.codigo_grupo = :codigo_grupo)
))SQL";

// A receipt's title counts: the company's (and branch's), of a known kind,
// not tied to a cancelled or returned note.
const char* const kTituloReceberValido = R"SQL(EXISTS (SELECT 1
                     FROM karve_fin.titulo_receber t
                    WHERE t.sequencial_titulo_receber = r.sequencial_titulo_receber
                      AND t.codigo_empresa = :codigo_empresa
                      AND (:codigo_empresa_local = 0
                           OR t.codigo_empresa_local = :codigo_empresa_local)
                      AND EXISTS (SELECT 1 FROM karve_fin.especie_titulo es
                                   WHERE es.codigo_especie = t.codigo_especie)
                      AND NOT EXISTS (SELECT 1
                                        FROM karve_fin.relacionamento_titulo_receber rt
                                        JOIN karve_mat.nota_saida ns
                                          ON ns.sequencial_nota_saida = rt.sequencial_nota_saida
                                       WHERE rt.sequencial_titulo_receber
                                             = t.sequencial_titulo_receber
                                         AND ns.situacao IN ('C', 'R'))))SQL";

// Title t is not tied to a cancelled or returned note.
const char* const kSemNotaCancelada = R"SQL(NOT EXISTS (SELECT 1
                         FROM karve_fin.relacionamento_titulo_receber rt
                         JOIN karve_mat.nota_saida ns
                           ON ns.sequencial_nota_saida = rt.sequencial_nota_saida
                        WHERE rt.sequencial_titulo_receber = t.sequencial_titulo_receber
                          AND ns.situacao IN ('C', 'R')))SQL";

// A full rebate counts unless a receipt of the period (of any kind that
// counts, whatever its date against the base date) took it.
const char* const kAbatimentoNaoRecebido =
    R"SQL(NOT EXISTS (SELECT 1 FROM karve_fin.recebimento_titulo r
                              WHERE r.sequencial_titulo_receber = it.sequencial_titulo_receber
                                AND r.data BETWEEN {INICIO} AND {FIM}
                                AND nvl(r.desconto1, 0) + nvl(r.desconto2, 0)
                                    = nvl(to_number(it.complemento), 0))
             AND NOT EXISTS (SELECT 1 FROM karve_fin.recebimento_titulo_cheque r
                              WHERE r.sequencial_titulo_receber = it.sequencial_titulo_receber
                                AND r.data BETWEEN {INICIO} AND {FIM}
                                AND nvl(r.desconto1, 0) + nvl(r.desconto2, 0)
                                    = nvl(to_number(it.complemento), 0))
             AND NOT EXISTS (SELECT 1
                               FROM karve_fin.recebimento_fatura r
                               JOIN karve_fin.tipo_baixa tb
                                 ON tb.codigo_tipo_baixa = r.codigo_tipo_baixa
                              WHERE r.sequencial_titulo_receber = it.sequencial_titulo_receber
                                AND tb.tipo IN ('D', 'F', 'N')
                                AND r.data BETWEEN {INICIO} AND {FIM}
                                AND nvl(r.desconto1, 0) + nvl(r.desconto2, 0)
                                    = nvl(to_number(it.complemento), 0))))SQL";

// The company's approved manual payables of a known kind.
const char* const kTituloPagarValido = R"SQL(titulo_valido AS (
    SELECT t.sequencial_titulo_pagar, t.abatimento, t.data_emissao, t.taxa_boleto
      FROM karve_fin.titulo_pagar t
     WHERE EXISTS (SELECT 1 FROM karve_fin.especie_titulo es
                    WHERE es.codigo_especie = t.codigo_especie)
       AND (:codigo_empresa_local = 0 OR t.codigo_empresa_local = :codigo_empresa_local)
       AND t.sequencial_titulo_pagar > 0
       AND t.origem = 'M'
       AND t.situacao_aprovacao = 'A'
       AND t.codigo_empresa = :codigo_empresa
))SQL";

// Payments of titles and invoices, but not those of write-off type N.
const char* const kPagamentoDespesa = R"SQL(pagamento AS (
    SELECT p.sequencial_titulo_pagar, p.data, p.valor_liquido
      FROM karve_fin.pagamento_titulo p
    UNION ALL
    SELECT p.sequencial_titulo_pagar, p.data, p.valor_liquido
      FROM karve_fin.pagamento_fatura p
     WHERE @BAIXA_NAO_N@
))SQL";

// A bank movement is an expense of its own: not a transfer, not tied to a
// receipt, payment, post-dated cheque, undefined credit or reversal.
const char* const kMovimentoBancarioDespesa =
    R"SQL(       AND (:codigo_empresa = 0 OR m.codigo_empresa = :codigo_empresa)
       AND m.origem IN ('B', 'C')
       AND m.id_movimento_contrapartida IS NULL
       AND EXISTS (SELECT 1 FROM karve_fin.especie_movimento em
                    WHERE em.codigo_especie_movimento = m.codigo_especie_movimento)
       AND EXISTS (SELECT 1 FROM karve_fin.historico_bancario h
                    WHERE h.codigo_historico = m.codigo_historico
                      AND h.transferencia = 0
                      AND h.transferencia_automatica = 0
                      AND h.gera_movimento_contrapartida = 0)
       AND NOT EXISTS (SELECT 1 FROM karve_fin.recebimento_titulo r
                        WHERE r.sequencial_movimento_bancario = m.sequencial_movimento_bancario)
       AND NOT EXISTS (SELECT 1 FROM karve_fin.pagamento_titulo p
                        WHERE p.sequencial_movimento_bancario = m.sequencial_movimento_bancario)
       AND NOT EXISTS (SELECT 1 FROM karve_fin.movimento_cheque_pre mc
                        WHERE mc.sequencial_movimento_bancario = m.sequencial_movimento_bancario)
       AND NOT EXISTS (SELECT 1 FROM karve_fin.credito_INDEFINIDO ci
                        WHERE ci.sequencial_movimento_bancario = m.sequencial_movimento_bancario)
       AND NOT EXISTS (SELECT 1
                         FROM karve_fin.estorno_pagamento ep
                         JOIN karve_fin.estorno_pagamento_titulo ept
                           ON ept.sequencial_estorno_pagamento = ep.sequencial_estorno_pagamento
                         JOIN karve_fin.titulo_pagar tp
                           ON tp.sequencial_titulo_pagar = ept.sequencial_titulo_pagar
                        WHERE ep.id_movimento_estornado = m.sequencial_movimento_bancario
                           OR ep.id_movimento_gerado = m.sequencial_movimento_bancario))SQL";

// Positive expenses of the chosen account, without the excluded ones.
const char* const kFiltroDespesa = R"SQL(     WHERE m.valor > 0
       AND (:codigo_empenho = 0 OR nvl(m.codigo_empenho, 0) = :codigo_empenho)
       AND (m.codigo_empenho IS NULL
            OR m.codigo_empenho NOT IN (SELECT c.numero FROM karve.clausula_in c
                                         WHERE c.chave = 2 AND c.numero IS NOT NULL))
       AND (m.codigo_empenho IS NOT NULL
            OR NOT EXISTS (SELECT 1 FROM karve.clausula_in c WHERE c.chave = 2)))SQL";

// Billed sums per material of the lines billed between two days.
const char* const kVendaFaturada = R"SQL(vf.codigo_material,
           SUM(@VENDA_QUANTIDADE_FATURADA@) quantidade,
           SUM(@VENDA_PESO_FATURADO@) peso,
           SUM(@VENDA_VALOR_FATURADO@) valor
@VENDA_FATURADA_ORIGEM({INICIO},{FIM})@)SQL";

// The same sums kept exact (karve_soma_parcial), for a comparative whose
// whole period adds its parts' sums.
const char* const kVendaFaturadaParcial = R"SQL(vf.codigo_material,
           karve_soma_parcial(@VENDA_QUANTIDADE_FATURADA@) quantidade,
           karve_soma_parcial(@VENDA_PESO_FATURADO@) peso,
           karve_soma_parcial(@VENDA_VALOR_FATURADO@) valor
@VENDA_FATURADA_ORIGEM({INICIO},{FIM})@)SQL";

// Purchase sums and the rows they come from.
const char* const kCompra = R"SQL(nvl(SUM(i.quantidade), 0) quantidade,
           nvl(SUM(@COMPRA_PESO_ITEM@), 0) peso,
           nvl(SUM(@COMPRA_VALOR_ITEM@), 0) valor
@COMPRA_ORIGEM@)SQL";

const char* const kCompraParcial = R"SQL(karve_soma_parcial(i.quantidade) quantidade,
           karve_soma_parcial(@COMPRA_PESO_ITEM@) peso,
           karve_soma_parcial(@COMPRA_VALOR_ITEM@) valor
@COMPRA_ORIGEM@)SQL";

// The stock records that count: qualified materials of a family, in the listed
// warehouses of the company, not applied directly. The "+" keeps the embedded
// engine from looping over the warehouse list to drive the join: with a list
// of thousands of codes that loop ran once per code for every stock record.
const char* const kEstoqueOrigem = R"SQL(      FROM karve_mat.estoque e
      JOIN karve_mat.almoxarifado a ON a.codigo_almoxarifado = e.codigo_almoxarifado
      JOIN material_qualificado mq ON mq.codigo_material = e.codigo_material
      JOIN karve_mat.familia f ON f.codigo_familia = mq.codigo_familia
     WHERE +a.codigo_almoxarifado IN (SELECT c.numero FROM karve.clausula_in c WHERE c.chave = 1)
       AND (:codigo_empresa = 0 OR a.codigo_empresa = :codigo_empresa)
       AND nvl(mq.aplicacao_direta, 1) <> 1)SQL";

// A stock record's quantity at the end of a day.
const char* const kQuantidadeEstoque = R"SQL(nvl((SELECT s.quantidade
                  FROM table(karve_mat.pkg_saldo_estoque.ppl_saldo_estoque_atual(
                           a.codigo_empresa, a.codigo_almoxarifado, e.codigo_material,
                           {DIA})) s), 0))SQL";

// A stock record's value at average cost at the end of a day.
const char* const kValorEstoque = R"SQL(round(nvl(karve_mat.custo_medio(e.codigo_material, {DIA},
                                           a.codigo_empresa)
                     * karve_mat.estoque_atual_almoxarifado(e.codigo_material,
                                                            a.codigo_almoxarifado,
                                                            {DIA}), 0),
                 6))SQL";

// A stock record's opening weight, the balance before a day.
const char* const kPesoEstoqueInicial =
    R"SQL(nvl(karve_mat.saldo_anterior(e.codigo_material, a.codigo_almoxarifado,
                                        {DIA}), 0))SQL";

// A stock record's closing weight, the balance at a day.
const char* const kPesoEstoqueFinal =
    R"SQL(nvl(karve_mat.estoque_atual_almoxarifado(e.codigo_material, a.codigo_almoxarifado,
                                                    {DIA}), 0))SQL";

// The entry items that count as purchases of a period: closed notes entered then,
// of the company, of a listed category (any when none is listed).
const char* const kCompraFiltro = R"SQL(     WHERE n.situacao = 'F'
       AND n.data_entrada BETWEEN trunc({INICIO}) AND trunc({FIM}) + 0.99999
       AND (:codigo_empresa = 0 OR n.codigo_empresa = :codigo_empresa)
       AND (ce.sequencial_categoria_entrada IN (SELECT c.numero FROM karve.clausula_in c
                                                 WHERE c.chave = 4)
            OR NOT EXISTS (SELECT 1 FROM karve.clausula_in c WHERE c.chave = 4)))SQL";

// Returns and bonuses of the period per billing line, each sum rounded to 3 decimals.
const char* const kVendaDeduzidaLinha = R"SQL(venda_deduzida_linha AS (
    SELECT vf.sequencial_linha, to_number(vf.codigo_produto) codigo_produto,
           mq.codigo_familia, mq.codigo_grupo, mq.nome_grupo,
           round(SUM(CASE WHEN vf.operacao_categoria = 'D' THEN nvl(vf.quantidade_devolvida, 0)
                          ELSE nvl(vf.quantidade_unitaria, 0) END), 3) quantidade,
           round(SUM(CASE WHEN vf.operacao_categoria = 'D' THEN nvl(vf.peso_devolvido, 0)
                          ELSE nvl(vf.quantidade_peso, 0) END), 3) peso,
           round(SUM(vf.valor_produto_item + nvl(vf.valor_frete, 0)
                     + (nvl(vf.icms_st, 0) + nvl(vf.valor_ipi, 0))
                     + nvl(vf.despesas_acessorias, 0)), 3) valor
      FROM karve_ven.v_relacao_faturamento vf
      JOIN material_qualificado mq ON mq.codigo_material = vf.codigo_material
     WHERE vf.data_faturamento BETWEEN trunc(:data_inicial) AND trunc(:data_final) + 0.99999
       AND (:codigo_empresa = 0 OR vf.codigo_empresa = :codigo_empresa)
       -- returns with a quantity or weight, and every bonus line; the list of
       -- the two operations lets an index on the operation pick these few lines
       AND vf.operacao_categoria IN ('D', 'B')
       AND (vf.operacao_categoria = 'B'
            OR nvl(vf.quantidade_devolvida, 0) <> 0 OR nvl(vf.peso_devolvido, 0) <> 0)
     GROUP BY vf.sequencial_linha, to_number(vf.codigo_produto),
              mq.codigo_familia, mq.codigo_grupo, mq.nome_grupo
))SQL";

// A receipt dated within the period and not after the base date.
const char* const kRecebimentoNaData = R"SQL(r.data <= :data_base
               AND r.data BETWEEN :data_inicial AND :data_final)SQL";

// Invoice receipts count for these write-off types only.
const char* const kRecebimentoFaturaBaixa =
    R"SQL(JOIN karve_fin.tipo_baixa tb ON tb.codigo_tipo_baixa = r.codigo_tipo_baixa
             WHERE tb.tipo IN ('D', 'F', 'N'))SQL";

// The rebates of each title received in the period (recebimento_periodo).
const char* const kAbatimentoTitulo = R"SQL(abatimento_titulo AS (
    SELECT it.sequencial_titulo_receber, SUM(nvl(to_number(it.complemento), 0)) abatimento
      FROM karve_fin.instrucao_titulo it
      JOIN karve_fin.instrucao_cobranca ic ON ic.codigo_instrucao = it.codigo_instrucao
      JOIN karve_fin.titulo_receber t
        ON t.sequencial_titulo_receber = it.sequencial_titulo_receber
      JOIN karve_fin.parametros p ON p.codigo_empresa = t.codigo_empresa
     WHERE it.sequencial_titulo_receber IN (SELECT rp.sequencial_titulo_receber
                                              FROM recebimento_periodo rp)
       AND it.data <= :data_base
       AND ic.devolucao = 0
       AND ic.atualiza_titulo = 1
       AND t.codigo_tipo_baixa IS NOT NULL
       AND t.data_baixa_perda IS NULL
       AND @SEM_NOTA_CANCELADA@
       -- a full rebate counts unless a receipt of the period (of any kind
       -- that counts, whatever its date against the base date) took it
       AND ((it.codigo_instrucao IN (p.instrucao_integral_deposito, p.codigo_instrucao_integral)
             AND @ABATIMENTO_NAO_RECEBIDO(:data_inicial,:data_final)@
            OR (it.codigo_instrucao NOT IN (nvl(p.instrucao_integral_deposito, 0),
                                            nvl(p.codigo_instrucao_integral, 0))
                AND ic.campo_modificacao = 'A'))
     GROUP BY it.sequencial_titulo_receber
))SQL";

// A supplier payment dated within the period and not after the base date.
const char* const kPagamentoNaData = R"SQL(p.data <= :data_base
       AND p.data BETWEEN :data_inicial AND :data_final)SQL";

// A supplier payment's interest and discount, cut to cents.
const char* const kPagamentoAcrescimo =
    R"SQL(trunc(nvl(p.acrescimo1, 0) + nvl(p.acrescimo2, 0), 2))SQL";

const char* const kPagamentoDesconto =
    R"SQL(trunc(nvl(p.desconto1, 0) + nvl(p.desconto2, 0), 2))SQL";

// Invoice payments count unless written off as V.
const char* const kPagamentoFaturaBaixa =
    R"SQL(JOIN karve_fin.tipo_baixa tb ON tb.codigo_tipo_baixa = p.codigo_tipo_baixa
     WHERE tb.tipo <> 'V')SQL";

// A title with a rebate issued within the period charges its slip fee.
const char* const kTarifaNaData = R"SQL(t.abatimento > 0
       AND t.data_emissao <= :data_base
       AND t.data_emissao BETWEEN :data_inicial AND :data_final)SQL";

// The expense payments of the period: the title's approval, branch and company,
// the base date, the date the rule picks, titles not converted by the base date.
const char* const kPagamentoPeriodoFiltro = R"SQL(     WHERE t.situacao_aprovacao <> 'R'
       AND (:codigo_empresa_local = 0 OR t.codigo_empresa_local = :codigo_empresa_local)
       AND (:codigo_empresa = 0 OR t.codigo_empresa = :codigo_empresa)
       AND p.data <= :data_base
       AND ((:tipo_data = 'V' AND t.data_vencimento BETWEEN :data_inicial AND :data_final)
            OR (:tipo_data = 'B' AND p.data BETWEEN :data_inicial AND :data_final)
            OR (:tipo_data = 'E' AND t.data_emissao BETWEEN :data_inicial AND :data_final)
            OR (:tipo_data = 'C' AND trunc(t.data_criacao) BETWEEN :data_inicial AND :data_final))
       AND NOT EXISTS (SELECT 1
                         FROM karve_fin.item_conversao_pagar icp
                         JOIN karve_fin.conversao_titulo_pagar ctp
                           ON ctp.sequencial_conversao = icp.sequencial_conversao
                        WHERE icp.sequencial_titulo_origem = p.sequencial_titulo_pagar
                          AND ctp.data <= :data_base))SQL";

// A payment's share of one cost line of its title, in cents.
const char* const kValorRateio = R"SQL(round(pp.valor_liquido
                 * CASE WHEN c.sequencial_custo_titulo IS NULL THEN 1
                        ELSE ((c.valor * 100) / pp.valor_titulo) / 100 END, 2))SQL";

// Bank movements of the period, when they are listed.
const char* const kMovimentoBancarioNaData = R"SQL(     WHERE :listar_movimento_bancario = 1
       AND m.data BETWEEN :data_inicial AND :data_final + 0.99999
       AND m.data <= :data_base)SQL";

// A billed line's quantity and weight: 1 on a complement note without them.
const char* const kVendaQuantidadeFaturada =
    R"SQL(CASE WHEN cp.nota_complemento = 1 AND nvl(vf.quantidade_unitaria, 0) = 0 THEN 1
                    ELSE nvl(vf.quantidade_unitaria, 0) END)SQL";

const char* const kVendaPesoFaturado =
    R"SQL(CASE WHEN cp.nota_complemento = 1 AND nvl(vf.quantidade_peso, 0) = 0 THEN 1
                    ELSE nvl(vf.quantidade_peso, 0) END)SQL";

// A billed line's gross value (null without an item value).
const char* const kVendaValorFaturado = R"SQL(vf.valor_produto_item + nvl(vf.valor_frete, 0)
               + (nvl(vf.icms_st, 0) + nvl(vf.valor_ipi, 0))
               + nvl(vf.despesas_acessorias, 0))SQL";

// The billed lines of a period: sales and resales of the company, not cancelled
// or refused.
const char* const kVendaFaturadaOrigem = R"SQL(      FROM karve_ven.v_relacao_faturamento vf
      LEFT JOIN karve_ven.categoria_pedido cp
        ON cp.sequencial_categoria_pedido = vf.categoria_saida
     WHERE vf.data_faturamento BETWEEN trunc({INICIO}) AND trunc({FIM}) + 0.99999
       AND (:codigo_empresa = 0 OR vf.codigo_empresa = :codigo_empresa)
       AND vf.operacao_categoria IN ('V', 'R')
       AND vf.situacao_nota NOT IN ('C', 'R')
       -- every product code must convert, as when lines are grouped by product
       AND (vf.codigo_produto IS NULL OR to_number(vf.codigo_produto) IS NOT NULL))SQL";

// An entry item's quantity in the stock unit.
const char* const kCompraPesoItem =
    R"SQL(karve_mat.pkg_conta_corrente_estoque.quantidade_convertida(
                   i.codigo_material, i.quantidade, i.unidade_entrada))SQL";

// An entry item's purchase value.
const char* const kCompraValorItem =
    R"SQL(nvl(i.valor_mercadoria, 0) + nvl(i.valor_ipi, 0) + nvl(i.valor_icms_st, 0)
                   + nvl(i.valor_frete, 0) + nvl(i.despesas_acessorias, 0)
                   - (nvl(i.valor_desconto_item, 0) + nvl(i.desconto_nota, 0)))SQL";

// The entry items of qualified materials with their note, supplier and category.
const char* const kCompraOrigem = R"SQL(      FROM karve_mat.item_entrada i
      JOIN karve_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada
      JOIN material_qualificado mq ON mq.codigo_material = i.codigo_material
      JOIN karve_mat.familia f ON f.codigo_familia = mq.codigo_familia
      JOIN karve_mat.fornecedor fo ON fo.codigo_fornecedor = n.codigo_fornecedor
      JOIN karve_mat.categoria_nota_entrada ce
        ON ce.sequencial_categoria_entrada = n.sequencial_categoria_entrada)SQL";

// An invoice payment not written off as N.
const char* const kBaixaNaoN = R"SQL(NOT EXISTS (SELECT 1 FROM karve_fin.tipo_baixa tb
                        WHERE tb.codigo_tipo_baixa = p.codigo_tipo_baixa AND tb.tipo = 'N'))SQL";

struct Fragment {
    const char* name;
    const char* text;
};

const Fragment kFragments[] = {
    {"MATERIAL_QUALIFICADO", kMaterialQualificado},
    {"TITULO_RECEBER_VALIDO", kTituloReceberValido},
    {"SEM_NOTA_CANCELADA", kSemNotaCancelada},
    {"ABATIMENTO_NAO_RECEBIDO", kAbatimentoNaoRecebido},
    {"TITULO_PAGAR_VALIDO", kTituloPagarValido},
    {"PAGAMENTO_DESPESA", kPagamentoDespesa},
    {"MOVIMENTO_BANCARIO_DESPESA", kMovimentoBancarioDespesa},
    {"FILTRO_DESPESA", kFiltroDespesa},
    {"VENDA_FATURADA", kVendaFaturada},
    {"COMPRA", kCompra},
    {"VENDA_FATURADA_PARCIAL", kVendaFaturadaParcial},
    {"COMPRA_PARCIAL", kCompraParcial},
    {"ESTOQUE_ORIGEM", kEstoqueOrigem},
    {"QUANTIDADE_ESTOQUE", kQuantidadeEstoque},
    {"VALOR_ESTOQUE", kValorEstoque},
    {"PESO_ESTOQUE_INICIAL", kPesoEstoqueInicial},
    {"PESO_ESTOQUE_FINAL", kPesoEstoqueFinal},
    {"COMPRA_FILTRO", kCompraFiltro},
    {"VENDA_DEDUZIDA_LINHA", kVendaDeduzidaLinha},
    {"RECEBIMENTO_NA_DATA", kRecebimentoNaData},
    {"RECEBIMENTO_FATURA_BAIXA", kRecebimentoFaturaBaixa},
    {"ABATIMENTO_TITULO", kAbatimentoTitulo},
    {"PAGAMENTO_NA_DATA", kPagamentoNaData},
    {"PAGAMENTO_ACRESCIMO", kPagamentoAcrescimo},
    {"PAGAMENTO_DESCONTO", kPagamentoDesconto},
    {"PAGAMENTO_FATURA_BAIXA", kPagamentoFaturaBaixa},
    {"TARIFA_NA_DATA", kTarifaNaData},
    {"PAGAMENTO_PERIODO_FILTRO", kPagamentoPeriodoFiltro},
    {"VALOR_RATEIO", kValorRateio},
    {"MOVIMENTO_BANCARIO_NA_DATA", kMovimentoBancarioNaData},
    {"VENDA_QUANTIDADE_FATURADA", kVendaQuantidadeFaturada},
    {"VENDA_PESO_FATURADO", kVendaPesoFaturado},
    {"VENDA_VALOR_FATURADO", kVendaValorFaturado},
    {"VENDA_FATURADA_ORIGEM", kVendaFaturadaOrigem},
    {"COMPRA_PESO_ITEM", kCompraPesoItem},
    {"COMPRA_VALOR_ITEM", kCompraValorItem},
    {"COMPRA_ORIGEM", kCompraOrigem},
    {"BAIXA_NAO_N", kBaixaNaoN},
};

} // namespace

QString IncomeStatementSqlFragments::expand(QString text) {
    // @NAME@, @NAME(start,end)@ for a fragment bounded by {INICIO} and {FIM},
    // or @NAME[day]@ for one taken at {DIA}. A piece may name others.
    static const QRegularExpression marker(
        QStringLiteral("@([A-Z_]+)(?:\\(([^,@]+),([^)@]+)\\)|\\[([^\\]@]+)\\])?@"));
    for (auto m = marker.match(text); m.hasMatch(); m = marker.match(text, m.capturedStart())) {
        QString piece;
        for (const Fragment& f : kFragments)
            if (m.captured(1) == QLatin1String(f.name))
                piece = QString::fromLatin1(f.text);
        if (m.lastCapturedIndex() == 3)
            piece.replace(QStringLiteral("{INICIO}"), m.captured(2))
                .replace(QStringLiteral("{FIM}"), m.captured(3));
        else if (m.lastCapturedIndex() == 4)
            piece.replace(QStringLiteral("{DIA}"), m.captured(4));
        text.replace(m.capturedStart(), m.capturedLength(), piece);
    }
    return text;
}

} // namespace karve::reports

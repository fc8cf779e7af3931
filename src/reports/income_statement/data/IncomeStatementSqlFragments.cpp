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
     WHERE NOT EXISTS (SELECT 1 FROM karve_fin.tipo_baixa tb
                        WHERE tb.codigo_tipo_baixa = p.codigo_tipo_baixa AND tb.tipo = 'N')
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
           SUM(CASE WHEN cp.nota_complemento = 1 AND nvl(vf.quantidade_unitaria, 0) = 0 THEN 1
                    ELSE nvl(vf.quantidade_unitaria, 0) END) quantidade,
           SUM(CASE WHEN cp.nota_complemento = 1 AND nvl(vf.quantidade_peso, 0) = 0 THEN 1
                    ELSE nvl(vf.quantidade_peso, 0) END) peso,
           SUM(vf.valor_produto_item + nvl(vf.valor_frete, 0)
               + (nvl(vf.icms_st, 0) + nvl(vf.valor_ipi, 0))
               + nvl(vf.despesas_acessorias, 0)) valor
      FROM karve_ven.v_relacao_faturamento vf
      LEFT JOIN karve_ven.categoria_pedido cp
        ON cp.sequencial_categoria_pedido = vf.categoria_saida
     WHERE vf.data_faturamento BETWEEN trunc({INICIO}) AND trunc({FIM}) + 0.99999
       AND (:codigo_empresa = 0 OR vf.codigo_empresa = :codigo_empresa)
       AND vf.operacao_categoria IN ('V', 'R')
       AND vf.situacao_nota NOT IN ('C', 'R')
       -- every product code must convert, as when lines are grouped by product
       AND (vf.codigo_produto IS NULL OR to_number(vf.codigo_produto) IS NOT NULL))SQL";

// Purchase sums and the rows they come from.
const char* const kCompra = R"SQL(nvl(SUM(i.quantidade), 0) quantidade,
           nvl(SUM(karve_mat.pkg_conta_corrente_estoque.quantidade_convertida(
                   i.codigo_material, i.quantidade, i.unidade_entrada)), 0) peso,
           nvl(SUM(nvl(i.valor_mercadoria, 0) + nvl(i.valor_ipi, 0) + nvl(i.valor_icms_st, 0)
                   + nvl(i.valor_frete, 0) + nvl(i.despesas_acessorias, 0)
                   - (nvl(i.valor_desconto_item, 0) + nvl(i.desconto_nota, 0))), 0) valor
      FROM karve_mat.item_entrada i
      JOIN karve_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada
      JOIN material_qualificado mq ON mq.codigo_material = i.codigo_material
      JOIN karve_mat.familia f ON f.codigo_familia = mq.codigo_familia
      JOIN karve_mat.fornecedor fo ON fo.codigo_fornecedor = n.codigo_fornecedor
      JOIN karve_mat.categoria_nota_entrada ce
        ON ce.sequencial_categoria_entrada = n.sequencial_categoria_entrada)SQL";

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
};

} // namespace

QString IncomeStatementSqlFragments::expand(QString text) {
    // @NAME@, or @NAME(start,end)@ for a fragment bounded by {INICIO} and {FIM}.
    static const QRegularExpression marker(
        QStringLiteral("@([A-Z_]+)(?:\\(([^,@]+),([^)@]+)\\))?@"));
    for (auto m = marker.match(text); m.hasMatch(); m = marker.match(text, m.capturedStart())) {
        QString piece;
        for (const Fragment& f : kFragments)
            if (m.captured(1) == QLatin1String(f.name))
                piece = QString::fromLatin1(f.text);
        if (m.lastCapturedIndex() == 3)
            piece.replace(QStringLiteral("{INICIO}"), m.captured(2))
                .replace(QStringLiteral("{FIM}"), m.captured(3));
        text.replace(m.capturedStart(), m.capturedLength(), piece);
    }
    return text;
}

} // namespace karve::reports

/*
 * Writes the SQL of the comparative statement. relatorio, recebimentos, pagamento and
 * despesaContabil each start with a periodo CTE, one row per period bound through inicio_n, fim_n
 * and base_n; they cross join their sources to it and return rows led by PERIODO. With
 * totalFromParts, relatorio, recebimentos and despesaContabil read each source row once against a
 * parte table of the tiling periods and their gaps. sumsOfParts then builds each period's sums and
 * the whole period's from the same per-part sums. Each assembled text, inserted pieces and their @
 * markers included, goes to IncomeStatementSqlFragments::expand.
 */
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

// The purchases per period and group, %1 the CTE's name, %2 its sums, %3
// the table of periods and %4 the condition that a note falls in one.
const char* const kCompraPeriodo = R"SQL(
%1 AS (
    SELECT p.periodo, mq.codigo_grupo, mq.nome_grupo, mq.codigo_familia,
           %2
     CROSS JOIN %3 p
     WHERE n.situacao = 'F'
       AND n.data_entrada BETWEEN trunc(:inicio_geral) AND trunc(:fim_geral) + 0.99999
       AND %4
       AND (:codigo_empresa = 0 OR n.codigo_empresa = :codigo_empresa)
       AND (ce.sequencial_categoria_entrada IN (SELECT c.numero FROM karve.clausula_in c
                                                 WHERE c.chave = 4)
            OR NOT EXISTS (SELECT 1 FROM karve.clausula_in c WHERE c.chave = 4))
     GROUP BY p.periodo, mq.codigo_familia, mq.nome_grupo, mq.codigo_grupo
),)SQL";

// The branch once per period, its %1 the period's number and its %2, where
// it has one, the extra text.
QString perPeriod(int periods, const char* branch, const QString* extra = nullptr) {
    QStringList branches;
    for (int p = 1; p <= periods; ++p) {
        // Example with kVendaFaturadaPeriodo: the first arg fills %1 with the period number, and
        // the second fills the lowest placeholder left, %2, with extra.
        const QString text = QString::fromLatin1(branch).arg(p);
        branches << (extra ? text.arg(*extra) : text);
    }
    // The branches are joined with a line break before each UNION ALL and have no trailing
    // operator, so the result fills a CTE body directly.
    return branches.join(QStringLiteral("\n    UNION ALL"));
}

// The billed sums of a part of the whole period: a month, or the gap
// between two (%1 the month before, %2 the month after) that only a line
// billed after 23:59:59 of the first's last day can fall into.
const char* const kVendaFaturadaParte = R"SQL(
    SELECT %1 periodo, @VENDA_FATURADA_PARCIAL(:inicio_%1,:fim_%1)@
       %3
     GROUP BY vf.codigo_material)SQL";
// Gap rows carry periodo 0, so sumsOfParts leaves them out of every single period and counts them
// only in the whole period. The placeholders are filled by .arg(p).arg(p + 1).arg(extra) as %1, %2
// and %3.
const char* const kVendaFaturadaLacuna = R"SQL(
    SELECT 0 periodo, @VENDA_FATURADA_PARCIAL(:fim_%1,:inicio_%2)@
       AND vf.data_faturamento > trunc(:fim_%1) + 0.99999
       AND vf.data_faturamento < trunc(:inicio_%2)
       %3
     GROUP BY vf.codigo_material)SQL";

// x within a part's bounds lo and hi (columns of parte p): a gap excludes
// both.
QString withinPart(const QString& x, const QString& lo, const QString& hi,
                   const QString& part = QStringLiteral("p")) {
    // Example with n.data_entrada, dia_inicial and dia_final: n.data_entrada BETWEEN p.dia_inicial
    // AND p.dia_final AND (p.lacuna = 0 OR (n.data_entrada <> p.dia_inicial AND n.data_entrada <>
    // p.dia_final)). The multi-argument arg fills %1 to %4 in one pass.
    return QStringLiteral("%1 BETWEEN %2.%3 AND %2.%4 AND (%2.lacuna = 0 OR (%1 <> %2.%3 AND "
                          "%1 <> %2.%4))")
        .arg(x, part, lo, hi);
}

// The sums of keys per part (kept exact) as the sums of each period: the
// parts that are periods one by one, and the whole period (the last, number
// total) as the sum of all of them, gaps included. Each sum is given as
// "expression name" pairs over the parts' exact sums.
QString sumsOfParts(const QString& parts, const QString& keys, const QStringList& sums, int total) {
    // Example with parts venda_faturada_parte, keys codigo_material and total 13: SELECT periodo,
    // codigo_material, sums FROM venda_faturada_parte WHERE periodo > 0 GROUP BY periodo,
    // codigo_material UNION ALL SELECT 13 periodo, codigo_material, sums FROM venda_faturada_parte
    // GROUP BY codigo_material. The first branch drops gap rows; the second counts them with every
    // part.
    const QString select = sums.join(QStringLiteral(", "));
    // With no keys, the first branch groups by periodo alone, and the second has no GROUP BY, so
    // it yields exactly one row for the whole period.
    const QString grouped = keys.isEmpty() ? QString() : QStringLiteral(" GROUP BY ") + keys;
    const QString byPeriod =
        keys.isEmpty() ? QStringLiteral("periodo") : QStringLiteral("periodo, ") + keys;
    return QStringLiteral("SELECT periodo%1%2, %3 FROM %4 WHERE periodo > 0 GROUP BY %5\n"
                          "    UNION ALL\n"
                          "    SELECT %6 periodo%1%2, %3 FROM %4%7")
        .arg(keys.isEmpty() ? QString() : QStringLiteral(", "), keys, select, parts, byPeriod,
             QString::number(total), grouped);
}

} // namespace

namespace {

// Periods 1 to `periods` as rows of a sub-query, each ending with `extra`.
QStringList periodRows(int periods, const QString& extra) {
    // Each row gives a period's raw bounds (data_inicial, data_final and the base date data_base)
    // and whole-day bounds. dia_inicial is the first day's start, and dia_final is the last day
    // plus 0.99999. Each text picks which pair to compare its dates against.
    QStringList rows;
    // The bounds of whole days are worked out here once: joined to every
    // line, trunc() would run for each line and period.
    for (int p = 1; p <= periods; ++p)
        rows << QStringLiteral("SELECT %1 periodo, :inicio_%1 data_inicial, :fim_%1 data_final, "
                               ":base_%1 data_base, trunc(:inicio_%1) dia_inicial, "
                               "trunc(:fim_%1) + 0.99999 dia_final%2 FROM karve.dual")
                    .arg(p)
                    .arg(extra);
    return rows;
}

} // namespace

// Example with parts 3: rows 1, 2 and 3 with lacuna 0, then two gap rows with periodo 0 and lacuna
// 1, running from fim_1 to inicio_2 and from fim_2 to inicio_3. Each gap takes the base date of
// the part before it. A gap's whole-day bounds run from the end of one part's last day to the
// start of the next part's first day, and withinPart excludes both ends.
QString ComparativeSql::partTable(int parts) {
    // The periods that tile the whole one, then the gaps between them: the
    // instants after one's end and before the next's start, which only the
    // whole period reads (its bounds excluded, lacuna = 1).
    QStringList rows = periodRows(parts, QStringLiteral(", 0 lacuna"));
    for (int p = 1; p < parts; ++p)
        rows << QStringLiteral("SELECT 0 periodo, :fim_%1 data_inicial, :inicio_%2 data_final, "
                               ":base_%1 data_base, trunc(:fim_%1) + 0.99999 dia_inicial, "
                               "trunc(:inicio_%2) dia_final, 1 lacuna FROM karve.dual")
                    .arg(p)
                    .arg(p + 1);
    return rows.join(QStringLiteral("\n    UNION ALL "));
}

// Gives the same rows without a lacuna column, for texts that read each period on its own.
QString ComparativeSql::periodTable(int periods) {
    return periodRows(periods, QString()).join(QStringLiteral("\n    UNION ALL "));
}

// Example with limits {1,2}, {2,3} and {1,3} over three days. Day 1 only opens, so it gets
// quantidade_1, peso_anterior_1 and valor_1. Day 2 both opens and closes, so it gets
// peso_anterior_2 and peso_atual_2 as well. Day 3 only closes, so it gets peso_atual_3. Quantity
// and value columns are written for every limit.
QString ComparativeSql::stockPositions(const QList<PeriodLimits>& limits, int limitCount) {
    // Each stock record's positions at every distinct limit in one row, so
    // that the routines are asked once per record and limit, one record
    // after the other.
    QStringList columns;
    QStringList sums;
    // Each column is also summed under its own name in estoque_limite, which adds up the
    // per-record positions by group and family.
    auto column = [&](const QString& expression, const QString& name) {
        columns << expression + QLatin1Char(' ') + name;
        sums << QStringLiteral("SUM(%1) %1").arg(name);
    };
    for (int k = 1; k <= limitCount; ++k) {
        // A limit used only as an opening skips the closing-weight routine, and one used only as a
        // closing skips the previous-balance routine.
        bool opening = false;
        bool closing = false;
        for (const PeriodLimits& l : limits) {
            opening = opening || l.opening == k;
            closing = closing || l.closing == k;
        }
        // Limit k is read through :limite_k, which readTogether binds to the k-th distinct day.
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
        // valor_k is the average cost on the limit day times the warehouse stock on that day,
        // rounded to six places.
        column(QStringLiteral("round(nvl(karve_mat.custo_medio(e.codigo_material, %1, "
                              "a.codigo_empresa)\n"
                              "                     * karve_mat.estoque_atual_almoxarifado("
                              "e.codigo_material, a.codigo_almoxarifado, %1), 0),\n"
                              "                 6)")
                   .arg(day),
               QStringLiteral("valor_") + n);
    }
    // Period p + 1 takes its opening figures from its opening limit's columns and its closing
    // figures from its closing limit's columns. A group whose six figures are all zero gives that
    // period no stock row.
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
    // Writes three CTEs: estoque_limite_linha with one row per stock record and every limit's
    // columns, estoque_limite summing those per group and family, and estoque dealing them out to
    // periods. The trailing comma lets relatorio follow with its next CTE.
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

namespace {

// Purchases and billed sums per period. Read period by period, the whole
// period among them; or, when the other periods tile it, read once per part
// with exact sums, the whole period's added from its parts (gaps included),
// so it still equals a single run of it to the last bit.
QString purchasesAndBilling(int periods, bool totalFromParts, const QString& billedMaterials) {
    // Without tiling, purchases are matched to each period on whole-day bounds and billing is read
    // once per period. The whole period, if there is one, is just another period here and reads
    // its rows again.
    if (!totalFromParts)
        return QString::fromLatin1(kCompraPeriodo)
                   .arg(QStringLiteral("compra"), QStringLiteral("@COMPRA@"),
                        QStringLiteral("periodo"),
                        QStringLiteral("n.data_entrada BETWEEN p.dia_inicial AND p.dia_final")) +
               QStringLiteral("\nvenda_faturada_material AS (%1\n),")
                   .arg(perPeriod(periods, kVendaFaturadaPeriodo, &billedMaterials));
    // With tiling, the periods are the parts plus the whole period as the last. For example, 13
    // periods give 12 parts, and 13, the whole period's number, is passed to sumsOfParts as its
    // total.
    const int parts = periods - 1;
    QStringList billed;
    // Each part's billing keeps its part number. Each of the parts - 1 gaps reads, as period 0,
    // the lines billed after one part's last day ends and before the next part begins.
    for (int p = 1; p <= parts; ++p)
        billed << QString::fromLatin1(kVendaFaturadaParte).arg(p).arg(billedMaterials);
    for (int p = 1; p < parts; ++p)
        billed << QString::fromLatin1(kVendaFaturadaLacuna).arg(p).arg(p + 1).arg(billedMaterials);
    const QString groupKeys = QStringLiteral("codigo_familia, nome_grupo, codigo_grupo");
    // The pieces follow in WITH order: parte, compra_parte, compra, venda_faturada_parte and
    // venda_faturada_material. compra_parte matches each purchase to the parts through withinPart.
    // compra and venda_faturada_material hand relatorio every period's sums, the whole period's
    // included, with the same period and key columns as the per-period branch.
    return QStringLiteral("\nparte AS (\n    %1\n),").arg(ComparativeSql::partTable(parts)) +
           QString::fromLatin1(kCompraPeriodo)
               .arg(QStringLiteral("compra_parte"), QStringLiteral("@COMPRA_PARCIAL@"),
                    QStringLiteral("parte"),
                    withinPart(QStringLiteral("n.data_entrada"), QStringLiteral("dia_inicial"),
                               QStringLiteral("dia_final"))) +
           QStringLiteral(R"SQL(
compra AS (
    %1
),
venda_faturada_parte AS (%2
),
venda_faturada_material AS (
    %3
),)SQL")
               .arg(sumsOfParts(
                        QStringLiteral("compra_parte"), groupKeys,
                        {QStringLiteral("nvl(karve_soma_parcelas(quantidade), 0) quantidade"),
                         QStringLiteral("nvl(karve_soma_parcelas(peso), 0) peso"),
                         QStringLiteral("nvl(karve_soma_parcelas(valor), 0) valor")},
                        periods),
                    billed.join(QStringLiteral("\n    UNION ALL")),
                    sumsOfParts(QStringLiteral("venda_faturada_parte"),
                                QStringLiteral("codigo_material"),
                                {QStringLiteral("karve_soma_parcelas(quantidade) quantidade"),
                                 QStringLiteral("karve_soma_parcelas(peso) peso"),
                                 QStringLiteral("karve_soma_parcelas(valor) valor")},
                                periods));
}

} // namespace

QString ComparativeSql::relatorio(const QList<PeriodLimits>& limits, int limitCount,
                                  bool materialsNarrowed, bool totalFromParts) {
    // One period per PeriodLimits entry, in the order the limits were built, so period numbers
    // agree across the stock, purchase, billing and return CTEs.
    const int periods = static_cast<int>(limits.size());
    // Billing is narrowed to the qualified materials only when the parameters narrow them.
    // Otherwise the extra text is empty, and billed lines first meet material_qualificado in
    // venda_faturada.
    const QString billedMaterials =
        materialsNarrowed ? QStringLiteral("AND vf.codigo_material IN (SELECT codigo_material "
                                           "FROM material_qualificado)")
                          : QString();
    // The pieces fill %1 (the period table), %2 (the stock CTEs) and %3 (purchases and billing) in
    // one multi-argument arg, so placeholders inside them are left alone. Returns and bonuses
    // always match the periodo table, even with tiling. movimento joins all the sources, and
    // por_grupo takes cost of goods as opening value plus purchases minus closing value. totais
    // gives each period's sales and cost, and LUCRO_BRUTO is their difference.
    return IncomeStatementSqlFragments::expand(
        QStringLiteral(R"SQL(
WITH periodo AS (
    %1
),
@MATERIAL_QUALIFICADO@,%2%3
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
                 purchasesAndBilling(periods, totalFromParts, billedMaterials)));
}

} // namespace karve::reports

namespace karve::reports {

// Matches receipts from three sources within the overall span to a period, or to a part, and to
// its base date. The titles received in a period then gather their rebates. The final select
// starts from periodo with LEFT JOINs, so every period gets one row, with zeros when nothing
// matched.
QString ComparativeSql::recebimentos(int periods, bool totalFromParts) {
    // With the whole period added from its parts, each receipt is read once,
    // for its part; the whole period's titles are those of all its parts.
    const QString parts = totalFromParts ? QStringLiteral("parte") : QStringLiteral("periodo");
    // The whole period's number, always the last, under which the titles and sumsOfParts file the
    // whole period's rows.
    const QString total = QString::number(periods);
    const QString partsCte =
        totalFromParts ? QStringLiteral("\nparte AS (\n    %1\n),").arg(partTable(periods - 1))
                       : QString();
    // Receipts compare their date with the raw bounds data_inicial and data_final; in part mode
    // the comparison goes through withinPart on the parte table's columns.
    const QString within =
        totalFromParts ? withinPart(QStringLiteral("r.data"), QStringLiteral("data_inicial"),
                                    QStringLiteral("data_final"))
                       : QStringLiteral("r.data BETWEEN p.data_inicial AND p.data_final");
    // In part mode a title appears under each part it was received in and once more under the
    // whole period's number. Gap rows, periodo 0, count only for the whole period. DISTINCT keeps
    // one row per period and title, so abatimento_titulo reads each title once per period.
    const QString titles =
        totalFromParts
            ? QStringLiteral("SELECT DISTINCT periodo, sequencial_titulo_receber\n"
                             "      FROM (SELECT rp.periodo, rp.sequencial_titulo_receber\n"
                             "              FROM recebimento_periodo rp WHERE rp.periodo > 0\n"
                             "            UNION ALL\n"
                             "            SELECT %1, rp.sequencial_titulo_receber\n"
                             "              FROM recebimento_periodo rp) tp")
                  .arg(total)
            : QStringLiteral("SELECT DISTINCT rp.periodo, rp.sequencial_titulo_receber "
                             "FROM recebimento_periodo rp");
    // In part mode, the receipt sums come from recebimento_parte through sumsOfParts, with no
    // keys, so each period has one row. Otherwise they are a plain SUM per period.
    const QString sums =
        totalFromParts
            ? sumsOfParts(QStringLiteral("recebimento_parte"), QString(),
                          {QStringLiteral("karve_soma_parcelas(acrescimo) acrescimo"),
                           QStringLiteral("karve_soma_parcelas(desconto) desconto")},
                          periods)
            : QStringLiteral("SELECT rp.periodo, SUM(rp.acrescimo) acrescimo, SUM(rp.desconto) "
                             "desconto\n"
                             "               FROM recebimento_periodo rp\n"
                             "              GROUP BY rp.periodo");
    const QString partSums =
        totalFromParts
            ? QStringLiteral("\nrecebimento_parte AS (\n"
                             "    SELECT rp.periodo, karve_soma_parcial(rp.acrescimo) acrescimo,\n"
                             "           karve_soma_parcial(rp.desconto) desconto\n"
                             "      FROM recebimento_periodo rp\n"
                             "     GROUP BY rp.periodo\n"
                             "),")
            : QString();
    // The placeholders are %1 the period table, %2 the parte CTE, %3 the table receipts are
    // matched to, %4 the date condition, %5 the titles, %6 the sums and %7 the per-part sums CTE.
    // %7 stands before %6 in the text, and the single multi-argument arg fills both just the same.
    // Rebates take their base date and bounds from periodo, even in part mode.
    return IncomeStatementSqlFragments::expand(
        QStringLiteral(R"SQL(
WITH periodo AS (
    %1
),%2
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
     CROSS JOIN %3 p
     WHERE r.data <= p.data_base
       AND %4
       AND @TITULO_RECEBER_VALIDO@
),
titulo_periodo AS (
    %5
),%7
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
  LEFT JOIN (%6) r ON r.periodo = p.periodo
  LEFT JOIN (SELECT ab.periodo, SUM(ab.abatimento) abatimento
               FROM abatimento_titulo ab
              GROUP BY ab.periodo) a ON a.periodo = p.periodo
 ORDER BY p.periodo
)SQL")
            .arg(periodTable(periods), partsCte, parts, within, titles, sums, partSums));
}

// Supplier payments have no part mode. Title payments, pagamento_fatura rows whose tipo_baixa is
// not 'V', and taxa_boleto of titles with an abatimento above zero (by emission date) are each
// matched to every period they fall in, the whole period included. The LEFT JOIN from periodo
// gives every period a row.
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

// Matches payments, chosen by the date TIPO_DATA names, and bank movements to periods or parts.
// Each payment is split across its title's cost lines and summed per account and cost object. Each
// row then gets its share of the period total.
QString ComparativeSql::despesaContabil(int periods, bool totalFromParts) {
    // With the whole period added from its parts, each payment and bank
    // movement is read once, for its part, and the sums per account kept
    // exact until the whole period's are added.
    const QString parts = totalFromParts ? QStringLiteral("parte") : QStringLiteral("periodo");
    const QString partsCte =
        totalFromParts ? QStringLiteral("\nparte AS (\n    %1\n),").arg(partTable(periods - 1))
                       : QString();
    // Writes the period condition for one date column: day selects the whole-day bounds, used for
    // bank movements, and otherwise the raw bounds apply. Without parts, the day form adds 0.99999
    // to data_final; with parts, both forms go through withinPart on pe, the alias the text gives
    // the table.
    auto within = [&](const QString& x, bool day) {
        const QString lo = day ? QStringLiteral("dia_inicial") : QStringLiteral("data_inicial");
        const QString hi = day ? QStringLiteral("dia_final") : QStringLiteral("data_final");
        if (totalFromParts)
            return withinPart(x, lo, hi, QStringLiteral("pe"));
        return day ? QStringLiteral("%1 BETWEEN pe.data_inicial AND pe.data_final + 0.99999").arg(x)
                   : QStringLiteral("%1 BETWEEN pe.data_inicial AND pe.data_final").arg(x);
    };
    // Sums are kept per account and cost object. With listar_objeto_custo off, the cost object is
    // NULL throughout, so each account gives one row per period.
    const QString keys = QStringLiteral("codigo_empenho, codigo_objeto_custo");
    // Both branches name their result despesa_codigo, and each carries @FILTRO_DESPESA@, which
    // reaches expand inside %9 along with the rest of the text.
    const QString sums =
        totalFromParts
            ? QStringLiteral("despesa_parte AS (\n"
                             "    SELECT m.periodo, m.codigo_empenho, m.codigo_objeto_custo,\n"
                             "           karve_soma_parcial(m.valor) valor\n"
                             "      FROM movimento m\n"
                             "@FILTRO_DESPESA@\n"
                             "     GROUP BY m.periodo, m.codigo_empenho, m.codigo_objeto_custo\n"
                             "),\n"
                             "despesa_codigo AS (\n    %1\n)")
                  .arg(sumsOfParts(QStringLiteral("despesa_parte"), keys,
                                   {QStringLiteral("karve_soma_parcelas(valor) valor")}, periods))
            : QStringLiteral("despesa_codigo AS (\n"
                             "    SELECT m.periodo, m.codigo_empenho, m.codigo_objeto_custo, "
                             "SUM(m.valor) valor\n"
                             "      FROM movimento m\n"
                             "@FILTRO_DESPESA@\n"
                             "     GROUP BY m.periodo, m.codigo_empenho, m.codigo_objeto_custo\n"
                             ")");
    // Payments are first held to the overall span by the date TIPO_DATA names, then matched to
    // periods by %4 to %7, the condition for that same date. A payment whose title was converted
    // by the period's base date is left out. A cost line's share is c.valor * 100 / valor_titulo /
    // 100: a 500 payment of a 1000 title with a 250 line gives 0.25, so 125.00. LINHA_OBJETO_CUSTO
    // numbers the accounts within each cost object.
    return IncomeStatementSqlFragments::expand(
        QStringLiteral(R"SQL(
WITH periodo AS (
    %1
),%2
@PAGAMENTO_DESPESA@,
pagamento_periodo AS (
    SELECT pe.periodo, p.sequencial_titulo_pagar, p.valor_liquido, t.valor valor_titulo
      FROM pagamento p
      JOIN karve_fin.titulo_pagar t ON t.sequencial_titulo_pagar = p.sequencial_titulo_pagar
     CROSS JOIN %3 pe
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
       AND ((:tipo_data = 'V' AND %4)
            OR (:tipo_data = 'B' AND %5)
            OR (:tipo_data = 'E' AND %6)
            OR (:tipo_data = 'C' AND %7))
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
     CROSS JOIN %3 pe
     WHERE :listar_movimento_bancario = 1
       AND m.data BETWEEN :inicio_geral AND :fim_geral + 0.99999
       AND %8
       AND m.data <= pe.data_base
@MOVIMENTO_BANCARIO_DESPESA@
),
%9,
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
            .arg(periodTable(periods), partsCte, parts,
                 within(QStringLiteral("t.data_vencimento"), false),
                 within(QStringLiteral("p.data"), false),
                 within(QStringLiteral("t.data_emissao"), false),
                 within(QStringLiteral("trunc(t.data_criacao)"), false),
                 within(QStringLiteral("m.data"), true), sums));
}

} // namespace karve::reports

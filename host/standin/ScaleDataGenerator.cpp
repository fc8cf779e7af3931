/*
 * Builds a year of synthetic business data for company 1, scaled by n. Fixed reference rows come
 * first, then materials with their stock and movements, then purchase notes, billing notes and
 * lines, receivables, payables and bank movements. Every random value comes from one generator
 * seeded from n, so adding or moving a draw changes the rows that follow it. Weight and cost are
 * kept per material in two vectors, so stock values, purchase prices and billing prices all derive
 * from the same numbers. Each table is written through its own TableInserter. Later sections draw
 * keys only from ranges that earlier sections inserted.
 */
#include "ScaleDataGenerator.h"

#include "DemoDataGenerator.h"
#include "DeterministicRandom.h"
#include "TableInserter.h"

#include <cmath>
#include <optional>

namespace karve::standin {

namespace {

using Opt = std::optional<double>;

// Rounds to cents, with std::round taking halves away from zero: 3.14159 becomes 314.159, then
// 314, then 3.14.
double r2(double v) {
    return std::round(v * 100.0) / 100.0;
}

// Every material gets one stock record and its movements in each of these warehouses.
constexpr int kWarehouses = 10;
constexpr int kFamilies = 10;
constexpr int kGroupsPerFamily = 10;
// A material's code is this plus its index into weightOf and costOf, so code 100042 is index 42.
constexpr int kFirstMaterial = 100000;

} // namespace

void ScaleDataGenerator::generate(sqlite3* db, int n, double asOf) {
    // Values below 1 are raised to 1, so every section gets at least its base count.
    if (n < 1)
        n = 1;
    // The seed depends only on n.
    DeterministicRandom rng(0x5CA1E000ULL + static_cast<quint64>(n));
    // Dates are day numbers with the time of day as a fraction. The span runs from first to last,
    // 365 days counting both ends, and ends on the day of asOf.
    const double last = std::floor(asOf);
    const double first = last - 364;
    // Picks a random day in the span at 28/96 to 70/96 of a day, which is 07:00 to 17:30 in
    // quarter-hour steps.
    auto dayOfYear = [&] { return first + rng.range(0, 364) + rng.range(28, 70) / 96.0; };

    // Company 2 is a branch of company 1, and user KARVE is linked to both. The keys here match
    // the ranges drawn later: entry categories 1–2, write-off types 1–4, collection instructions
    // 1–2 and bank histories 1–2. Order category 5 is the complement category, which billing
    // writes without quantities.
    SqliteStatement::execute(
        db,
        QStringLiteral(
            "insert into karve_fis.empresa (codigo_empresa, razao_social, nome_fantasia) values "
            "(1, 'Empresa de Carga Ltda', 'Carga'), (2, 'Empresa de Carga - Filial', 'Filial');"
            "insert into karve_fis.filial (codigo_empresa, codigo_empresa_filial) values (1, 2);"
            "insert into karve.usuario_empresa (usuario, codigo_empresa) values ('KARVE', 1), "
            "('KARVE', 2);"
            "insert into karve_fin.tipo_baixa (codigo_tipo_baixa, descricao, tipo) values "
            "(1, 'Normal', 'N'), (2, 'Desconto', 'D'), (3, 'Fatura', 'F'), (4, 'Devolução', 'V');"
            "insert into karve_fin.especie_titulo (codigo_especie, sigla, descricao) values "
            "(1, 'DM', 'Duplicata Mercantil');"
            "insert into karve_fin.instrucao_cobranca (codigo_instrucao, descricao, devolucao, "
            "atualiza_titulo, campo_modificacao) values (1, 'Abatimento Integral', 0, 1, 'V'), "
            "(2, 'Concessão de Abatimento', 0, 1, 'A');"
            "insert into karve_fin.parametros values (1, 1, 1);"
            "insert into karve_fin.especie_movimento values (1, 'Débito');"
            "insert into karve_fin.historico_bancario values (1, 'Tarifa', 0, 0, 0), "
            "(2, 'Transferência', 1, 0, 0);"
            "insert into karve_ven.categoria_pedido (sequencial_categoria_pedido, descricao, "
            "operacao_categoria, nota_complemento) values (1, 'Venda', 'V', 0), "
            "(2, 'Remessa', 'R', 0), (3, 'Devolução', 'D', 0), (4, 'Bonificação', 'B', 0), "
            "(5, 'Complemento', 'V', 1);"
            "insert into karve_mat.categoria_nota_entrada values (1, 'Compra', 1), "
            "(2, 'Consumo', 1);"));
    {
        // The block ends this statement's lifetime before the bulk inserts begin.
        SqliteStatement logo(db,
                             "update karve_fis.empresa set logotipo = ? where codigo_empresa = 1");
        logo.exec(DemoDataGenerator::logoBitmap(96, 48, 7));
    }

    // Reference data.
    TableInserter familia(db, QStringLiteral("karve_mat.familia"), {"codigo_familia", "nome"});
    TableInserter grupo(db, QStringLiteral("karve_mat.grupo"),
                        {"codigo_familia", "codigo_grupo", "nome", "ativo"});
    // A group code is its family times 100 plus the group number, so family 3 has groups 301 to
    // 310. Group 10 of each family is inserted inactive.
    for (int f = 1; f <= kFamilies; ++f) {
        familia.row(f, QStringLiteral("Família %1").arg(f));
        for (int g = 1; g <= kGroupsPerFamily; ++g)
            grupo.row(f, f * 100 + g, QStringLiteral("Grupo %1").arg(f * 100 + g), g == 10 ? 0 : 1);
    }
    TableInserter almox(db, QStringLiteral("karve_mat.almoxarifado"),
                        {"codigo_almoxarifado", "codigo_empresa", "nome", "ativo"});
    for (int w = 1; w <= kWarehouses; ++w)
        almox.row(w, 1, QStringLiteral("Almoxarifado %1").arg(w), 1);
    TableInserter fornecedor(db, QStringLiteral("karve_mat.fornecedor"),
                             {"codigo_fornecedor", "razao_social"});
    for (int s = 1; s <= 50; ++s)
        fornecedor.row(s, QStringLiteral("Fornecedor %1").arg(s));
    TableInserter conta(db, QStringLiteral("karve_fis.conta_contabil"),
                        {"codigo_conta_contabil", "codigo_empresa", "conta", "classificacao",
                         "descricao", "ativa", "tipo"});
    TableInserter empenho(db, QStringLiteral("karve_ger.empenho"),
                          {"codigo_empenho", "descricao", "codigo_conta_contabil", "ativo"});
    // Account 1 is the synthetic total of type S. Accounts 2 to 41 are analytic, numbered 401 to
    // 440 and classified 4.01 to 4.40. Empenho 400 + a points at account 1 + a, so the later draws
    // of 401 plus 0 to 39 land on these codes.
    conta.row(1, 1, 4, "4", "DESPESAS", 1, "S");
    for (int a = 1; a <= 40; ++a) {
        conta.row(1 + a, 1, 400 + a, QStringLiteral("4.%1").arg(a, 2, 10, QLatin1Char('0')),
                  QStringLiteral("Despesa %1").arg(a), 1, "A");
        empenho.row(400 + a, QStringLiteral("Despesa %1").arg(a), 1 + a, 1);
    }
    TableInserter objeto(db, QStringLiteral("karve_ger.objeto_custo"),
                         {"codigo_objeto_custo", "descricao"});
    for (int o = 1; o <= 8; ++o)
        objeto.row(o, QStringLiteral("Objeto de Custo %1").arg(o));

    // Materials, products, stock records and movements.
    const int materials = 500 * n;
    TableInserter material(db, QStringLiteral("karve_mat.material"),
                           {"codigo_material", "descricao", "codigo_familia", "codigo_grupo",
                            "tipo_material", "unidade", "aplicacao_direta", "ativo"});
    TableInserter produto(db, QStringLiteral("karve_ven.produto"),
                          {"codigo_produto", "codigo_material", "descricao", "ativo"});
    TableInserter conv(db, QStringLiteral("karve_mat.conversao_unidade"),
                       {"codigo_material", "unidade", "fator"});
    TableInserter estoque(db, QStringLiteral("karve_mat.estoque"),
                          {"codigo_almoxarifado", "codigo_material", "codigo_empresa"});
    TableInserter mov(db, QStringLiteral("karve_mat.movimento_estoque"),
                      {"codigo_empresa", "codigo_almoxarifado", "codigo_material", "data",
                       "quantidade", "peso", "valor", "tipo_movimento"});
    // Per-index weight factor, also written as the UN conversion factor, and cost.
    std::vector<double> weightOf(materials);
    std::vector<double> costOf(materials);
    for (int i = 0; i < materials; ++i) {
        const int code = kFirstMaterial + i;
        // Families cycle with the index and groups advance every ten materials. Index 95 is family
        // 6 and group 610, one of the inactive groups.
        const int family = i % kFamilies + 1;
        const int group = family * 100 + (i / kFamilies) % kGroupsPerFamily + 1;
        // Indexes leaving 0, 1 or 2 modulo 5 are products, with type P and a karve_ven.produto row
        // of the same code. The rest are type M.
        const bool product = i % 5 < 3;
        // Weight runs from 0.5 to 40.5 in tenths, and cost from 3.00 to 18.00 in cents.
        weightOf[i] = 0.5 + rng.range(0, 400) / 10.0;
        costOf[i] = 3.0 + rng.range(0, 1500) / 100.0;
        material.row(code, QStringLiteral("Material %1").arg(code), family, group,
                     product ? "P" : "M", "KG", 0, 1);
        conv.row(code, "UN", weightOf[i]);
        if (product)
            produto.row(code, code, QStringLiteral("Produto %1").arg(code), 1);
        // Each stock record gets one opening IMP movement and three more, four in all. At n = 10
        // that gives 5,000 materials, 50,000 records and 200,000 movements.
        for (int w = 1; w <= kWarehouses; ++w) {
            estoque.row(w, code, 1);
            const double q0 = rng.range(50, 400);
            // The opening balance is dated the day before the span at 0.3 of a day (07:12). It is
            // valued at quantity times weight times cost.
            mov.row(1, w, code, first - 1 + 0.3, q0, q0 * weightOf[i],
                    r2(q0 * weightOf[i] * costOf[i]), "IMP");
            for (int k = 0; k < 3; ++k) {
                const double q = rng.range(5, 60);
                // Only the second of the three movements is an ENT entry: positive, and valued 2%
                // above cost. The other two are SAI exits with negative quantity and weight and a
                // value of zero.
                const bool entry = k == 1;
                mov.row(1, w, code, dayOfYear(), entry ? q : -q, (entry ? q : -q) * weightOf[i],
                        entry ? r2(q * weightOf[i] * costOf[i] * 1.02) : 0.0,
                        entry ? "ENT" : "SAI");
            }
        }
    }

    // Purchases: 1,000 notes of five items per n.
    TableInserter nota(db, QStringLiteral("karve_mat.nota_entrada"),
                       {"sequencial_nota_entrada", "codigo_empresa", "codigo_fornecedor",
                        "sequencial_categoria_entrada", "numero_nota", "serie", "data_emissao",
                        "data_entrada", "situacao"});
    TableInserter item(db, QStringLiteral("karve_mat.item_entrada"),
                       {"sequencial_nota_entrada", "codigo_material", "quantidade",
                        "unidade_entrada", "valor_unitario", "valor_mercadoria", "valor_ipi",
                        "valor_frete", "valor_desconto_item"});
    for (int k = 1; k <= 1000 * n; ++k) {
        const double d = std::floor(dayOfYear());
        // Each note uses its key as the note number and one whole-day date for emission and entry.
        // Suppliers are 1 to 50 and categories 1 or 2. About 3% of notes get situation C, the rest
        // F.
        nota.row(k, 1, rng.range(1, 50), rng.range(1, 2), k, "1", d, d,
                 rng.chance(0.97) ? "F" : "C");
        for (int j = 0; j < 5; ++j) {
            // Purchase items may be any material, whether or not it is a product.
            const int i = rng.range(0, materials - 1);
            const double q = rng.range(1, 40);
            // Example: weight 2.5 and cost 4.00 give a unit price of 10.00, and 3 units give goods
            // of 30.00. That item carries IPI of 1.50, freight of 0.30 on about half the items and
            // a discount of 0.60 on about a tenth; an absent freight or discount is stored as
            // null.
            const double unit = r2(weightOf[i] * costOf[i]);
            const double goods = r2(q * unit);
            item.row(k, kFirstMaterial + i, q, "UN", unit, goods, r2(goods * 0.05),
                     rng.chance(0.5) ? Opt(r2(goods * 0.01)) : Opt(),
                     rng.chance(0.1) ? Opt(r2(goods * 0.02)) : Opt());
        }
    }

    // Billing: 100,000 lines per n in notes of five lines.
    TableInserter notaSaida(db, QStringLiteral("karve_mat.nota_saida"),
                            {"sequencial_nota_saida", "codigo_empresa", "numero_nota", "serie",
                             "data_emissao", "codigo_cliente", "sequencial_categoria_pedido",
                             "situacao"});
    TableInserter fat(
        db, QStringLiteral("karve_ven.v_relacao_faturamento"),
        {"codigo_empresa",     "sequencial_nota_saida", "numero_nota",     "serie",
         "data_faturamento",   "codigo_cliente",        "categoria_saida", "operacao_categoria",
         "situacao_nota",      "codigo_produto",        "codigo_material", "quantidade_unitaria",
         "quantidade_peso",    "quantidade_devolvida",  "peso_devolvido",  "valor_unitario",
         "valor_produto_item", "valor_frete",           "icms_st",         "valor_ipi",
         "despesas_acessorias"});
    // Five lines per note gives 100,000 billing lines per n.
    const int notes = 20000 * n;
    static const char* const kOperation[] = {"V", "R", "D", "B", "V"};
    for (int k = 1; k <= notes; ++k) {
        // Notes are numbered as they are issued, so lines follow the calendar.
        const double d = first + std::floor((k - 1) * 365.0 / notes) + rng.range(28, 70) / 96.0;
        const int roll = rng.range(0, 99);
        // Categories 1 to 5 are chosen with weights of 90%, 3%, 3%, 2% and 2%. kOperation maps
        // each category (index category − 1) to the operation letter of its categoria_pedido row.
        const int category = roll < 90 ? 1 : roll < 93 ? 2 : roll < 96 ? 3 : roll < 98 ? 4 : 5;
        const char* situation = rng.chance(0.02) ? "C" : "N";
        const int client = rng.range(1, 2000);
        notaSaida.row(k, 1, k, "1", d, client, category, situation);
        for (int j = 0; j < 5; ++j) {
            // Products are the materials whose index leaves 0, 1 or 2 modulo 5.
            const int i = rng.range(0, materials / 5 - 1) * 5 + rng.range(0, 2);
            if (i >= materials)
                continue;
            const double q = rng.range(1, 50);
            // The sale price is the cost value plus 45%, rounded to cents per unit before it is
            // multiplied by the quantity.
            const double unit = r2(weightOf[i] * costOf[i] * 1.45);
            const double value = r2(q * unit);
            // Complement lines have null quantity and weight and carry 5% of the computed value.
            // Return lines also fill the returned quantity and weight with the line's own amounts.
            const bool complement = category == 5;
            const bool ret = category == 3;
            // The product code is the material code as text. Freight is 2% on about 40% of lines,
            // IPI is 5% of the value on every line, and ICMS ST and accessory expenses stay null.
            fat.row(1, k, k, "1", d, client, category, kOperation[category - 1], situation,
                    QString::number(kFirstMaterial + i), kFirstMaterial + i,
                    complement ? Opt() : Opt(q), complement ? Opt() : Opt(q * weightOf[i]),
                    ret ? Opt(q) : Opt(), ret ? Opt(q * weightOf[i]) : Opt(), unit,
                    complement ? r2(value * 0.05) : value,
                    rng.chance(0.4) ? Opt(r2(value * 0.02)) : Opt(), Opt(), Opt(r2(value * 0.05)),
                    Opt());
        }
    }

    // Receivables with one receipt each: 5,000 per n.
    TableInserter receber(db, QStringLiteral("karve_fin.titulo_receber"),
                          {"sequencial_titulo_receber", "codigo_empresa", "codigo_empresa_local",
                           "codigo_especie", "numero_titulo", "codigo_cliente", "data_emissao",
                           "data_vencimento", "valor", "codigo_tipo_baixa"});
    TableInserter relacao(db, QStringLiteral("karve_fin.relacionamento_titulo_receber"),
                          {"sequencial_titulo_receber", "sequencial_nota_saida"});
    TableInserter receb(db, QStringLiteral("karve_fin.recebimento_titulo"),
                        {"sequencial_titulo_receber", "data", "valor", "acrescimo1", "desconto1"});
    TableInserter cheque(db, QStringLiteral("karve_fin.recebimento_titulo_cheque"),
                         {"sequencial_titulo_receber", "data", "valor", "acrescimo1", "desconto1"});
    TableInserter fatura(db, QStringLiteral("karve_fin.recebimento_fatura"),
                         {"sequencial_titulo_receber", "codigo_tipo_baixa", "data", "valor",
                          "acrescimo1", "desconto1"});
    TableInserter instr(db, QStringLiteral("karve_fin.instrucao_titulo"),
                        {"sequencial_titulo_receber", "codigo_instrucao", "data", "complemento"});
    for (int k = 1; k <= 5000 * n; ++k) {
        // Emission falls 30 days before a random day, so early titles can start before the span;
        // the due date is 30 days after emission.
        const double emission = std::floor(dayOfYear()) - 30;
        const double value = r2(rng.real(200, 30000));
        receber.row(k, 1, rng.chance(0.8) ? 1 : 2, 1, QString::number(k), rng.range(1, 2000),
                    emission, emission + 30, value, 1);
        // Each receivable is linked to a random billing note from among those just inserted.
        relacao.row(k, rng.range(1, notes));
        // The receipt falls from 5 days early to 10 days late against the due date, capped at last
        // so that nothing is received after the day of asOf.
        const double d = std::min(emission + 30 + rng.range(-5, 10), last);
        const Opt interest = rng.chance(0.2) ? Opt(r2(value * 0.01)) : Opt();
        const Opt discount = rng.chance(0.2) ? Opt(r2(value * 0.015)) : Opt();
        // Draws 0–6 write a plain receipt, 7 a cheque receipt, and 8–9 an invoice receipt with
        // write-off type 1 to 4.
        const int kind = rng.range(0, 9);
        if (kind < 7)
            receb.row(k, d, value, interest, discount);
        else if (kind < 8)
            cheque.row(k, d, value, interest, discount);
        else
            fatura.row(k, rng.range(1, 4), d, value, interest, discount);
        // Every tenth receivable also gets instruction 1 or 2, dated three days before the
        // receipt, with a complement of 5 to 100 in steps of 5.
        if (k % 10 == 0)
            instr.row(k, rng.range(1, 2), d - 3, QString::number(rng.range(1, 20) * 5));
    }

    // Payables with cost lines and one payment each: 5,000 per n.
    TableInserter pagar(db, QStringLiteral("karve_fin.titulo_pagar"),
                        {"sequencial_titulo_pagar", "codigo_empresa", "codigo_empresa_local",
                         "codigo_especie", "codigo_fornecedor", "numero_titulo", "data_emissao",
                         "data_vencimento", "data_criacao", "valor", "abatimento", "taxa_boleto",
                         "origem", "situacao_aprovacao"});
    TableInserter custo(
        db, QStringLiteral("karve_fin.custo_titulo_pagar"),
        {"sequencial_titulo_pagar", "codigo_empenho", "codigo_objeto_custo", "valor"});
    TableInserter pag(
        db, QStringLiteral("karve_fin.pagamento_titulo"),
        {"sequencial_titulo_pagar", "data", "valor", "valor_liquido", "acrescimo1", "desconto1"});
    TableInserter pagFatura(db, QStringLiteral("karve_fin.pagamento_fatura"),
                            {"sequencial_titulo_pagar", "codigo_tipo_baixa", "data", "valor",
                             "valor_liquido", "acrescimo1", "desconto1"});
    for (int k = 1; k <= 5000 * n; ++k) {
        // Payables run 20 days from emission to due date, and they are created at 0.4 of a day
        // (09:36) on the emission day.
        const double emission = std::floor(dayOfYear()) - 20;
        const double value = r2(rng.real(100, 20000));
        // About 5% carry an abatement of 10.00, and each has a fee of 3.50. Origin is M or F at
        // 70/30, and approval is A for about 97%, otherwise P.
        pagar.row(k, 1, rng.chance(0.8) ? 1 : 2, 1, rng.range(1, 50), QString::number(k), emission,
                  emission + 20, emission + 0.4, value, rng.chance(0.05) ? 10.0 : 0.0, 3.5,
                  rng.chance(0.7) ? "M" : "F", rng.chance(0.97) ? "A" : "P");
        // The value is split into a 30% to 70% share and the rest, so the two cost lines add up to
        // the title's value. Each line goes to a random empenho from 401 to 440 and a cost object
        // from 1 to 8.
        const double share = r2(value * rng.real(0.3, 0.7));
        custo.row(k, 401 + rng.range(0, 39), rng.range(1, 8), share);
        custo.row(k, 401 + rng.range(0, 39), rng.range(1, 8), r2(value - share));
        const double d = std::min(emission + 20 + rng.range(-5, 10), last);
        const Opt interest = rng.chance(0.2) ? Opt(r2(value * 0.01)) : Opt();
        const Opt discount = rng.chance(0.2) ? Opt(r2(value * 0.015)) : Opt();
        // Net is the value plus interest minus discount, with an absent part counting as zero.
        // Example: 1,000.00 with 10.00 interest and no discount nets 1,010.00.
        const double net = value + interest.value_or(0) - discount.value_or(0);
        // About 80% are plain payments; the rest are invoice payments with write-off type 1 to 4.
        if (rng.chance(0.8))
            pag.row(k, d, value, r2(net), interest, discount);
        else
            pagFatura.row(k, rng.range(1, 4), d, value, r2(net), interest, discount);
    }

    // Bank movements: 1,000 per n.
    TableInserter banco(db, QStringLiteral("karve_fin.movimento_bancario"),
                        {"codigo_empresa", "codigo_conta_bancaria", "data", "valor", "tipo",
                         "origem", "codigo_especie_movimento", "codigo_historico", "codigo_empenho",
                         "codigo_objeto_custo"});
    for (int k = 1; k <= 1000 * n; ++k) {
        // Every tenth movement uses bank history 2, the one inserted as a transfer; the rest use
        // history 1.
        const bool transfer = k % 10 == 0;
        banco.row(1, 1, dayOfYear(), r2(rng.real(10, 900)), "D", rng.chance(0.5) ? "B" : "C", 1,
                  transfer ? 2 : 1, 401 + rng.range(0, 39), rng.range(1, 8));
    }
}

} // namespace karve::standin

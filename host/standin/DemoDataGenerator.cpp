#include "DemoDataGenerator.h"

#include "DateTimeValue.h"
#include "DeterministicRandom.h"
#include "TableInserter.h"

#include <QDate>
#include <QtEndian>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace karve::standin {

namespace {

using Opt = std::optional<double>;

// Rounds to cents with std::round, so halves go away from zero: r2(12.3456) gives 12.35. Every
// money value written passes through it; r3 is used for quantities and weights, and r4 for payable
// interest and discount.
double r2(double v) {
    return std::round(v * 100.0) / 100.0;
}
double r3(double v) {
    return std::round(v * 1000.0) / 1000.0;
}
double r4(double v) {
    return std::round(v * 10000.0) / 10000.0;
}
// Wraps a value so that a ternary can choose between a filled column and none, the null side.
Opt some(double v) {
    return Opt(v);
}
const Opt none = std::nullopt;
// Counts a missing optional amount as zero, so a net total can add nullable columns such as IPI or
// freight without checking each one; the row itself still receives the optional, so the stored
// column stays null.
double sum(const Opt& v) {
    return v.value_or(0.0);
}

// One catalogue entry. demandKg is in kg even for materials counted in units; unitWeight divides
// it into stock units.
struct MaterialDef {
    int code;
    const char* name;
    int family;
    // Group code; it must match a karve_mat.grupo row that catalog writes under the same family.
    int group;
    const char* kind; // P or M
    const char* buyUnit;
    double factor;  // kg per purchase unit (1 when bought by KG)
    double costKg;  // purchase cost per kg
    double priceKg; // sale price per kg (products)
    int direct;     // aplicacao_direta: 0, 1, or -1 for null
    // Supplier code from karve_mat.fornecedor; purchases groups each month's materials into one
    // note per supplier.
    int supplier;
    double demandKg; // monthly sale or consumption of company 1
    bool traded;     // bought and sold in the period
};

// Kind P entries become sellable products and are kept in warehouse 2; kind M entries are consumed
// by requisitions. The two entries with traded false (1005 and 1303) have zero demand and only
// ever get side stocks. KG entries keep a factor of 1 and get no unit conversion row.
const MaterialDef kMaterials[] = {
    {1001, "Chapa Laminada a Frio 0,90mm 1200x3000", 1, 101, "P", "UN", 25.4, 6.20, 9.40, 0, 1,
     5200, true},
    {1002, "Chapa Laminada a Frio 1,50mm 1200x3000", 1, 101, "P", "UN", 42.4, 6.10, 9.10, 0, 1,
     4300, true},
    {1003, "Chapa Galvanizada 0,65mm 1000x2000", 1, 102, "P", "UN", 10.2, 7.30, 10.90, 0, 2, 2600,
     true},
    {1004, "Bobina Galvanizada 0,80mm 1200mm", 1, 102, "P", "KG", 1.0, 7.05, 10.20, 0, 2, 6800,
     true},
    {1005, "Bobina Laminada a Quente 3,00mm (linha antiga)", 1, 103, "P", "KG", 1.0, 5.60, 8.10, 0,
     1, 0, false},
    {1101, "Tubo Redondo 1\" x 1,50mm 6m", 2, 201, "P", "BR", 5.6, 7.80, 11.70, 0, 3, 1900, true},
    {1102, "Tubo Redondo 2\" x 2,00mm 6m", 2, 201, "P", "BR", 14.9, 7.70, 11.50, 0, 3, 2400, true},
    {1103, "Perfil U Enrijecido 75x40x2,00mm 6m", 2, 202, "P", "BR", 13.7, 7.40, 11.20, 0, 3, 2100,
     true},
    {1104, "Curva 90 Graus para Tubo 2\"", 2, 203, "P", "UN", 0.45, 12.00, 19.50, 0, 3, 140, true},
    {1105, "Luva de Vedação para Tubo 2\"", 2, 203, "M", "UN", 0.12, 18.00, 0, 0, 3, 18, true},
    {1201, "Tinta Esmalte Sintético Cinza 18L", 3, 301, "M", "GL", 21.0, 14.50, 0, 0, 4, 320, true},
    {1202, "Verniz Protetivo Incolor 3,6L", 3, 301, "M", "GL", 3.9, 22.00, 0, 0, 4, 60, true},
    {1203, "Eletrodo E6013 3,25mm", 3, 302, "M", "CX", 5.0, 19.80, 0, 0, 5, 150, true},
    {1204, "Arame MIG ER70S-6 1,0mm", 3, 302, "M", "KG", 1.0, 16.40, 0, 1, 5, 220, true},
    {1301, "Palete de Madeira 1,00x1,20m", 4, 401, "M", "UN", 18.0, 2.90, 0, 0, 6, 1100, true},
    {1302, "Caixa de Papelão Reforçada", 4, 401, "M", "UN", 0.8, 6.50, 0, -1, 6, 90, true},
    {1303, "Filme Stretch 500mm", 4, 402, "M", "KG", 1.0, 11.00, 0, 0, 6, 0, false},
    {1401, "Rolamento 6205 ZZ", 5, 501, "M", "UN", 0.13, 95.00, 0, 0, 7, 3.0, true},
    {1402, "Correia em V A-42", 5, 501, "M", "UN", 0.25, 60.00, 0, 0, 7, 4.0, true},
    {1403, "Disco de Corte 7\" para Aço", 5, 501, "M", "UN", 0.18, 45.00, 0, 1, 7, 6.0, true},
};

// Linear search by code. A code that is not in the table falls back to the first entry (1001)
// instead of failing; every caller here passes a listed code.
const MaterialDef& material(int code) {
    for (const MaterialDef& m : kMaterials)
        if (m.code == code)
            return m;
    return kMaterials[0];
}

// Kg per stock quantity unit: materials bought by weight are counted in kg.
double unitWeight(const MaterialDef& m) {
    // For 1001 (UN, factor 25.4) one stock unit weighs 25.4 kg; for a KG material it weighs 1.
    return QLatin1String(m.buyUnit) == QLatin1String("KG") ? 1.0 : m.factor;
}

struct Client {
    const char* name;
    const char* uf;
};

// Client codes are 1-based positions in this array: outNote and receivable read kClients[client -
// 1], and clients are drawn with range(1, kClientCount). The uf decides which company manages
// head-office receivables.
const Client kClients[] = {
    {"Indústria de Máquinas Trevo Ltda", "SC"},
    {"Estruturas Metálicas Litoral Ltda", "SC"},
    {"Serralheria São Cristóvão ME", "SC"},
    {"Carrocerias Planalto Ltda", "PR"},
    {"Construtora Alto Vale S/A", "SC"},
    {"Móveis de Aço Nordeste Ltda", "PR"},
    {"Implementos Agrícolas Campo Bom Ltda", "RS"},
    {"Metalúrgica Irmãos Zanella Ltda", "RS"},
    {"Galpões Pré-Moldados Sul Ltda", "PR"},
    {"Serralheria Ponte Alta ME", "SC"},
    {"Equipamentos Industriais Ribeira Ltda", "SP"},
    {"Comercial de Ferro Paranaguá Ltda", "PR"},
};
constexpr int kClientCount = static_cast<int>(sizeof(kClients) / sizeof(kClients[0]));

// One recurring expense: company pays account (used as the empenho code) to creditor every `every`
// months. amount is the base value, moved by a random fraction within ±variation. An amount of 0
// marks the commission entry, whose value is derived from sales instead.
struct ExpenseDef {
    int company;
    int account;
    int creditor;
    double amount;
    double variation;
    int every;                                 // months between titles
    std::vector<std::pair<int, double>> split; // cost object, share
};

// Running balance of one (company, material) in its main warehouse, in stock units (sheets, bars
// or kg). Purchases and returns raise quantity, sales and requisitions lower it, and both sales
// and requisitions read it to cap their quantities.
struct Stock {
    int company = 0;
    int warehouse = 0;
    int material = 0;
    double quantity = 0;
};

// Owns all state shared between the generation steps. Its TableInserter members are built from
// m_db, which is declared before them; members initialise in declaration order, and that is what
// makes those inserters valid.
class Demo {
public:
    // Only the calendar month of asOf shapes the window: the first month lies eleven months before
    // asOf's month, so month indexes 0 to 11 end with asOf's month. For example, asOf in March
    // gives a window starting in April of the previous year.
    Demo(sqlite3* db, double asOf) : m_db(db), m_rng(20260101), m_asOf(asOf) {
        const QDate last = DateTimeValue::toDate(asOf);
        m_firstMonth = QDate(last.year(), last.month(), 1).addMonths(-11);
    }

    // The order is required. reference and catalog write the codes that later rows point to.
    // openingStock sets m_movements and m_estoque and fills m_stock, which every later flow
    // indexes. Within a month, sales must precede expenses, because the commission expense reads
    // m_monthSales and expenses then clears it.
    void run() {
        reference();
        chartOfAccounts();
        catalog();
        openingStock();
        for (int m = 0; m < 12; ++m) {
            purchases(m);
            sales(m);
            consumption(m);
            expenses(m);
            bank(m);
        }
        specialCases();
    }

private:
    sqlite3* m_db;
    // One generator serves the whole run and every step draws from it in turn, so changing the
    // number or order of draws anywhere changes every later value.
    DeterministicRandom m_rng;
    // Whole day number that caps generated dates.
    double m_asOf;
    // First day of month 0 of the window.
    QDate m_firstMonth;
    std::map<std::pair<int, int>, Stock> m_stock; // (company, material) -> main place
    // Each counter is pre-incremented before use, so the first key of each kind is 1.
    qint64 m_movementSeq = 0;
    qint64 m_noteSeq = 0;
    qint64 m_saleLineSeq = 0;
    qint64 m_outNoteSeq = 0;
    qint64 m_bankSeq = 0;
    qint64 m_payableSeq = 0;
    qint64 m_receivableSeq = 0;
    // Per-company running entry-note numbers, indexed by company code 1 or 2 (index 0 unused):
    // company 1's first note is 4501 and company 2's is 1201.
    int m_noteNumber[3] = {0, 4500, 1200};
    // Outbound note numbers on the same pattern: the first are 18001 and 6201.
    int m_outNumber[3] = {0, 18000, 6200};

    // Date of day `day` of month m of the window, never after asOf.
    double dateIn(int m, int day) const {
        // The day is clamped to the month's length, so day 31 in a 30-day month gives the 30th.
        // The result is capped at m_asOf, so in the last month any later day collapses onto asOf.
        const QDate first = m_firstMonth.addMonths(m);
        const QDate d = first.addDays(std::min(day, first.daysInMonth()) - 1);
        return std::min(DateTimeValue::fromDate(d), m_asOf);
    }
    // Prices rise by 0.6% per month of the window: month 0 gives 1.0 and month 11 gives 1.066.
    double priceIndex(int m) const { return 1.0 + 0.006 * m; }
    // Each step is a quarter hour, 96 per day: 28/96 = 0.2917 of a day and 70/96 = 0.7292.
    double dayFraction() { return m_rng.range(28, 70) / 96.0; } // 07:00 to 17:30

    // Used for the fixed multi-row inserts whose values never vary.
    void exec(const char* sql) { SqliteStatement::execute(m_db, QString::fromUtf8(sql)); }

    // ---------------------------------------------------------------- reference
    void reference() {
        // Company 1 stores the plain bitmap as its logo; company 2's logo is drawn with another
        // seed and stored with the prefix built below.
        TableInserter empresa(m_db, QStringLiteral("karve_fis.empresa"),
                              {"codigo_empresa", "razao_social", "nome_fantasia", "cnpj", "cidade",
                               "uf", "logotipo"});
        empresa.row(1, "Metalúrgica Karve Ltda", "Karve Metais", "12.345.678/0001-90", "Joinville",
                    "SC", DemoDataGenerator::logoBitmap(96, 48, 1));
        // The branch's logo is stored behind the 8-byte graphic header.
        const QByteArray bmp = DemoDataGenerator::logoBitmap(96, 48, 2);
        // The prefix is 8 bytes, all little-endian: a 16-bit 1, a 16-bit 256, and the 32-bit byte
        // length of the bitmap that follows. For the 96x48 logo that length is 13878, so the
        // stored value is 13886 bytes.
        QByteArray wrapped(8, '\0');
        qToLittleEndian<quint16>(1, wrapped.data());
        qToLittleEndian<quint16>(256, wrapped.data() + 2);
        qToLittleEndian<quint32>(static_cast<quint32>(bmp.size()), wrapped.data() + 4);
        empresa.row(2, "Karve Distribuidora de Aços Ltda", "Karve Distribuidora",
                    "12.345.678/0002-71", "Curitiba", "PR", wrapped + bmp);
        // Company 2 is recorded as the branch of company 1. User KARVE may access both companies,
        // CONSULTA only company 1.
        exec("insert into karve_fis.filial (codigo_empresa, codigo_empresa_filial) values (1, 2);"
             "insert into karve.usuario_empresa (usuario, codigo_empresa) values "
             "('KARVE', 1), ('KARVE', 2), ('CONSULTA', 1);");

        // Error texts keyed by code: ORA-prefixed codes plus two KARVE codes.
        TableInserter msg(m_db, QStringLiteral("karve.mensagem_erro"), {"codigo", "mensagem"});
        msg.row("ORA-00001", "Registro já cadastrado. Verifique os dados informados.");
        msg.row("ORA-00942", "Tabela ou visão inexistente. Contate o suporte do sistema.");
        msg.row("ORA-01400", "Campo obrigatório não informado.");
        msg.row("ORA-01476", "Divisão por zero no cálculo do relatório. Verifique os títulos a "
                             "pagar com rateio de custo e valor zerado.");
        msg.row("ORA-01722", "Valor numérico inválido.");
        msg.row("ORA-01858", "Data inválida. Informe a data no formato dd/mm/aaaa.");
        msg.row("ORA-01919", "Papel de banco de dados inexistente. Contate o suporte do sistema.");
        msg.row("ORA-01979", "Senha do papel de banco de dados inválida. Verifique a "
                             "configuração do módulo.");
        msg.row("ORA-02291", "Registro relacionado não encontrado.");
        msg.row("ORA-02292", "O registro possui dependentes e não pode ser excluído.");
        msg.row("KARVE-00001", "O usuário não tem permissão para acessar esta empresa.");
        msg.row("KARVE-00002", "Período contábil encerrado. Lançamento não permitido.");

        // Pending inconsistencies dated early in the last month (index 11), each tied to a
        // document key and kind.
        TableInserter pend(
            m_db, QStringLiteral("karve_fis.inconsistencia_pendente"),
            {"codigo_empresa", "data", "chave", "especie", "documento", "descricao_erro"});
        pend.row(1, dateIn(11, 2), 4512, "NF Entrada", "004512/1",
                 "Conta contábil do fornecedor não informada no cadastro.");
        pend.row(1, dateIn(11, 3), 18230, "NF Saída", "018230/1",
                 "Histórico padrão de vendas não cadastrado para a categoria 1.");
        // This sentence is 78 characters including its trailing space; six repeats, trimmed, give
        // a 467-character description.
        pend.row(1, dateIn(11, 5), 771, "Título a Pagar", "TP-000771",
                 QString(QStringLiteral("Centro de custo obrigatório para a conta 4.1.03.001 - "
                                        "Manutenção de Máquinas. "))
                     .repeated(6)
                     .trimmed());

        // Fixed lookup rows whose codes the generators below rely on. History 6 and 7 mark title
        // payments and receipts, 3 the paired transfers, 9 pre-dated cheques, 10 unidentified
        // credits and 11 reversals. Species 1 to 4 match the movement species passed to
        // bankMovement. Cost object 5 is inactive and no generator here uses it.
        exec(
            "insert into karve_fin.especie_titulo (codigo_especie, sigla, descricao) values "
            "(1, 'DM', 'Duplicata Mercantil'), (2, 'BOL', 'Boleto Bancário'), "
            "(3, 'NP', 'Nota Promissória'), (4, 'REC', 'Recibo');"
            "insert into karve_fin.tipo_baixa (codigo_tipo_baixa, descricao, tipo) values "
            "(1, 'Baixa Normal', 'N'), (2, 'Baixa com Desconto', 'D'), "
            "(3, 'Baixa por Fatura', 'F'), (4, 'Baixa por Devolução', 'V'), "
            "(5, 'Baixa por Perda', 'P');"
            "insert into karve_fin.instrucao_cobranca (codigo_instrucao, descricao, devolucao, "
            "atualiza_titulo, campo_modificacao) values "
            "(1, 'Abatimento Integral', 0, 1, 'V'), (2, 'Concessão de Abatimento', 0, 1, 'A'), "
            "(3, 'Protestar após 5 dias úteis', 0, 0, null), "
            "(4, 'Pedido de Baixa e Devolução', 1, 1, 'V'), (5, 'Depósito Integral', 0, 1, 'V'), "
            "(6, 'Alteração de Vencimento', 0, 1, 'D');"
            "insert into karve_fin.parametros (codigo_empresa, instrucao_integral_deposito, "
            "codigo_instrucao_integral) values (1, 5, 1), (2, 5, 1);"
            "insert into karve_fin.especie_movimento (codigo_especie_movimento, descricao) values "
            "(1, 'Débito em Conta'), (2, 'Crédito em Conta'), (3, 'Tarifa'), (4, 'Cheque');"
            "insert into karve_fin.historico_bancario (codigo_historico, descricao, transferencia, "
            "transferencia_automatica, gera_movimento_contrapartida) values "
            "(1, 'Tarifa Bancária', 0, 0, 0), (2, 'IOF', 0, 0, 0), "
            "(3, 'Transferência entre Contas', 1, 0, 0), "
            "(4, 'Aplicação Automática', 0, 1, 0), (5, 'Lançamento com Contrapartida', 0, 0, 1), "
            "(6, 'Pagamento de Título', 0, 0, 0), (7, 'Recebimento de Título', 0, 0, 0), "
            "(8, 'Juros sobre Saldo Devedor', 0, 0, 0), (9, 'Cheque Pré-datado', 0, 0, 0), "
            "(10, 'Crédito Não Identificado', 0, 0, 0), (11, 'Estorno de Pagamento', 0, 0, 0);"
            "insert into karve_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) values "
            "(1, 'Administração', 1), (2, 'Produção', 1), (3, 'Comercial', 1), "
            "(4, 'Logística', 1), (5, 'Projeto Expansão (encerrado)', 0);");
    }

    // ---------------------------------------------------------- chart of accounts
    void chartOfAccounts() {
        struct Account {
            int company;
            int conta;
            const char* cls;
            const char* name;
            int active;
        };
        // conta is the account number that the rest of the data uses as empenho code; cls is the
        // dotted classification. Only company 2 gets section 4.1.05.
        const Account accounts[] = {
            {1, 1, "1", "ATIVO", 1},
            {1, 2, "1.1", "ATIVO CIRCULANTE", 1},
            {1, 3, "1.1.01", "DISPONÍVEL", 1},
            {1, 10, "1.1.01.001", "Caixa Geral", 1},
            {1, 11, "1.1.01.002", "Bancos Conta Movimento", 1},
            {1, 4, "1.1.02", "CLIENTES", 1},
            {1, 20, "1.1.02.001", "Duplicatas a Receber", 1},
            {1, 5, "1.1.03", "ESTOQUES", 1},
            {1, 30, "1.1.03.001", "Estoque de Produtos Acabados", 1},
            {1, 31, "1.1.03.002", "Estoque de Matérias-Primas", 1},
            {1, 6, "2", "PASSIVO", 1},
            {1, 7, "2.1", "PASSIVO CIRCULANTE", 1},
            {1, 8, "2.1.01", "FORNECEDORES", 1},
            {1, 60, "2.1.01.001", "Fornecedores Nacionais", 1},
            {1, 9, "3", "RECEITAS", 1},
            {1, 12, "3.1", "RECEITA BRUTA", 1},
            {1, 300, "3.1.01", "Vendas de Produtos", 1},
            {1, 13, "4", "DESPESAS", 1},
            {1, 14, "4.1", "DESPESAS OPERACIONAIS", 1},
            {1, 15, "4.1.01", "DESPESAS ADMINISTRATIVAS", 1},
            {1, 401, "4.1.01.001", "Aluguéis", 1},
            {1, 402, "4.1.01.002", "Energia Elétrica", 1},
            {1, 403, "4.1.01.003", "Água e Esgoto", 1},
            {1, 404, "4.1.01.004", "Telefone e Internet", 1},
            {1, 405, "4.1.01.005", "Material de Escritório", 1},
            {1, 406, "4.1.01.006", "Serviços Contábeis", 1},
            {1, 407, "4.1.01.007", "Honorários Advocatícios", 1},
            {1, 408, "4.1.01.008", "Seguros", 1},
            {1, 409, "4.1.01.009", "Despesas Diversas (desativada)", 0},
            {1, 16, "4.1.02", "DESPESAS COMERCIAIS", 1},
            {1, 411, "4.1.02.001", "Fretes sobre Vendas", 1},
            {1, 412, "4.1.02.002", "Comissões sobre Vendas", 1},
            {1, 413, "4.1.02.003", "Combustíveis e Lubrificantes", 1},
            {1, 17, "4.1.03", "DESPESAS INDUSTRIAIS", 1},
            {1, 421, "4.1.03.001", "Manutenção de Máquinas", 1},
            {1, 422, "4.1.03.002", "Material de Consumo", 1},
            {1, 18, "4.1.04", "DESPESAS FINANCEIRAS", 1},
            {1, 431, "4.1.04.001", "Despesas Bancárias", 1},
            {1, 432, "4.1.04.002", "IOF", 1},
            {1, 433, "4.1.04.003", "Juros Passivos", 1},
            {1, 19, "4.2", "CUSTOS DE AQUISIÇÃO", 1},
            {1, 21, "4.2.01", "COMPRAS", 1},
            {1, 441, "4.2.01.001", "Compras de Materiais", 1},
            {2, 22, "4.1.05", "DESPESAS DA FILIAL", 1},
            {2, 451, "4.1.05.001", "Despesas de Representação", 1},
            {2, 452, "4.1.05.002", "Manutenção de Veículos", 1},
        };
        TableInserter conta(m_db, QStringLiteral("karve_fis.conta_contabil"),
                            {"codigo_conta_contabil", "codigo_empresa", "conta", "classificacao",
                             "descricao", "ativa", "tipo"});
        TableInserter empenho(m_db, QStringLiteral("karve_ger.empenho"),
                              {"codigo_empenho", "descricao", "codigo_conta_contabil", "ativo"});
        // Ledger keys follow table order from 1001: ATIVO gets 1001, and Aluguéis, the 21st entry,
        // gets 1021.
        int key = 1000;
        for (const Account& a : accounts) {
            ++key;
            // Three dots (four levels) mark an analytic account, type A; all others are synthetic,
            // type S. An analytic account numbered 400 or more also becomes an empenho with the
            // same number, so Aluguéis yields empenho 401 linked to ledger key 1021. The inactive
            // account 409 yields an inactive empenho.
            const bool analytic = QByteArray(a.cls).count('.') == 3;
            conta.row(key, a.company, a.conta, a.cls, a.name, a.active, analytic ? "A" : "S");
            if (analytic && a.conta >= 400)
                empenho.row(a.conta, a.name, key, a.active);
        }
    }

    // ------------------------------------------------------------------ catalog
    void catalog() {
        // Families and groups match kMaterials' family and group fields. Groups 103 and 402, which
        // hold the untraded 1005 and 1303, are inactive. Warehouses 1 to 4 belong to company 1 and
        // 5 to 6 to company 2, as mainWarehouse and the side stocks expect. Suppliers 1 to 7 sell
        // materials, and 20 to 30 are the creditors of m_expenseDefs.
        exec(
            "insert into karve_mat.familia (codigo_familia, nome) values "
            "(1, 'Chapas e Bobinas'), (2, 'Tubos e Perfis'), (3, 'Insumos de Produção'), "
            "(4, 'Embalagens'), (5, 'Material de Manutenção');"
            "insert into karve_mat.grupo (codigo_familia, codigo_grupo, nome, ativo) values "
            "(1, 101, 'Chapas Laminadas a Frio', 1), (1, 102, 'Chapas e Bobinas Galvanizadas', 1), "
            "(1, 103, 'Bobinas Laminadas a Quente (descontinuado)', 0), "
            "(2, 201, 'Tubos Redondos', 1), (2, 202, 'Perfis Estruturais', 1), "
            "(2, 203, 'Conexões e Acessórios para Tubos', 1), "
            "(3, 301, 'Tintas e Vernizes', 1), (3, 302, 'Eletrodos e Arames de Solda', 1), "
            "(4, 401, 'Paletes e Caixas', 1), (4, 402, 'Embalagens Plásticas (descontinuado)', 0), "
            "(5, 501, 'Peças de Reposição', 1);"
            "insert into karve_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome, ativo) "
            "values (1, 1, 'Almoxarifado Central', 1), (2, 1, 'Depósito de Produtos Acabados', 1), "
            "(3, 1, 'Almoxarifado de Manutenção', 1), (4, 1, 'Depósito Antigo (desativado)', 0), "
            "(5, 2, 'Depósito Curitiba', 1), (6, 2, 'Depósito de Avarias', 0);"
            "insert into karve_mat.fornecedor (codigo_fornecedor, razao_social, cnpj, cidade, uf) "
            "values (1, 'Siderúrgica Vale do Aço S/A', '21.111.222/0001-01', 'Ipatinga', 'MG'), "
            "(2, 'Aços Planos do Sul Ltda', '21.333.444/0001-02', 'Araucária', 'PR'), "
            "(3, 'Tubos e Perfis Paraná Ltda', '21.555.666/0001-03', 'Ponta Grossa', 'PR'), "
            "(4, 'Tintas Primavera Indústria e Comércio Ltda', '21.777.888/0001-04', 'Blumenau', "
            "'SC'), "
            "(5, 'Soldas Rio Grande Ltda', '21.999.000/0001-05', 'Caxias do Sul', 'RS'), "
            "(6, 'Embalagens Serra Azul Ltda', '22.111.222/0001-06', 'Rio Negrinho', 'SC'), "
            "(7, 'Rolamentos e Correias Itajaí Ltda', '22.333.444/0001-07', 'Itajaí', 'SC'), "
            "(20, 'Imobiliária Centro Norte Ltda', '30.111.222/0001-20', 'Joinville', 'SC'), "
            "(21, 'Companhia Estadual de Energia', '30.333.444/0001-21', 'Florianópolis', 'SC'), "
            "(22, 'Companhia Municipal de Saneamento', '30.555.666/0001-22', 'Joinville', 'SC'), "
            "(23, 'Telecom Sul S/A', '30.777.888/0001-23', 'Curitiba', 'PR'), "
            "(24, 'Escritório Contábil Andrade e Filhos', '30.999.000/0001-24', 'Joinville', "
            "'SC'), "
            "(25, 'Papelaria Catarinense Ltda', '31.111.222/0001-25', 'Joinville', 'SC'), "
            "(26, 'Seguradora Horizonte S/A', '31.333.444/0001-26', 'São Paulo', 'SP'), "
            "(27, 'Transportadora Rápido Vale Ltda', '31.555.666/0001-27', 'Joinville', 'SC'), "
            "(28, 'Auto Posto Rodovia Ltda', '31.777.888/0001-28', 'Joinville', 'SC'), "
            "(29, 'Manutenção Industrial Pereira ME', '31.999.000/0001-29', 'Joinville', 'SC'), "
            "(30, 'Advocacia Silveira e Costa', '32.111.222/0001-30', 'Joinville', 'SC');"
            "insert into karve_mat.categoria_nota_entrada (sequencial_categoria_entrada, "
            "descricao, "
            "ativa) values (1, 'Compra para Industrialização', 1), "
            "(2, 'Compra para Comercialização', 1), (3, 'Compra de Material de Uso e Consumo', 1), "
            "(4, 'Compra para o Ativo Imobilizado', 1), (5, 'Entrada em Consignação', 0);"
            "insert into karve_ven.categoria_pedido (sequencial_categoria_pedido, descricao, "
            "operacao_categoria, nota_complemento, ativa) values "
            "(1, 'Venda de Produção do Estabelecimento', 'V', 0, 1), "
            "(2, 'Venda de Mercadoria Adquirida de Terceiros', 'V', 0, 1), "
            "(3, 'Complemento de Preço', 'V', 1, 1), (4, 'Devolução de Venda', 'D', 0, 1), "
            "(5, 'Bonificação', 'B', 0, 1), (6, 'Remessa de Venda para Entrega Futura', 'R', 0, "
            "1);");

        TableInserter mat(m_db, QStringLiteral("karve_mat.material"),
                          {"codigo_material", "descricao", "codigo_familia", "codigo_grupo",
                           "tipo_material", "unidade", "aplicacao_direta", "ativo"});
        TableInserter conv(m_db, QStringLiteral("karve_mat.conversao_unidade"),
                           {"codigo_material", "unidade", "fator"});
        TableInserter prod(m_db, QStringLiteral("karve_ven.produto"),
                           {"codigo_produto", "codigo_material", "descricao", "ativo"});
        // KG materials are stored with unit KG and no conversion row; the others keep their
        // purchase unit plus a conversao_unidade factor, so 1001 gets (UN, 25.4). A direct value
        // of -1 becomes a null aplicacao_direta, untraded materials are inactive, and each P
        // material becomes a product with its own code.
        for (const MaterialDef& m : kMaterials) {
            const bool byKg = QLatin1String(m.buyUnit) == QLatin1String("KG");
            mat.row(m.code, m.name, m.family, m.group, m.kind, byKg ? "KG" : m.buyUnit,
                    m.direct < 0 ? Opt() : Opt(m.direct), m.traded ? 1 : 0);
            if (!byKg)
                conv.row(m.code, m.buyUnit, m.factor);
            if (QLatin1String(m.kind) == QLatin1String("P"))
                prod.row(m.code, m.code, m.name, 1);
        }
        // One material sold under two products.
        prod.row(1901, 1001, "Chapa Laminada a Frio 0,90mm - Corte sob Medida", 1);
    }

    // Warehouse whose stock a company's flows of a material go through.
    int mainWarehouse(int company, const MaterialDef& m) const {
        // Company 2 keeps everything in warehouse 5. Company 1 keeps products in 2, maintenance
        // parts (family 5) in 3 and all other materials in 1.
        if (company == 2)
            return 5;
        if (QLatin1String(m.kind) == QLatin1String("P"))
            return 2;
        return m.family == 5 ? 3 : 1;
    }

    // Company 1 trades every material flagged traded. Company 2 trades only these six codes, all
    // of kind P, so it neither buys nor consumes M materials. Untraded materials get no opening
    // stock, purchases, sales or consumption.
    bool companyTrades(int company, const MaterialDef& m) const {
        if (!m.traded)
            return false;
        if (company == 1)
            return true;
        return m.code == 1003 || m.code == 1004 || m.code == 1101 || m.code == 1102 ||
               m.code == 1103 || m.code == 1104;
    }

    // Company 2's demand is 40% of company 1's: 2600 kg of 1003 becomes 1040 kg.
    double demand(int company, const MaterialDef& m) const {
        return company == 1 ? m.demandKg : m.demandKg * 0.4;
    }

    // openingStock points these at the member inserters below. movement() and stockRecord()
    // dereference them, so neither may run before openingStock.
    TableInserter* m_movements = nullptr;
    TableInserter* m_estoque = nullptr;

    // Every stock flow goes through here, so quantity and weight get three decimals, value gets
    // two, and each movement takes the next sequence number. Outflows pass a negative quantity and
    // weight.
    void movement(int company, int warehouse, int mat, double date, double qty, double weight,
                  double value, const char* kind, const QString& doc) {
        m_movements->row(++m_movementSeq, company, warehouse, mat, date, r3(qty), r3(weight),
                         r2(value), kind, doc);
    }

    // Creates a material's stock record in a warehouse, with zero minimum and a random location
    // label such as R3-P12; this costs two m_rng draws.
    void stockRecord(int company, int warehouse, int mat) {
        m_estoque->row(warehouse, mat, company, 0.0,
                       QStringLiteral("R%1-P%2").arg(m_rng.range(1, 9)).arg(m_rng.range(1, 20)));
    }

    // ------------------------------------------------------------ opening stock
    TableInserter m_movementTable{m_db,
                                  QStringLiteral("karve_mat.movimento_estoque"),
                                  {"sequencial_movimento", "codigo_empresa", "codigo_almoxarifado",
                                   "codigo_material", "data", "quantidade", "peso", "valor",
                                   "tipo_movimento", "documento"}};
    // Shared by all steps through m_movements and m_estoque.
    TableInserter m_estoqueTable{m_db,
                                 QStringLiteral("karve_mat.estoque"),
                                 {"codigo_almoxarifado", "codigo_material", "codigo_empresa",
                                  "estoque_minimo", "localizacao"}};

    void openingStock() {
        m_movements = &m_movementTable;
        m_estoque = &m_estoqueTable;
        // Opening balances are dated the day before the window's first month, at a quarter of a
        // day, so they precede every flow that dateIn dates (the earliest is day 1 plus at least
        // 28/96).
        const double opening = DateTimeValue::fromDate(m_firstMonth) - 1 + 0.25;
        for (int company = 1; company <= 2; ++company) {
            for (const MaterialDef& m : kMaterials) {
                if (!companyTrades(company, m))
                    continue;
                const int wh = mainWarehouse(company, m);
                const double w = unitWeight(m);
                // Opening stock is 2.5 months of demand in stock units, rounded up. For company 1,
                // material 1001 gives 5200 × 2.5 / 25.4 = 511.8, so 512 sheets weighing 13004.8
                // kg, valued at 97% of cost: 78210.87.
                const double qty = std::ceil(demand(company, m) * 2.5 / w);
                stockRecord(company, wh, m.code);
                movement(company, wh, m.code, opening, qty, qty * w, qty * w * m.costKg * 0.97,
                         "IMP", QStringLiteral("Saldo inicial"));
                // Only these main-warehouse balances are tracked; every later flow looks them up
                // and updates them.
                m_stock[{company, m.code}] = Stock{company, wh, m.code, qty};
            }
        }
        // Side stocks without flows: off-cuts, old lines, inactive warehouses, and
        // stock records that never moved.
        struct Side {
            int company, warehouse, material;
            double qty;
        };
        // Side stocks are not added to m_stock, so no later flow touches them; they are valued at
        // 95% of cost.
        const Side sides[] = {{1, 1, 1001, 14},   {1, 1, 1102, 22},  {1, 4, 1005, 3800},
                              {1, 2, 1005, 1250}, {1, 1, 1303, 180}, {2, 6, 1003, 35},
                              {2, 5, 1001, 40}};
        for (const Side& s : sides) {
            const MaterialDef& m = material(s.material);
            stockRecord(s.company, s.warehouse, s.material);
            movement(s.company, s.warehouse, s.material, opening, s.qty, s.qty * unitWeight(m),
                     s.qty * unitWeight(m) * m.costKg * 0.95, "IMP",
                     QStringLiteral("Saldo inicial"));
        }
        stockRecord(1, 3, 1201); // never moved
        stockRecord(2, 5, 1105); // never moved
    }

    // ---------------------------------------------------------------- purchases
    TableInserter m_nota{m_db,
                         QStringLiteral("karve_mat.nota_entrada"),
                         {"sequencial_nota_entrada", "codigo_empresa", "codigo_fornecedor",
                          "sequencial_categoria_entrada", "numero_nota", "serie", "data_emissao",
                          "data_entrada", "situacao"}};
    TableInserter m_item{m_db,
                         QStringLiteral("karve_mat.item_entrada"),
                         {"sequencial_nota_entrada", "codigo_material", "codigo_almoxarifado",
                          "quantidade", "unidade_entrada", "valor_unitario", "valor_mercadoria",
                          "valor_ipi", "valor_icms_st", "valor_frete", "despesas_acessorias",
                          "valor_desconto_item", "desconto_nota"}};

    void purchases(int m) {
        for (int company = 1; company <= 2; ++company) {
            std::map<int, std::vector<const MaterialDef*>> bySupplier;
            for (const MaterialDef& mat : kMaterials)
                if (companyTrades(company, mat) && (mat.demandKg >= 50 || m % 3 == company))
                    bySupplier[mat.supplier].push_back(&mat);
            int index = 0;
            for (const auto& [supplier, mats] : bySupplier) {
                ++index;
                // Emission falls on day 1 to 9 of the month; entry follows 0 to 3 days later but
                // never after asOf.
                const double emission = dateIn(m, m_rng.range(1, 9));
                const double entry = std::min(emission + m_rng.range(0, 3), m_asOf);
                // Notes are finished (F) by default. Supplier 4's notes in months 1, 5 and 9 get
                // C, and company 1's note from its highest-coded supplier in the last month gets
                // A. Only F notes move stock and create payables.
                QString situation = QStringLiteral("F");
                if (supplier == 4 && m % 4 == 1)
                    situation = QStringLiteral("C");
                if (m == 11 && index == static_cast<int>(bySupplier.size()) && company == 1)
                    situation = QStringLiteral("A");
                // Company 2 always buys for resale (category 2). Company 1 buys for
                // industrialisation from suppliers 1 to 3, for fixed assets from supplier 7 in
                // months 2, 6 and 10, and for use and consumption otherwise.
                const int category =
                    company == 2 ? 2 : (supplier <= 3 ? 1 : (supplier == 7 && m % 4 == 2 ? 4 : 3));
                purchaseNote(company, supplier, category, emission, entry, situation, mats, m);
            }
        }
        // Supplier 99 has no karve_mat.fornecedor row above. The note is finished, so it still
        // moves stock of 1401 and raises payables.
        if (m == 6) {
            // A note whose supplier was removed from the register later.
            std::vector<const MaterialDef*> mats{&material(1401)};
            purchaseNote(1, 99, 3, dateIn(m, 12), dateIn(m, 13), QStringLiteral("F"), mats, m);
        }
    }

    void purchaseNote(int company, int supplier, int category, double emission, double entry,
                      const QString& situation, const std::vector<const MaterialDef*>& mats,
                      int month) {
        // note is the global entry-note key; number is the company's own running note number.
        const qint64 note = ++m_noteSeq;
        const int number = ++m_noteNumber[company];
        m_nota.row(note, company, supplier, category, number, "1", emission, entry, situation);
        // Decided once per note: when set, every item gets a 1% share of a note-level discount.
        const bool noteDiscount = m_rng.chance(0.2);
        double total = 0;
        for (const MaterialDef* mat : mats) {
            const bool byKg = QLatin1String(mat->buyUnit) == QLatin1String("KG");
            // Quantity to buy in kg is demand times 0.95 to 1.18. It is tripled for materials
            // under 50 kg of demand, which purchases includes only one month in three.
            const double kg =
                demand(company, *mat) * m_rng.real(0.95, 1.18) * (mat->demandKg < 50 ? 3.0 : 1.0);
            // KG materials round to the nearest 10 kg and others to whole purchase units, with a
            // minimum of 1. For 1001 at a 1.0 draw: 5200 / 25.4 = 204.7, so 205 sheets.
            double qty = byKg ? std::round(kg / 10.0) * 10.0 : std::round(kg / mat->factor);
            if (qty < 1)
                qty = 1;
            // Unit price per purchase unit is factor × cost per kg × price index × 0.98 to 1.03.
            // For 1001 in month 0 at a 1.0 draw: 25.4 × 6.20 = 157.48, so 205 sheets make 32283.40
            // of goods.
            const double unit = r2((byKg ? 1.0 : mat->factor) * mat->costKg * priceIndex(month) *
                                   m_rng.real(0.98, 1.03));
            const double goods = r2(qty * unit);
            const bool product = QLatin1String(mat->kind) == QLatin1String("P");
            // Products carry 5% IPI and no ST. Other materials carry 4% ST and an IPI that is zero
            // or null with equal chance.
            const Opt ipi =
                product ? some(r2(goods * 0.05)) : (m_rng.chance(0.5) ? some(0.0) : none);
            const Opt st = product ? none : some(r2(goods * 0.04));
            const Opt freight = m_rng.chance(0.8) ? some(r2(goods * 0.015)) : none;
            const Opt other = m_rng.chance(0.2) ? some(r2(m_rng.real(35, 120))) : none;
            const Opt itemDiscount = m_rng.chance(0.15) ? some(r2(goods * 0.02)) : none;
            const Opt noteShare = noteDiscount ? some(r2(goods * 0.01)) : none;
            // Net item cost is goods plus IPI, ST, freight and accessory costs, minus the item and
            // note discounts, with missing parts counted as zero. It becomes the ENT movement's
            // value and adds to the note total.
            const double net = goods + sum(ipi) + sum(st) + sum(freight) + sum(other) -
                               (sum(itemDiscount) + sum(noteShare));
            // openingStock already inserted every pair that companyTrades selects, so the lookup
            // finds the main warehouse rather than creating an empty entry.
            const auto& stock = m_stock[{company, mat->code}];
            m_item.row(note, mat->code, stock.warehouse, qty, byKg ? "KG" : mat->buyUnit, unit,
                       goods, ipi, st, freight, other, itemDiscount, noteShare);
            total += net;
            // Stock enters at the entry date plus a working-hours time. It weighs qty kg for KG
            // materials and qty × factor for the rest.
            if (situation == QLatin1String("F")) {
                const double weight = byKg ? qty : qty * mat->factor;
                movement(company, stock.warehouse, mat->code, entry + dayFraction(), qty, weight,
                         net, "ENT", QStringLiteral("NFE %1").arg(number));
                m_stock[{company, mat->code}].quantity += qty;
            }
        }
        // Payables come from the note total, rounded to cents, and only for finished notes.
        if (situation == QLatin1String("F"))
            materialPayable(company, supplier, note, number, emission, entry, r2(total));
    }

    // ------------------------------------------------------------------ payables
    TableInserter m_titulo{m_db,
                           QStringLiteral("karve_fin.titulo_pagar"),
                           {"sequencial_titulo_pagar", "codigo_empresa", "codigo_empresa_local",
                            "codigo_especie", "codigo_fornecedor", "sequencial_nota_entrada",
                            "numero_titulo", "data_emissao", "data_vencimento", "data_criacao",
                            "valor", "abatimento", "taxa_boleto", "origem", "situacao_aprovacao"}};
    TableInserter m_custo{
        m_db,
        QStringLiteral("karve_fin.custo_titulo_pagar"),
        {"sequencial_titulo_pagar", "codigo_empenho", "codigo_objeto_custo", "valor"}};
    TableInserter m_pagamento{m_db,
                              QStringLiteral("karve_fin.pagamento_titulo"),
                              {"sequencial_titulo_pagar", "data", "valor", "valor_liquido",
                               "acrescimo1", "acrescimo2", "desconto1", "desconto2",
                               "sequencial_movimento_bancario"}};
    TableInserter m_pagamentoFatura{m_db,
                                    QStringLiteral("karve_fin.pagamento_fatura"),
                                    {"numero_fatura", "sequencial_titulo_pagar",
                                     "codigo_tipo_baixa", "data", "valor", "valor_liquido",
                                     "acrescimo1", "acrescimo2", "desconto1", "desconto2"}};
    TableInserter m_banco{m_db,
                          QStringLiteral("karve_fin.movimento_bancario"),
                          {"sequencial_movimento_bancario", "codigo_empresa",
                           "codigo_conta_bancaria", "data", "valor", "tipo", "origem",
                           "codigo_especie_movimento", "codigo_historico", "codigo_empenho",
                           "codigo_objeto_custo", "id_movimento_contrapartida", "documento",
                           "complemento"}};
    int m_invoiceNumber = 700;

    // Writes one bank movement on the company's own account (account code equals company code) and
    // returns its new id. The sign picks the type: zero or positive gives D, negative gives C.
    // Callers pass payments and fees as positive values and receipts as negative ones; counterpart
    // links two movements.
    qint64 bankMovement(int company, double date, double value, const char* origin, int species,
                        int history, std::optional<int> account, std::optional<int> costObject,
                        std::optional<qint64> counterpart, const QString& doc,
                        const QString& text) {
        const qint64 id = ++m_bankSeq;
        m_banco.row(id, company, company, date, r2(value), value >= 0 ? "D" : "C", origin, species,
                    history, account, costObject, counterpart, doc, text);
        return id;
    }

    void materialPayable(int company, int supplier, qint64 note, int number, double emission,
                         double entry, double total) {
        // The total splits into 3 titles above 20000, 2 above 5000, and 1 otherwise. Each part but
        // the last is total/parts rounded, and the last takes what is left, so the parts add up
        // exactly: 20000.03 gives 6666.68, 6666.68 and 6666.67.
        const int parts = total > 20000 ? 3 : (total > 5000 ? 2 : 1);
        double left = total;
        // Drawn once per note: 90% of notes allocate every title to empenho 441 on cost object 2,
        // and the rest have no allocation.
        const bool withCost = m_rng.chance(0.9);
        for (int k = 1; k <= parts; ++k) {
            const double value = k == parts ? r2(left) : r2(total / parts);
            left -= value;
            // Even supplier codes bill by slip (species 2) with a 3.5 fee; other titles are
            // species 1. About 8% of titles get a 1% rebate, which also carries the 3.5 fee.
            const bool slip = supplier % 2 == 0;
            const bool rebate = m_rng.chance(0.08);
            const qint64 title = ++m_payableSeq;
            const char* approval = m_rng.chance(0.04) ? "P" : "A";
            // Title k falls due 28 × k days after emission and is numbered note/part, e.g. 4501/2.
            // Its creation date is the entry date plus a daytime fraction. Approval is P on about
            // 4% of titles and A on the rest.
            m_titulo.row(title, company, company, slip ? 2 : 1, supplier, note,
                         QStringLiteral("%1/%2").arg(number).arg(k), emission, emission + 28.0 * k,
                         entry + dayFraction(), value, rebate ? some(r2(value * 0.01)) : some(0.0),
                         slip || rebate ? some(3.5) : some(0.0), "M", approval);
            if (withCost)
                m_custo.row(title, 441, 2, value);
            pay(company, title, emission + 28.0 * k, value,
                QStringLiteral("NFE %1/%2").arg(number).arg(k));
        }
    }

    // Titles due after asOf stay open without drawing; about 6% of due titles also stay open. The
    // delay is -2 to 2 days for 75% of payments, otherwise 3 to 8 days early or 3 to 20 days late
    // with equal chance. A payment that would land after asOf is dropped.
    void pay(int company, qint64 title, double due, double value, const QString& doc) {
        if (due > m_asOf || !m_rng.chance(0.94))
            return;
        const int delay = m_rng.chance(0.75)
                              ? m_rng.range(-2, 2)
                              : (m_rng.chance(0.5) ? m_rng.range(-8, -3) : m_rng.range(3, 20));
        const double date = due + delay;
        if (date > m_asOf)
            return;
        // More than 2 days late adds interest of 0.033% per day, more than 5 days late adds a 2%
        // fine, and more than 2 days early gives a 1.15% discount. For example, 1000.00 paid 10
        // days late gets interest 3.3 and a fine of 20, so the net is 1023.30.
        const Opt interest = delay > 2 ? some(r4(value * 0.00033 * delay)) : none;
        const Opt fine = delay > 5 ? some(r2(value * 0.02)) : none;
        const Opt discount = delay < -2 ? some(r4(value * 0.0115)) : none;
        const Opt rounding = m_rng.chance(0.05) ? some(r2(m_rng.real(0.01, 0.99))) : none;
        const double net = r2(value + sum(interest) + sum(fine) - sum(discount) - sum(rounding));
        // About 85% of payments go through the bank: a net-amount movement (species 1, history 6)
        // is linked from the payment row. The rest are settled by invoice, numbered from 701, with
        // write-off type 3 in 75% of cases and otherwise 1 or 4.
        if (m_rng.chance(0.85)) {
            // Typed at the bank screen now and then, yet still tied to the payment.
            const bool atBank = m_rng.chance(0.2);
            const qint64 mov = bankMovement(company, date, net, atBank ? "B" : "P", 1, 6, {}, {},
                                            {}, doc, QStringLiteral("Pagamento %1").arg(doc));
            m_pagamento.row(title, date, value, net, interest, fine, discount, rounding, mov);
        } else {
            const int type = m_rng.chance(0.75) ? 3 : (m_rng.chance(0.7) ? 1 : 4);
            m_pagamentoFatura.row(++m_invoiceNumber, title, type, date, value, net, interest, fine,
                                  discount, rounding);
        }
    }

    // ------------------------------------------------------------------ expenses
    std::vector<ExpenseDef> m_expenseDefs{
        {1, 401, 20, 18000, 0, 1, {{1, 0.7}, {2, 0.3}}},
        {1, 402, 21, 21500, 0.12, 1, {{2, 0.8}, {1, 0.2}}},
        {1, 403, 22, 1750, 0.15, 1, {{1, 1.0}}},
        {1, 404, 23, 2380, 0.05, 1, {{1, 0.6}, {3, 0.4}}},
        {1, 405, 25, 640, 0.4, 2, {{1, 1.0}}},
        {1, 406, 24, 3500, 0, 1, {{1, 1.0}}},
        {1, 407, 30, 4800, 0.2, 4, {{1, 1.0}}},
        {1, 408, 26, 5200, 0, 3, {{2, 0.5}, {4, 0.5}}},
        {1, 411, 27, 9800, 0.25, 1, {{4, 1.0}}},
        {1, 412, 24, 0, 0, 1, {{3, 1.0}}}, // commissions: a share of the month's sales
        {1, 413, 28, 3900, 0.2, 1, {{4, 0.7}, {3, 0.3}}},
        {1, 421, 29, 6200, 0.5, 1, {{2, 1.0}}},
        {2, 401, 20, 7500, 0, 1, {{1, 1.0}}},
        {2, 402, 21, 2100, 0.15, 1, {{1, 1.0}}},
        {2, 404, 23, 890, 0.05, 1, {{3, 1.0}}},
        {2, 411, 27, 3600, 0.3, 1, {{4, 1.0}}},
        {2, 451, 28, 1300, 0.4, 2, {{3, 1.0}}},
        {2, 452, 29, 950, 0.6, 3, {{4, 1.0}}},
    };
    // Gross sales of the current month per company (index 1 or 2). outNote adds to it for live V
    // and R notes, and the commission entry reads it.
    double m_monthSales[3] = {0, 0, 0};
    // Every expense title in creation order; specialCases reverses a payment against the middle
    // one.
    std::vector<qint64> m_expenseTitles;

    void expenses(int m) {
        for (const ExpenseDef& e : m_expenseDefs) {
            // every = 1 runs monthly; 2 runs in months 0, 2, 4 and so on; 3 in months 0, 3, 6 and
            // 9; and 4 in months 0, 4 and 8.
            if (m % e.every != 0)
                continue;
            // Fixed amounts vary by up to ±variation, so rent (variation 0) stays 18000 before the
            // price index. The commission entry takes 2% of the month's gross sales. The price
            // index then applies to both, and a month with no sales gives 0 and no title.
            double amount = e.amount > 0 ? e.amount * (1 + m_rng.real(-e.variation, e.variation))
                                         : m_monthSales[e.company] * 0.02;
            amount = r2(amount * priceIndex(m));
            if (amount <= 0)
                continue;
            const double emission = dateIn(m, m_rng.range(1, 5));
            const double due = dateIn(m, m_rng.range(10, 20));
            const qint64 title = ++m_payableSeq;
            // Branch titles of the head office now and then carry the branch as local company.
            const int local = e.company == 1 && e.account == 411 && m % 2 ? 2 : e.company;
            // Energy bills (creditor 21) are slips (species 2) with a 2.9 fee; other expense
            // titles are species 4 with no entry note. Titles are numbered D<account>-<month 1 to
            // 12>, and about 3% get approval R.
            m_titulo.row(title, e.company, local, e.creditor == 21 ? 2 : 4, e.creditor, nullptr,
                         QStringLiteral("D%1-%2").arg(e.account).arg(m + 1), emission, due,
                         emission + dayFraction(), amount, 0.0,
                         e.creditor == 21 ? some(2.9) : some(0.0), "F",
                         m_rng.chance(0.03) ? "R" : "A");
            double left = amount;
            // Each share but the last is amount × share rounded, and the last takes the rest;
            // every split's shares add up to 1. Rent of 18000 in month 0 gives 12600 to object 1
            // and 5400 to object 2.
            for (size_t i = 0; i < e.split.size(); ++i) {
                const double part =
                    i + 1 == e.split.size() ? r2(left) : r2(amount * e.split[i].second);
                left -= part;
                m_custo.row(title, e.account, e.split[i].first, part);
            }
            m_expenseTitles.push_back(title);
            pay(e.company, title, due, amount, QStringLiteral("D%1-%2").arg(e.account).arg(m + 1));
        }
        // Both tallies are cleared after the month's expenses, so a commission never includes
        // earlier months' sales.
        m_monthSales[1] = m_monthSales[2] = 0;
    }

    // --------------------------------------------------------------------- sales
    TableInserter m_notaSaida{m_db,
                              QStringLiteral("karve_mat.nota_saida"),
                              {"sequencial_nota_saida", "codigo_empresa", "numero_nota", "serie",
                               "data_emissao", "codigo_cliente", "sequencial_categoria_pedido",
                               "situacao", "valor_total"}};
    // Each sale line is written with its note's number, date, client name, category and situation
    // beside the item's own values.
    TableInserter m_fat{m_db,
                        QStringLiteral("karve_ven.v_relacao_faturamento"),
                        {"sequencial_linha",
                         "codigo_empresa",
                         "sequencial_nota_saida",
                         "numero_nota",
                         "serie",
                         "data_faturamento",
                         "codigo_cliente",
                         "nome_cliente",
                         "categoria_saida",
                         "operacao_categoria",
                         "situacao_nota",
                         "codigo_produto",
                         "codigo_material",
                         "descricao_produto",
                         "unidade",
                         "quantidade_unitaria",
                         "quantidade_peso",
                         "quantidade_devolvida",
                         "peso_devolvido",
                         "valor_unitario",
                         "valor_produto_item",
                         "valor_frete",
                         "icms_st",
                         "valor_ipi",
                         "despesas_acessorias"}};

    // One line of an outbound note. qty, weight and the returned amounts are optional so that a
    // price complement can leave them null. value is the goods value; the optional amounts are
    // charged on top of it.
    struct SaleLine {
        const MaterialDef* mat;
        Opt qty;
        Opt weight;
        Opt returnedQty;
        Opt returnedWeight;
        double unit;
        double value;
        Opt freight, st, ipi, other;
    };

    // operation is one of the categoria_pedido operations V, R, D or B. Only situation N counts as
    // live, and only live notes move stock or count as sales.
    struct OutNote {
        int company;
        int category;
        const char* operation;
        const char* situation;
        double date;
        int client;
        std::vector<SaleLine> lines;
    };

    SaleLine saleLine(int company, const MaterialDef& m, double qty, int month) {
        const double w = unitWeight(m);
        const double unit = r2(w * m.priceKg * priceIndex(month) * m_rng.real(0.97, 1.03));
        SaleLine l{};
        l.mat = &m;
        l.qty = qty;
        l.weight = r3(qty * w);
        l.unit = unit;
        l.value = r2(qty * unit);
        l.freight = m_rng.chance(0.5) ? some(r2(l.value * 0.02)) : none;
        l.st = company == 2 ? some(r2(l.value * 0.03)) : none;
        l.ipi = company == 1 ? some(r2(l.value * 0.05)) : none;
        l.other = m_rng.chance(0.1) ? some(25.0) : none;
        return l;
    }

    // Line gross used for note totals and receivables: goods plus freight, ST, IPI and accessory
    // costs.
    double lineGross(const SaleLine& l) const {
        return l.value + sum(l.freight) + sum(l.st) + sum(l.ipi) + sum(l.other);
    }

    void sales(int m) {
        for (int company = 1; company <= 2; ++company) {
            std::vector<SaleLine> lines;
            for (const MaterialDef& mat : kMaterials) {
                if (!companyTrades(company, mat) || QLatin1String(mat.kind) != QLatin1String("P"))
                    continue;
                const double w = unitWeight(mat);
                const int count = m_rng.range(3, 5);
                // Each traded product is sold in 3 to 5 lines a month, sharing 85% to 100% of
                // monthly demand. For company 1, material 1001 at a 0.9 draw over 4 lines gives
                // 4680 / 4 / 25.4 = 46 sheets per line.
                const double kg = demand(company, mat) * m_rng.real(0.85, 1.0);
                for (int i = 0; i < count; ++i) {
                    double qty = std::max(1.0, std::round(kg / count / w));
                    Stock& stock = m_stock[{company, mat.code}];
                    // Each line is capped at half the stock balance, rounded down, and a cap below
                    // 1 drops the line. The balance is read before this month's lines are booked,
                    // because stock changes only in outNote.
                    qty = std::min(qty, std::floor(stock.quantity * 0.5));
                    if (qty < 1)
                        continue;
                    lines.push_back(saleLine(company, mat, qty, m));
                }
            }
            // Bundle the lines into notes of one to three items.
            size_t i = 0;
            int noteIndex = 0;
            while (i < lines.size()) {
                ++noteIndex;
                OutNote note{};
                note.company = company;
                // About 10% of notes are delivery remittances (category 6, operation R). Otherwise
                // company 1 sells its own production (category 1) and company 2 resold goods
                // (category 2).
                note.category = m_rng.chance(0.1) ? 6 : (company == 1 ? 1 : 2);
                note.operation = note.category == 6 ? "R" : "V";
                note.situation = "N";
                // Company 1's fifth note of every month is cancelled, and its third note in month
                // 8 gets situation R. Neither kind is live.
                if (company == 1 && noteIndex == 5)
                    note.situation = "C";
                if (company == 1 && m == 8 && noteIndex == 3)
                    note.situation = "R";
                // Note dates fall on days 1 to 28 at a working-hours time. dateIn caps the day
                // before the fraction is added, so a last-month note can carry a time on asOf's
                // day.
                note.date = dateIn(m, m_rng.range(1, 28)) + dayFraction();
                note.client = m_rng.range(1, kClientCount);
                // Lines are taken in order, 1 to 3 per note; the last note may hold fewer when the
                // lines run out.
                const int size = m_rng.range(1, 3);
                for (int k = 0; k < size && i < lines.size(); ++k)
                    note.lines.push_back(lines[i++]);
                outNote(note, m);
            }
            // Extra notes follow the month's regular ones, so their numbers come after them.
            extras(company, m);
        }
    }

    void extras(int company, int m) {
        // A price complement: no quantity and no weight.
        {
            // Freight, ST and IPI come from one-unit pricing in saleLine and are not recomputed
            // after value is replaced by 350 to 900 and unit set equal to it. outNote moves no
            // stock for category 3, but the note still counts as a sale and gets a receivable.
            const MaterialDef& mat = material(company == 1 ? 1002 : 1103);
            // Braced initialisers run in order, so the date draw happens before the client draw.
            OutNote note{company,
                         3,
                         "V",
                         "N",
                         dateIn(m, m_rng.range(15, 27)) + dayFraction(),
                         m_rng.range(1, kClientCount),
                         {}};
            SaleLine l = saleLine(company, mat, 1, m);
            l.qty = m_rng.chance(0.5) ? Opt(0.0) : none;
            l.weight = none;
            l.value = r2(m_rng.real(350, 900));
            l.unit = l.value;
            note.lines.push_back(l);
            outNote(note, m);
        }
        // A return from a client.
        if (company == 1 || m % 2 == 0) {
            // Company 1 gets a return every month (1001 in odd months, 1101 in even ones); company
            // 2 only in even months, always 150 kg of 1004. The whole line comes back, so
            // returnedWeight equals the line weight.
            const MaterialDef& mat = material(company == 1 ? (m % 2 ? 1001 : 1101) : 1004);
            OutNote note{company,
                         4,
                         "D",
                         "N",
                         dateIn(m, m_rng.range(5, 25)) + dayFraction(),
                         m_rng.range(1, kClientCount),
                         {}};
            // 3 to 12 units for the head office; 1004 is counted in kg.
            const double qty = mat.code == 1004 ? 150 : m_rng.range(3, 12);
            SaleLine l = saleLine(company, mat, qty, m);
            l.returnedQty = qty;
            l.returnedWeight = l.weight;
            note.lines.push_back(l);
            outNote(note, m);
        }
        // A bonus: goods given away with a sale.
        if (m % 2 == 1) {
            // Bonus notes (category 5, operation B) come in odd months: 4 to 10 units of 1104 for
            // company 1 or 1101 for company 2. outNote books them as outflows but neither counts
            // them as sales nor raises a receivable.
            const MaterialDef& mat = material(company == 1 ? 1104 : 1101);
            OutNote note{company,
                         5,
                         "B",
                         "N",
                         dateIn(m, m_rng.range(5, 25)) + dayFraction(),
                         m_rng.range(1, kClientCount),
                         {}};
            note.lines.push_back(saleLine(company, mat, m_rng.range(4, 10), m));
            outNote(note, m);
        }
        // A return line that returns nothing (typed by mistake) counts for nothing.
        if (company == 1 && m == 3) {
            // Dated day 20 at half a day, for client 3. With returnedQty 0, outNote skips the DEV
            // movement, and a D note books no outflow either.
            OutNote note{company, 4, "D", "N", dateIn(m, 20) + 0.5, 3, {}};
            SaleLine l = saleLine(company, material(1003), 5, m);
            l.returnedQty = 0.0;
            l.returnedWeight = none;
            note.lines.push_back(l);
            outNote(note, m);
        }
    }

    void outNote(const OutNote& note, int month) {
        // Writes the note header, one billing line per item and the stock effects, then the sales
        // tally and receivables. The total is the rounded sum of the line grosses, and receivable
        // splits that same figure.
        const qint64 id = ++m_outNoteSeq;
        const int number = ++m_outNumber[note.company];
        double total = 0;
        for (const SaleLine& l : note.lines)
            total += lineGross(l);
        total = r2(total);
        m_notaSaida.row(id, note.company, number, "1", note.date, note.client, note.category,
                        note.situation, total);
        // client is 1-based, so client 1 reads kClients[0].
        const Client& client = kClients[note.client - 1];
        const bool live = QLatin1String(note.situation) == QLatin1String("N");
        for (const SaleLine& l : note.lines) {
            int product = l.mat->code;
            // About 30% of 1001 lines are billed as product 1901 while stock still moves on 1001.
            // The draw happens for every 1001 line, live or not.
            if (product == 1001 && m_rng.chance(0.3))
                product = 1901;
            // The unit is written as KG on every line whatever the purchase unit, and the product
            // code is written as text.
            m_fat.row(++m_saleLineSeq, note.company, id, number, "1", note.date, note.client,
                      client.name, note.category, note.operation, note.situation,
                      QString::number(product), l.mat->code, l.mat->name, "KG", l.qty, l.weight,
                      l.returnedQty, l.returnedWeight, l.unit, l.value, l.freight, l.st, l.ipi,
                      l.other);
            // Only live notes move stock, and price complements never do.
            if (!live || note.category == 3)
                continue;
            Stock& stock = m_stock[{note.company, l.mat->code}];
            const QString doc = QStringLiteral("NFS %1").arg(number);
            const QLatin1String op(note.operation);
            // A return puts the returned quantity back, valued at returned weight × cost per kg ×
            // price index: 150 kg of 1004 in month 2 gives 150 × 7.05 × 1.012 = 1070.19. A return
            // of zero or null quantity moves nothing. V, R and B notes book an outflow with zero
            // value.
            if (op == QLatin1String("D")) {
                if (sum(l.returnedQty) > 0) {
                    movement(note.company, stock.warehouse, l.mat->code, note.date,
                             sum(l.returnedQty), sum(l.returnedWeight),
                             sum(l.returnedWeight) * l.mat->costKg * priceIndex(month), "DEV", doc);
                    stock.quantity += sum(l.returnedQty);
                }
            } else {
                movement(note.company, stock.warehouse, l.mat->code, note.date, -sum(l.qty),
                         -sum(l.weight), 0, "SAI", doc);
                stock.quantity -= sum(l.qty);
            }
        }
        const QLatin1String op(note.operation);
        // Live sales (V) and remittances (R) count towards the month's sales, which feeds the
        // commission expense. Receivables go to live V and R notes and to cancelled ones in months
        // 0, 3, 6 and 9.
        if (op == QLatin1String("V") || op == QLatin1String("R")) {
            if (live)
                m_monthSales[note.company] += total;
            // Cancelled notes whose title was issued (and even received) before cancelling.
            if (live || (QLatin1String(note.situation) == QLatin1String("C") && month % 3 == 0))
                receivable(note.company, id, number, note.client, note.date, total);
        }
    }

    // --------------------------------------------------------------- receivables
    TableInserter m_receber{m_db,
                            QStringLiteral("karve_fin.titulo_receber"),
                            {"sequencial_titulo_receber", "codigo_empresa", "codigo_empresa_local",
                             "codigo_especie", "numero_titulo", "parcela", "codigo_cliente",
                             "data_emissao", "data_vencimento", "valor", "codigo_tipo_baixa",
                             "data_baixa", "data_baixa_perda"}};
    TableInserter m_relacao{m_db,
                            QStringLiteral("karve_fin.relacionamento_titulo_receber"),
                            {"sequencial_titulo_receber", "sequencial_nota_saida"}};
    TableInserter m_receb{m_db,
                          QStringLiteral("karve_fin.recebimento_titulo"),
                          {"sequencial_titulo_receber", "data", "valor", "acrescimo1", "acrescimo2",
                           "desconto1", "desconto2", "sequencial_movimento_bancario"}};
    TableInserter m_recebCheque{m_db,
                                QStringLiteral("karve_fin.recebimento_titulo_cheque"),
                                {"sequencial_titulo_receber", "numero_cheque", "data", "valor",
                                 "acrescimo1", "acrescimo2", "desconto1", "desconto2"}};
    TableInserter m_recebFatura{m_db,
                                QStringLiteral("karve_fin.recebimento_fatura"),
                                {"numero_fatura", "sequencial_titulo_receber", "codigo_tipo_baixa",
                                 "data", "valor", "acrescimo1", "acrescimo2", "desconto1",
                                 "desconto2"}};
    TableInserter m_instrucao{
        m_db,
        QStringLiteral("karve_fin.instrucao_titulo"),
        {"sequencial_titulo_receber", "codigo_instrucao", "data", "complemento"}};
    int m_chequeNumber = 100200;
    int m_receiptInvoice = 300;

    void receivable(int company, qint64 note, int number, int client, double emission,
                    double total) {
        // The total splits into 3 titles above 30000, 2 above 10000, and 1 otherwise, with the
        // last part taking the remainder as in materialPayable. Emission is the note's day without
        // its time, and title k falls due 30 × k days later.
        const int parts = total > 30000 ? 3 : (total > 10000 ? 2 : 1);
        double left = total;
        const double day = std::floor(emission);
        for (int k = 1; k <= parts; ++k) {
            const double value = k == parts ? r2(left) : r2(total / parts);
            left -= value;
            const qint64 title = ++m_receivableSeq;
            // Head-office titles of clients in PR are managed by the branch (local company 2), and
            // branch titles always belong to it.
            const int local =
                company == 2
                    ? 2
                    : (QLatin1String(kClients[client - 1].uf) == QLatin1String("PR") ? 2 : 1);
            const double due = day + 30.0 * k;
            // Write-off type, write-off date and loss date stay null while the title is open.
            std::optional<int> writeOff;
            Opt writeOffDate;
            Opt lossDate;
            // Receipts.
            int delay = m_rng.chance(0.6)
                            ? m_rng.range(-3, 2)
                            : (m_rng.chance(0.5) ? m_rng.range(-10, -4) : m_rng.range(3, 30));
            // The delay is -3 to 2 days for 60% of titles, otherwise 4 to 10 days early or 3 to 30
            // days late with equal chance. A title is received only when neither its due date nor
            // its receipt date is after asOf, and then with a 93% chance.
            const double date = due + delay;
            const bool received = due <= m_asOf && date <= m_asOf && m_rng.chance(0.93);
            if (received) {
                // From 3 days late, interest of 0.033% per day; from 11 days late, a 2% fine. More
                // than 3 days early gives a 1.5% discount, rounded to a whole amount for a full
                // rebate. For example, 1000 received 10 days late gets interest 3.30 and no fine.
                const Opt interest = delay > 2 ? some(r2(value * 0.00033 * delay)) : none;
                const Opt fine = delay > 10 ? some(r2(value * 0.02)) : none;
                const bool fullRebate = delay < -3 && m_rng.chance(0.15);
                const Opt discount = delay < -3 ? (fullRebate ? some(std::round(value * 0.015))
                                                              : some(r2(value * 0.015)))
                                                : none;
                // Full rebates get no rounding adjustment; being early, they also have no interest
                // or fine, so their net is value minus the whole-number discount.
                const Opt rounding =
                    !fullRebate && m_rng.chance(0.05) ? some(r2(m_rng.real(0.01, 0.99))) : none;
                const double net =
                    value + sum(interest) + sum(fine) - sum(discount) - sum(rounding);
                const double kind = m_rng.real(0, 1);
                // A split needs its early part, ten days before the receipt, to fall on or after
                // the emission day.
                const bool split = m_rng.chance(0.03) && date - 10 >= day;
                writeOff = 1;
                writeOffDate = date;
                // About 70% of receipts go through the bank (species 2, history 7, negative
                // amount) and 15% are by cheque. The rest are settled by invoice.
                if (kind < 0.7) {
                    // In a split, half the value is received 10 days early with its own bank
                    // movement and no extras, and a type 2 instruction with complement 10 is dated
                    // 12 days before the receipt.
                    if (split) {
                        m_receb.row(title, date - 10, r2(value / 2), none, none, none, none,
                                    bankMovement(company, date - 10, -r2(value / 2), "R", 2, 7, {},
                                                 {}, {}, QString::number(number),
                                                 QStringLiteral("Recebimento parcial")));
                        m_instrucao.row(title, 2, date - 12, "10");
                    }
                    // The second part carries all the extras. For value 1000 received 10 days
                    // late, 500 comes in early and the second movement is -(1003.30 - 500) =
                    // -503.30.
                    const double part = split ? value - r2(value / 2) : value;
                    m_receb.row(title, date, r2(part), interest, fine, discount, rounding,
                                bankMovement(company, date, -r2(net - (value - part)), "R", 2, 7,
                                             {}, {}, {}, QString::number(number),
                                             QStringLiteral("Recebimento de título")));
                } else if (kind < 0.85) {
                    // Cheque numbers start at 100201 and share m_chequeNumber with bank()'s
                    // pre-dated cheques, so the two never repeat a number.
                    m_recebCheque.row(title, QString::number(++m_chequeNumber), date, value,
                                      interest, fine, discount, rounding);
                } else {
                    // Invoice write-offs are numbered from 301 and use type 3 in 70% of cases,
                    // otherwise 2 or 4; that type becomes the title's write-off type.
                    const int type = m_rng.chance(0.7) ? 3 : (m_rng.chance(0.66) ? 2 : 4);
                    writeOff = type;
                    m_recebFatura.row(++m_receiptInvoice, title, type, date, value, interest, fine,
                                      discount, rounding);
                }
                if (fullRebate) {
                    // A full rebate equal to the receipt's discount is already in the receipt.
                    const bool same = m_rng.chance(0.5);
                    // Half the full rebates get an instruction whose amount equals the discount;
                    // the rest get 1% of the value, rounded, plus 5. The instruction is code 1 or
                    // 5, dated two days before the receipt, with the amount written as a whole
                    // number.
                    const double amount = same ? sum(discount) : std::round(value * 0.01) + 5;
                    m_instrucao.row(title, m_rng.chance(0.5) ? 1 : 5, date - 2,
                                    QString::number(static_cast<qint64>(amount)));
                } else if (m_rng.chance(0.06)) {
                    // Otherwise, about 6% of receipts get a partial abatement instruction (code 2)
                    // of 10 to 150, dated five days before the receipt but not before emission.
                    m_instrucao.row(title, 2, std::max(day, date - 5),
                                    QString::number(m_rng.range(1, 15) * 10));
                }
            } else if (due + 90 <= m_asOf && m_rng.chance(0.3)) {
                // An unreceived title at least 90 days past due is written off as a loss (type 5)
                // in 30% of cases, dated due + 90, with a protest instruction (code 3) at due + 8.
                // Other overdue titles get a protest instruction at due + 6 in 20% of cases.
                writeOff = 5;
                lossDate = due + 90;
                writeOffDate = lossDate;
                m_instrucao.row(title, 3, due + 8, QString());
            } else if (due < m_asOf && m_rng.chance(0.2)) {
                m_instrucao.row(title, 3, due + 6, QString());
            }
            // The title row is written after its receipts and instructions because its write-off
            // fields are known only then; each title is then linked to its outbound note.
            m_receber.row(title, company, local, 1, QStringLiteral("%1/%2").arg(number).arg(k), k,
                          client, day, due, value, writeOff, writeOffDate, lossDate);
            m_relacao.row(title, note);
        }
    }

    // ----------------------------------------------------------- consumption
    void consumption(int m) {
        for (const MaterialDef& mat : kMaterials) {
            if (!companyTrades(1, mat) || QLatin1String(mat.kind) != QLatin1String("M"))
                continue;
            Stock& stock = m_stock[{1, mat.code}];
            const double w = unitWeight(mat);
            // Company 1 consumes each traded M material monthly: 80% to 100% of demand in stock
            // units, capped at 60% of the balance rounded down. Pallets (1301) at a 0.9 draw give
            // 1100 × 0.9 / 18 = 55. Requisitions carry zero value.
            double qty = std::round(mat.demandKg * m_rng.real(0.8, 1.0) / w);
            qty = std::min(qty, std::floor(stock.quantity * 0.6));
            if (qty < 1)
                continue;
            movement(1, stock.warehouse, mat.code, dateIn(m, m_rng.range(10, 28)) + dayFraction(),
                     -qty, -qty * w, 0, "REQ", QStringLiteral("Requisição %1").arg(m + 1));
            stock.quantity -= qty;
        }
    }

    // -------------------------------------------------------------------- bank
    TableInserter m_chequePre{m_db,
                              QStringLiteral("karve_fin.movimento_cheque_pre"),
                              {"sequencial_movimento_bancario", "numero_cheque", "data", "valor"}};
    TableInserter m_credito{m_db,
                            QStringLiteral("karve_fin.credito_indefinido"),
                            {"codigo_empresa", "sequencial_movimento_bancario", "data", "valor"}};

    void bank(int m) {
        for (int company = 1; company <= 2; ++company) {
            // Each month, each company pays a maintenance fee on day 5 (89.90 or 45.50, empenho
            // 431) and an IOF charge of 18 to 85 on day 28 (empenho 432), both on cost object 1.
            bankMovement(company, dateIn(m, 5), company == 1 ? 89.9 : 45.5, "B", 3, 1, 431, 1, {},
                         QString(), QStringLiteral("Tarifa de manutenção de conta"));
            bankMovement(company, dateIn(m, 28), r2(m_rng.real(18, 85)), "C", 1, 2, 432, 1, {},
                         QString(), QStringLiteral("IOF sobre saldo devedor"));
        }
        // Overdraft interest of 150 to 420 on empenho 433 in months 0, 3, 6 and 9.
        if (m % 3 == 0)
            bankMovement(1, dateIn(m, 27), r2(m_rng.real(150, 420)), "B", 1, 8, 433, 1, {},
                         QString(), QStringLiteral("Juros de cheque especial"));
        // Movements that never count as expenses.
        const qint64 out = m_bankSeq + 1;
        // out is the id the next bankMovement will take, so this transfer names the following one
        // (out + 1) as its counterpart, and the following one names it back. No bankMovement call
        // may come between these two lines.
        bankMovement(1, dateIn(m, 15), 50000, "B", 1, 3, {}, {}, out + 1, QString(),
                     QStringLiteral("Transferência para conta aplicação"));
        bankMovement(1, dateIn(m, 15), -50000, "B", 2, 3, {}, {}, out, QString(),
                     QStringLiteral("Transferência recebida da conta movimento"));
        // The automatic application (history 4) and the entry with counterpart (history 5) use the
        // history rows whose transferencia_automatica and gera_movimento_contrapartida flags
        // reference sets.
        bankMovement(1, dateIn(m, 20), 10000, "C", 1, 4, 433, 1, {}, QString(),
                     QStringLiteral("Aplicação automática"));
        bankMovement(1, dateIn(m, 21), 1200, "B", 1, 5, 431, 1, {}, QString(),
                     QStringLiteral("Lançamento com contrapartida"));
        // In months 1, 4, 7 and 10: a 2300 pre-dated cheque on day 18 with its own cheque row and
        // number, and a 780 unidentified credit on day 19 recorded in credito_indefinido.
        if (m % 3 == 1) {
            const qint64 cheque = bankMovement(1, dateIn(m, 18), 2300, "B", 4, 9, 421, 2, {},
                                               QString(), QStringLiteral("Cheque pré-datado"));
            m_chequePre.row(cheque, QString::number(++m_chequeNumber), dateIn(m, 18), 2300.0);
            const qint64 credit =
                bankMovement(1, dateIn(m, 19), 780, "C", 2, 10, 431, 1, {}, QString(),
                             QStringLiteral("Crédito não identificado"));
            m_credito.row(1, credit, dateIn(m, 19), 780.0);
        }
        // Month 5 only: species 99, for which reference writes no especie_movimento row.
        if (m == 5)
            bankMovement(1, dateIn(m, 9), 77, "B", 99, 1, 431, 1, {}, QString(),
                         QStringLiteral("Lançamento com espécie removida"));
    }

    // ------------------------------------------------------------ special cases
    void specialCases() {
        // A reversed payment: both the reversed and the reversing movement stay out.
        if (!m_expenseTitles.empty()) {
            // Reversal against the middle expense title: a 1500 bank payment on day 12 of month 7
            // and a -1500 reversal the next day, linked by estorno row 1. Both movements are
            // separate from any payment pay() made for that title.
            const qint64 title = m_expenseTitles[m_expenseTitles.size() / 2];
            const double date = dateIn(7, 12);
            const qint64 reversed = bankMovement(1, date, 1500, "B", 1, 6, 421, 2, {}, QString(),
                                                 QStringLiteral("Pagamento estornado"));
            const qint64 generated =
                bankMovement(1, date + 1, -1500, "B", 2, 11, 421, 2, {}, QString(),
                             QStringLiteral("Estorno de pagamento"));
            TableInserter estorno(m_db, QStringLiteral("karve_fin.estorno_pagamento"),
                                  {"sequencial_estorno_pagamento", "data", "id_movimento_estornado",
                                   "id_movimento_gerado"});
            estorno.row(1, date + 1, reversed, generated);
            TableInserter estornoTitulo(
                m_db, QStringLiteral("karve_fin.estorno_pagamento_titulo"),
                {"sequencial_estorno_pagamento", "sequencial_titulo_pagar"});
            estornoTitulo.row(1, title);
        }
        // A maintenance bill renegotiated into a new one: the old title's payments drop out.
        {
            // Renegotiation in month 3: the old 8400 title (creditor 29, empenho 421) gets a 2000
            // payment on its due date. Five days later it is converted (conversion 1) into a 6400
            // promissory-note title due 30 days after that, so 2000 + 6400 = 8400.
            const double emission = dateIn(3, 4);
            const qint64 old = ++m_payableSeq;
            m_titulo.row(old, 1, 1, 4, 29, nullptr, QStringLiteral("MANUT-0415"), emission,
                         emission + 10, emission + 0.4, 8400.0, 0.0, 0.0, "F", "A");
            m_custo.row(old, 421, 2, 8400.0);
            // Inserted directly, with no bank movement, so this payment draws nothing from m_rng.
            m_pagamento.row(old, emission + 10, 2000.0, 2000.0, none, none, none, none, nullptr);
            const double converted = emission + 15;
            TableInserter conv(m_db, QStringLiteral("karve_fin.conversao_titulo_pagar"),
                               {"sequencial_conversao", "codigo_empresa", "data"});
            conv.row(1, 1, converted);
            TableInserter item(m_db, QStringLiteral("karve_fin.item_conversao_pagar"),
                               {"sequencial_conversao", "sequencial_titulo_origem"});
            item.row(1, old);
            const qint64 renewed = ++m_payableSeq;
            m_titulo.row(renewed, 1, 1, 3, 29, nullptr, QStringLiteral("MANUT-0415-R"), converted,
                         converted + 30, converted + 0.45, 6400.0, 0.0, 0.0, "F", "A");
            m_custo.row(renewed, 421, 2, 6400.0);
            // pay() may leave the new title open or settle it by bank or invoice like any other
            // title.
            pay(1, renewed, converted + 30, 6400.0, QStringLiteral("MANUT-0415-R"));
        }
    }
};

} // namespace

void DemoDataGenerator::generate(sqlite3* db, double asOf) {
    // asOf is floored to a whole day before Demo sees it, so dateIn's cap and every comparison
    // against m_asOf use a whole day number.
    Demo demo(db, std::floor(asOf));
    demo.run();
}

QByteArray DemoDataGenerator::logoBitmap(int width, int height, quint32 seed) {
    // Each pixel row is padded to a multiple of 4 bytes, as BMP requires: 96 pixels take 288
    // bytes, and 97 would take 291 rounded up to 292. A 96x48 logo has 13824 bytes of pixels.
    const int rowSize = (width * 3 + 3) & ~3;
    const int imageSize = rowSize * height;
    // The 54 bytes are the 14-byte file header and the 40-byte info header. Fields not set below,
    // such as compression, stay zero from the fill.
    QByteArray bmp(54 + imageSize, '\0');
    char* p = bmp.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(static_cast<quint32>(bmp.size()), p + 2);
    qToLittleEndian<quint32>(54, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(width, p + 18);
    // A positive height means rows are stored bottom-up, which the loop follows.
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    // One plane at 24 bits per pixel.
    qToLittleEndian<quint16>(24, p + 28);
    qToLittleEndian<quint32>(static_cast<quint32>(imageSize), p + 34);
    // Horizontal and vertical resolution, in pixels per metre.
    qToLittleEndian<qint32>(2835, p + 38);
    qToLittleEndian<qint32>(2835, p + 42);
    // A navy band with a stylised "K" in steel grey; rows are stored bottom-up.
    const int hue = static_cast<int>(seed % 3) * 40;
    // seed picks the tint: seed 1 gives hue 40 (red 40, green 80) and seed 2 gives hue 80 (red 60,
    // green 120). The band covers rows strictly between height/8 and height - height/8 from the
    // top, rows 7 to 41 for height 48. Its blue rises from 110 to 208 across 96 columns.
    for (int y = 0; y < height; ++y) {
        const int top = height - 1 - y;
        for (int x = 0; x < width; ++x) {
            unsigned char r = 255, g = 255, b = 255;
            const bool band = top > height / 8 && top < height - height / 8;
            if (band) {
                r = static_cast<unsigned char>(20 + hue / 2);
                g = static_cast<unsigned char>(40 + hue);
                b = static_cast<unsigned char>(110 + (x * 100) / width);
            }
            // The stem is width/16 columns wide, starting at width/8 (columns 12 to 17 for width
            // 96). Arm pixels are those whose column offset is within width/24 + 1 of their
            // distance from the middle row, so two diagonals run up and down from the stem,
            // limited to width/3 columns.
            const int kx = x - width / 8;
            const int mid = height / 2;
            const bool stem = kx >= 0 && kx < width / 16 && band;
            const bool arm = band && kx >= 0 &&
                             std::abs(std::abs(top - mid) - kx) < width / 24 + 1 && kx < width / 3;
            if (stem || arm)
                r = g = b = 200;
            // Each pixel takes 3 bytes in blue, green, red order; the row's padding bytes stay
            // zero.
            char* px = p + 54 + y * rowSize + x * 3;
            px[0] = static_cast<char>(b);
            px[1] = static_cast<char>(g);
            px[2] = static_cast<char>(r);
        }
    }
    return bmp;
}

} // namespace karve::standin

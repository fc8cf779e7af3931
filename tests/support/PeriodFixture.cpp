/*
 * Loads a test database with base statement data plus a fixed set of stock movements, purchases,
 * sales, receipts and paid expenses across 2023 and 2024. Small builder functions each format one
 * insert, or a short list of them, with dates written as {yyyy-mm-dd}. fixture() gathers these
 * statements. load runs the base loader, then the raw account rows, then every fixture statement
 * once FixtureSql::withDates has replaced its braced dates.
 */
#include "PeriodFixture.h"

#include "FixtureSql.h"
#include "StatementFixture.h"
#include "TestDatabase.h"

#include <QStringList>

namespace karve::test {

namespace {

// Expense accounts 300 and 301 and cost object 1, which the custo_titulo_pagar rows from expense()
// reference; run as they are, since they hold no braced dates.
const char* const kOwnRows[] = {
    "insert into karve_ger.empenho (codigo_empenho, descricao) values (300, 'Aluguel')",
    "insert into karve_ger.empenho (codigo_empenho, descricao) values (301, 'Energia')",
    "insert into karve_ger.objeto_custo (codigo_objeto_custo, descricao) values (1, 'Loja')",
};

// One stock movement for company 1, warehouse 10, with the date left braced: stock(1000,
// "2024-02-20", 5, 50, 300) gives values (1, 10, 1000, {2024-02-20}, 5, 50, 300).
QString stock(int material, const QString& date, double qty, double weight, double value) {
    return QStringLiteral("insert into karve_mat.movimento_estoque (codigo_empresa, "
                          "codigo_almoxarifado, codigo_material, data, quantidade, peso, valor) "
                          "values (1, 10, %1, {%2}, %3, %4, %5)")
        .arg(material)
        .arg(date)
        .arg(qty)
        .arg(weight)
        .arg(value);
}

// A finished ('F') entry note from supplier 1 in entry category 4, plus one item line keyed by the
// same note number.
QStringList purchase(int note, const QString& date, int material, double qty, double value) {
    return {QStringLiteral("insert into karve_mat.nota_entrada (sequencial_nota_entrada, "
                           "codigo_empresa, codigo_fornecedor, sequencial_categoria_entrada, "
                           "data_entrada, situacao) values (%1, 1, 1, 4, {%2}, 'F')")
                .arg(note)
                .arg(date),
            QStringLiteral("insert into karve_mat.item_entrada (sequencial_nota_entrada, "
                           "codigo_material, quantidade, valor_mercadoria) values (%1, %2, %3, %4)")
                .arg(note)
                .arg(material)
                .arg(qty)
                .arg(value)};
}

QString sale(int line, const QString& date, const QString& op, int material, double qty,
             double value) {
    // arg(date, op) fills %2 and %3, and qty fills %5 in both the unit and weight quantity
    // columns. Op 'D' also puts qty in quantidade_devolvida while any other op puts 0, so sale(4,
    // ..., "D", 2000, 1, 300) records 1 returned.
    return QStringLiteral("insert into karve_ven.v_relacao_faturamento (sequencial_linha, "
                          "codigo_empresa, data_faturamento, categoria_saida, operacao_categoria, "
                          "situacao_nota, codigo_produto, codigo_material, quantidade_unitaria, "
                          "quantidade_peso, quantidade_devolvida, valor_produto_item) values (%1, "
                          "1, {%2}, 1, '%3', 'N', '7', %4, %5, %5, %6, %7)")
        .arg(line)
        .arg(date, op)
        .arg(material)
        .arg(qty)
        .arg(op == QLatin1String("D") ? qty : 0)
        .arg(value);
}

// A receivable title of fixed value 100 with no date; receipt() rows point at it by its number.
QString receivable(int title) {
    return QStringLiteral("insert into karve_fin.titulo_receber (sequencial_titulo_receber, "
                          "codigo_empresa, codigo_empresa_local, codigo_especie, valor) "
                          "values (%1, 1, 1, 1, 100)")
        .arg(title);
}

// One receipt of the title on date, with surcharge in acrescimo1 and discount in desconto1.
QStringList receipt(int title, const QString& date, double surcharge, double discount) {
    return {QStringLiteral("insert into karve_fin.recebimento_titulo (sequencial_titulo_receber, "
                           "data, acrescimo1, desconto1) values (%1, {%2}, %3, %4)")
                .arg(title)
                .arg(date)
                .arg(surcharge)
                .arg(discount)};
}

// A payable title due and paid on date, its whole value on one expense account.
QStringList expense(int title, const QString& date, int account, double value) {
    // Due, issue and creation dates all take %3, the same date. The payment row sets valor and
    // valor_liquido to value and acrescimo1 to 1.
    return {QStringLiteral("insert into karve_fin.titulo_pagar (sequencial_titulo_pagar, "
                           "codigo_empresa, codigo_empresa_local, codigo_especie, valor, "
                           "data_vencimento, data_emissao, data_criacao, origem, "
                           "situacao_aprovacao) values (%1, 1, 1, 1, %2, {%3}, {%3}, {%3}, 'M', "
                           "'A')")
                .arg(title)
                .arg(value)
                .arg(date),
            QStringLiteral("insert into karve_fin.custo_titulo_pagar (sequencial_titulo_pagar, "
                           "codigo_empenho, codigo_objeto_custo, valor) values (%1, %2, 1, %3)")
                .arg(title)
                .arg(account)
                .arg(value),
            QStringLiteral("insert into karve_fin.pagamento_titulo (sequencial_titulo_pagar, data, "
                           "valor, valor_liquido, acrescimo1) values (%1, {%2}, %3, %3, 1)")
                .arg(title)
                .arg(date)
                .arg(value)};
}

// Movements over the first half of 2024 and February 2023; account 301 has
// an expense in February 2024 only; a sale falls on the leap day.
QStringList fixture() {
    // Sale 4 is the only return ('D'). On 2023-02-28 there is one stock movement, one sale, one
    // purchase and one expense.
    QStringList out{stock(1000, QStringLiteral("2023-02-28"), 3, 30, 150),
                    stock(1000, QStringLiteral("2023-12-10"), 10, 100, 500),
                    stock(1000, QStringLiteral("2024-02-20"), 5, 50, 300),
                    stock(2000, QStringLiteral("2024-04-02"), 2, 20, 80),
                    sale(1, QStringLiteral("2024-01-15"), QStringLiteral("V"), 2000, 3, 1000),
                    sale(2, QStringLiteral("2024-02-29"), QStringLiteral("V"), 1000, 1, 500),
                    sale(3, QStringLiteral("2023-02-28"), QStringLiteral("V"), 1000, 2, 400),
                    sale(4, QStringLiteral("2024-03-10"), QStringLiteral("D"), 2000, 1, 300),
                    sale(5, QStringLiteral("2024-05-05"), QStringLiteral("V"), 2000, 4, 800)};
    // Receivable 1 comes before its two receipts, on 2024-01-20 (surcharge 5, discount 2) and
    // 2024-02-29 (3, 1). Account 300 gets expenses in January and March 2024 and in February 2023.
    out << purchase(1, QStringLiteral("2024-01-12"), 2000, 5, 110)
        << purchase(2, QStringLiteral("2024-03-05"), 1000, 2, 90)
        << purchase(3, QStringLiteral("2023-02-28"), 2000, 1, 40) << receivable(1)
        << receipt(1, QStringLiteral("2024-01-20"), 5, 2)
        << receipt(1, QStringLiteral("2024-02-29"), 3, 1)
        << expense(10, QStringLiteral("2024-01-25"), 300, 200)
        << expense(11, QStringLiteral("2024-02-15"), 301, 100)
        << expense(12, QStringLiteral("2024-03-10"), 300, 150)
        << expense(13, QStringLiteral("2023-02-28"), 300, 70);
    return out;
}

} // namespace

void PeriodFixture::load(const TestDatabase& db) {
    // The base rows go in first, then the accounts and cost object that the expense rows
    // reference.
    StatementFixture::loadBase(db);
    for (const char* sql : kOwnRows)
        db.exec(QString::fromUtf8(sql));
    for (const QString& sql : fixture())
        db.exec(FixtureSql::withDates(sql));
}

} // namespace karve::test

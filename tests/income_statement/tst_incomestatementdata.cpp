/*
 * Checks the figures that IncomeStatementData computes from a fixture database, on the SQLite
 * engine or on a PostgreSQL server. Each case loads the base fixture, the shared rows of kOwnRows
 * and its own insert statements, which are built by the helper functions. It then runs the data
 * object with parameters taken from a short key=value string. figures reads named child queries
 * through seek and compares fields by name. It also runs the main query again in its other SQL
 * form and compares it cell by cell through rowsOf and sameValue. The remaining tests cover
 * failing inputs, the value lists written to karve.clausula_in, an empty warehouse list and
 * whether the expense region shows.
 */
#include "IncomeStatementData.h"
#include "IncomeStatementParameters.h"
#include "IncomeStatementSql.h"

#include "Exception.h"
#include "Field.h"
#include "FixtureSql.h"
#include "Query.h"
#include "ServerTestDatabase.h"
#include "StatementFixture.h"
#include "TestDatabase.h"

#include <QtTest>

using karve::reports::IncomeStatementData;
using karve::reports::IncomeStatementParameters;

namespace {

using karve::test::FixtureSql;

// Rows every case gets on top of the base fixture. Cases rely on warehouse 11, stock of material
// 2000, entry category 7, order category 50 with its complement flag set, collection instruction
// 9, accounts 300 and 301, cost object 1, movement species 1, and bank histories 1 and 2, of which
// 2 carries the transfer flag.
const char* const kOwnRows[] = {
    "insert into karve_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome) values (11, 1, "
    "'B')",
    "insert into karve_mat.estoque (codigo_almoxarifado, codigo_material) values (11, 2000)",
    "insert into karve_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) values "
    "(7, 'O')",
    "insert into karve_ven.categoria_pedido (sequencial_categoria_pedido, descricao, "
    "operacao_categoria, nota_complemento) values (50, 'Compl', 'V', 1)",
    "insert into karve_fin.instrucao_cobranca (codigo_instrucao, descricao, devolucao, "
    "atualiza_titulo, campo_modificacao) values (9, 'Abat', 0, 1, 'A')",
    "insert into karve_ger.empenho (codigo_empenho, descricao) values (300, 'Aluguel')",
    "insert into karve_ger.empenho (codigo_empenho, descricao) values (301, 'Energia')",
    "insert into karve_ger.objeto_custo (codigo_objeto_custo, descricao) values (1, 'Loja')",
    "insert into karve_fin.especie_movimento (codigo_especie_movimento, descricao) values (1, 'D')",
    "insert into karve_fin.historico_bancario (codigo_historico, descricao) values (1, 'Tarifa')",
    "insert into karve_fin.historico_bancario (codigo_historico, descricao, transferencia) "
    "values (2, 'Transf', 1)",
};

// Stock of material 1000 in warehouse 10 before the period: 10 units, 100 kg, cost 500.
const QString kStock =
    QStringLiteral("insert into karve_mat.movimento_estoque (codigo_empresa, codigo_almoxarifado, "
                   "codigo_material, data, quantidade, peso, valor) values (1, 10, 1000, "
                   "{2023-12-10}, 10, 100, 500)");
// Entries 0 and 1 tie two products to material 1000, and entries 2 and 3 tie two to material 2000.
const QString kTwoProducts[] = {
    QStringLiteral("insert into karve_ven.produto (codigo_produto, codigo_material, descricao) "
                   "values (1, 1000, 'P1')"),
    QStringLiteral("insert into karve_ven.produto (codigo_produto, codigo_material, descricao) "
                   "values (2, 1000, 'P2')"),
    QStringLiteral("insert into karve_ven.produto (codigo_produto, codigo_material, descricao) "
                   "values (3, 2000, 'P3')"),
    QStringLiteral("insert into karve_ven.produto (codigo_produto, codigo_material, descricao) "
                   "values (4, 2000, 'P4')"),
};
// Purchase note 1 in entry category 4, with 5 units of material 2000. The purchases-only case
// expects COMPRA_VALOR 105 from it, which is 100 + 10 − 5 from the item's values.
const QString kPurchase[] = {
    QStringLiteral("insert into karve_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, "
                   "codigo_fornecedor, sequencial_categoria_entrada, data_entrada, situacao) "
                   "values (1, 1, 1, 4, {2024-01-12}, 'F')"),
    QStringLiteral("insert into karve_mat.item_entrada (sequencial_nota_entrada, codigo_material, "
                   "quantidade, valor_mercadoria, valor_ipi, valor_desconto_item) "
                   "values (1, 2000, 5, 100, 10, 5)"),
};

// QString::arg fills the lowest placeholder first: line is %1, category %2, op and situation %3
// and %4, material %5, then quantity, weight, returned, returned weight and value %6 to %10. All
// values are SQL literal text, so "null" stores NULL. The product code is always the text '7',
// which productCodeThatIsNotANumberFails replaces.
QString sale(int line, const QString& op, const QString& situation, int category,
             const QString& qty, const QString& weight, const QString& value,
             const QString& returned = QStringLiteral("null"),
             const QString& returnedWeight = QStringLiteral("null"), int material = 2000) {
    return QStringLiteral("insert into karve_ven.v_relacao_faturamento (sequencial_linha, "
                          "codigo_empresa, data_faturamento, categoria_saida, operacao_categoria, "
                          "situacao_nota, codigo_produto, codigo_material, quantidade_unitaria, "
                          "quantidade_peso, quantidade_devolvida, peso_devolvido, "
                          "valor_produto_item) values (%1, 1, {2024-01-15}, %2, '%3', '%4', '7', "
                          "%5, %6, %7, %8, %9, %10)")
        .arg(line)
        .arg(category)
        .arg(op, situation)
        .arg(material)
        .arg(qty, weight, returned, returnedWeight, value);
}

// Value is always 100; extra goes into codigo_tipo_baixa and is SQL text, so the default stores
// NULL.
QString receivable(int title, const QString& extra = QStringLiteral("null")) {
    return QStringLiteral("insert into karve_fin.titulo_receber (sequencial_titulo_receber, "
                          "codigo_empresa, codigo_empresa_local, codigo_especie, valor, "
                          "codigo_tipo_baixa) values (%1, 1, 1, 1, 100, %2)")
        .arg(title)
        .arg(extra);
}

// The braced date is expanded by FixtureSql::withDates when setUpDatabase runs the statement.
QString receipt(int title, const QString& date, double surcharge, double discount) {
    return QStringLiteral("insert into karve_fin.recebimento_titulo (sequencial_titulo_receber, "
                          "data, acrescimo1, desconto1) values (%1, {%2}, %3, %4)")
        .arg(title)
        .arg(date)
        .arg(surcharge)
        .arg(discount);
}

// due and issue are wrapped in braces here, while created is pasted raw, so a caller can pass
// "null", "{date}" or "{date}+0.75" to add a time of day.
QString payable(int title, double value, const QString& due, const QString& issue,
                const QString& created) {
    return QStringLiteral("insert into karve_fin.titulo_pagar (sequencial_titulo_pagar, "
                          "codigo_empresa, codigo_empresa_local, codigo_especie, valor, "
                          "data_vencimento, data_emissao, data_criacao) "
                          "values (%1, 1, 1, 1, %2, {%3}, {%4}, %5)")
        .arg(title)
        .arg(value)
        .arg(due, issue, created);
}

// net fills both valor and valor_liquido, since %3 appears twice.
QString payment(int title, const QString& date, double net, double surcharge = 0) {
    return QStringLiteral("insert into karve_fin.pagamento_titulo (sequencial_titulo_pagar, data, "
                          "valor, valor_liquido, acrescimo1) values (%1, {%2}, %3, %3, %4)")
        .arg(title)
        .arg(date)
        .arg(net)
        .arg(surcharge);
}

// account and object are pasted raw, so "null" stores NULL.
QString costLine(int title, const QString& account, const QString& object, double value) {
    return QStringLiteral("insert into karve_fin.custo_titulo_pagar (sequencial_titulo_pagar, "
                          "codigo_empenho, codigo_objeto_custo, valor) values (%1, %2, %3, %4)")
        .arg(title)
        .arg(account, object)
        .arg(value);
}

// Every movement is dated 2024-01-10, charged to account 300 and uses species 1; only the history
// varies, and history 2 is the transfer row.
QString bankMovement(int id, int history, double value) {
    return QStringLiteral(
               "insert into karve_fin.movimento_bancario (sequencial_movimento_bancario, "
               "codigo_empresa, data, valor, origem, codigo_especie_movimento, "
               "codigo_historico, codigo_empenho) values (%1, 1, {2024-01-10}, %2, 'B', "
               "1, %3, 300)")
        .arg(id)
        .arg(value)
        .arg(history);
}

// Splits on commas and skips empty parts; a part that is not a number becomes 0.
QList<qint64> codes(const QString& text) {
    QList<qint64> out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.append(part.toLongLong());
    return out;
}

// Options as "key=value;key=value" over the defaults of the test period.
IncomeStatementParameters parameters(const QString& options) {
    // Defaults are company 1, January 2024, a base date equal to the last day, and warehouse 10.
    // Options then override them one by one.
    IncomeStatementParameters p;
    p.company = 1;
    p.from = FixtureSql::day(QStringLiteral("2024-01-01"));
    p.to = FixtureSql::day(QStringLiteral("2024-01-31"));
    p.baseDate = p.to;
    p.warehouses = {10};
    for (const QString& option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Key and value split at the first '='.
        const QString key = option.section(QLatin1Char('='), 0, 0);
        const QString value = option.section(QLatin1Char('='), 1);
        // rule and type keep only the first character of the value. An unknown key aborts the
        // binary, so a typo in the test data cannot pass silently with the defaults.
        if (key == QLatin1String("base"))
            p.baseDate = FixtureSql::day(value);
        else if (key == QLatin1String("rule"))
            p.dateRule = value.at(0).toLatin1();
        else if (key == QLatin1String("categories"))
            p.categories = codes(value);
        else if (key == QLatin1String("xgroups"))
            p.excludedGroups = codes(value);
        else if (key == QLatin1String("xaccounts"))
            p.excludedAccounts = codes(value);
        else if (key == QLatin1String("bank"))
            p.bankMovements = value == QLatin1String("1");
        else if (key == QLatin1String("cost"))
            p.costObjects = value == QLatin1String("1");
        else if (key == QLatin1String("type"))
            p.groupType = value.at(0).toLatin1();
        else if (key == QLatin1String("family"))
            p.family = value.toDouble();
        else if (key == QLatin1String("group"))
            p.group = value.toDouble();
        else
            qFatal("unknown option %s", qPrintable(key));
    }
    return p;
}

// Looks the query up by object name among the data object's children and aborts when none matches.
karve::db::Query* queryNamed(IncomeStatementData& data, const QString& name) {
    auto* q = data.findChild<karve::db::Query*>(name);
    if (!q)
        qFatal("no query %s", qPrintable(name));
    return q;
}

// Positions q on the row picked by selector: "" first, "#n" the n-th (0-based),
// "k:V" the first whose first column is V ("null" for a null). False when none.
bool seek(karve::db::Query* q, const QString& selector) {
    // Always restarts from the first row. "#n" counts rows from 0, and "k:V" compares column 0 as
    // a float with V read as a double, so "k:100" also matches 100.0. An unrecognised selector
    // scans to the end and returns false.
    q->first();
    if (selector.isEmpty())
        return !q->eof();
    int index = 0;
    for (; !q->eof(); q->next(), ++index) {
        if (selector.startsWith(QLatin1Char('#')) && index == selector.mid(1).toInt())
            return true;
        if (selector.startsWith(QLatin1String("k:"))) {
            const QString key = selector.mid(2);
            karve::db::Field* f = q->field(0);
            if (key == QLatin1String("null") ? f->isNull()
                                             : (!f->isNull() && f->asFloat() == key.toDouble()))
                return true;
        }
    }
    return false;
}

// Every value of every row, in order.
QList<QVariantList> rowsOf(karve::db::Query* q) {
    // Leaves the cursor at eof; callers that read again must reposition it.
    QList<QVariantList> rows;
    for (q->first(); !q->eof(); q->next()) {
        QVariantList row;
        for (int c = 0; c < q->fieldCount(); ++c)
            row << q->field(c)->value();
        rows << row;
    }
    return rows;
}

// A null equals only a null. Two numbers match within a relative 1e-9, scaled by the larger of 1,
// |x| and |y|, so 1000 and 1000.0000005 match. Anything else is compared as text.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    bool na = false, nb = false;
    const double x = a.toDouble(&na), y = b.toDouble(&nb);
    if (na && nb)
        return qAbs(x - y) <= 1e-9 * std::max({1.0, qAbs(x), qAbs(y)});
    return a.toString() == b.toString();
}

// Order matters: the base fixture, then kOwnRows, then the case rows with their dates expanded,
// because case rows refer to codes that the earlier rows create.
void setUpDatabase(const karve::test::TestDatabase& db, const QStringList& setup) {
    karve::test::StatementFixture::loadBase(db);
    for (const char* sql : kOwnRows)
        db.exec(QString::fromUtf8(sql));
    for (const QString& sql : setup)
        db.exec(FixtureSql::withDates(sql));
}

} // namespace

class TestIncomeStatementData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void figures_data();
    void figures();
    void zeroValuedTitleWithCostLineFails();
    void productCodeThatIsNotANumberFails_data();
    void productCodeThatIsNotANumberFails();
    void valueListsAreRewritten();
    void longValueListsAreWrittenWhole_data();
    void longValueListsAreWrittenWhole();
    void emptyWarehouseListStopsBeforeQueries();
    void expenseRegionFollowsExpenseRows();
};

// Each check: "Query|row selector|FIELD=value,FIELD=value", or
// "Query|row selector|absent" / "Query||empty".
// The same cases run on the PostgreSQL server (KARVE_TEST_ENGINE=postgres).
void TestIncomeStatementData::initTestCase() {
    // With the server engine asked for but no URI set, the whole class is skipped instead of
    // failing.
    if (karve::test::ServerTestDatabase::wanted() &&
        karve::test::ServerTestDatabase::uri().isEmpty())
        QSKIP("KARVE_TEST_PG_URI is not set: no PostgreSQL server to run on");
}

void TestIncomeStatementData::figures_data() {
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("checks");

    // Checks address report rows by the group code in their first column. The cases expect
    // material 1000 under 100 and material 2000 under 200.
    QTest::newRow("stock without movement")
        << QStringList{kStock} << QString()
        << QStringList{QStringLiteral(
               "Qr_Relatorio|k:100|QUANTIDADE_ESTOQUE_INICIAL=10,PESO_ESTOQUE_INICIAL=100,"
               "VALOR_ESTOQUE_INICIAL=500,QUANTIDADE_ESTOQUE_FINAL=10,PESO_ESTOQUE_FINAL=100,"
               "VALOR_ESTOQUE_FINAL=500,COMPRA_VALOR=0,VENDA_VALOR=0,SALDO=0,LUCRO_BRUTO=0")};
    // A material tied to two products still counts once.
    QTest::newRow("stock counts a material once")
        << QStringList{kStock, kTwoProducts[0], kTwoProducts[1]} << QString()
        << QStringList{QStringLiteral(
               "Qr_Relatorio|k:100|QUANTIDADE_ESTOQUE_INICIAL=10,VALOR_ESTOQUE_FINAL=500")};
    // With no sales, SALDO equals the purchase value of 105 and LUCRO_BRUTO is its negative.
    // Material 1000 has nothing, so row 100 is absent.
    QTest::newRow("purchases only")
        << QStringList{kPurchase[0], kPurchase[1]} << QString()
        << QStringList{QStringLiteral("Qr_Relatorio|k:200|COMPRA_QUANTIDADE=5,COMPRA_PESO=5,"
                                      "COMPRA_VALOR=105,QUANTIDADE_ESTOQUE_INICIAL=0,SALDO=105,"
                                      "LUCRO_BRUTO=-105"),
                       QStringLiteral("Qr_Relatorio|k:100|absent")};
    QTest::newRow("purchase counts a material once")
        << QStringList{kPurchase[0], kPurchase[1], kTwoProducts[2], kTwoProducts[3]} << QString()
        << QStringList{QStringLiteral("Qr_Relatorio|k:200|COMPRA_QUANTIDADE=5,COMPRA_VALOR=105")};
    QTest::newRow("category listed")
        << QStringList{kPurchase[0], kPurchase[1]} << QStringLiteral("categories=4")
        << QStringList{QStringLiteral("Qr_Relatorio|k:200|COMPRA_VALOR=105")};
    // Category 7 exists but no note uses it, so the filter leaves no rows.
    QTest::newRow("category not listed")
        << QStringList{kPurchase[0], kPurchase[1]} << QStringLiteral("categories=7")
        << QStringList{QStringLiteral("Qr_Relatorio||empty")};
    // The expected 7 and 700 match 10 − 2 − 1 and 1000 − 200 − 100, combining the sale, the
    // returned quantity and the bonus line.
    QTest::newRow("bonus and return")
        << QStringList{sale(1, QStringLiteral("V"), QStringLiteral("N"), 1, QStringLiteral("10"),
                            QStringLiteral("10"), QStringLiteral("1000")),
                       sale(2, QStringLiteral("D"), QStringLiteral("N"), 1, QStringLiteral("null"),
                            QStringLiteral("null"), QStringLiteral("200"), QStringLiteral("2"),
                            QStringLiteral("2")),
                       sale(3, QStringLiteral("B"), QStringLiteral("C"), 1, QStringLiteral("1"),
                            QStringLiteral("1"), QStringLiteral("100"))}
        << QString()
        << QStringList{QStringLiteral("Qr_Relatorio|k:200|VENDA_QUANTIDADE=7,VENDA_PESO=7,"
                                      "VENDA_VALOR=700,VALOR_TOTAL_VENDA=700,LUCRO_BRUTO=700")};
    // Only the third line, with situation N, is expected to count, giving 3 units and 300.
    QTest::newRow("cancelled notes")
        << QStringList{sale(1, QStringLiteral("V"), QStringLiteral("C"), 1, QStringLiteral("10"),
                            QStringLiteral("10"), QStringLiteral("1000")),
                       sale(2, QStringLiteral("V"), QStringLiteral("R"), 1, QStringLiteral("10"),
                            QStringLiteral("10"), QStringLiteral("1000")),
                       sale(3, QStringLiteral("R"), QStringLiteral("N"), 1, QStringLiteral("3"),
                            QStringLiteral("3"), QStringLiteral("300"))}
        << QString()
        << QStringList{QStringLiteral("Qr_Relatorio|k:200|VENDA_QUANTIDADE=3,VENDA_VALOR=300")};
    // Category 50 is the complement category of kOwnRows. The line has no quantity and weight 0,
    // yet the expected quantity and weight are 1.
    QTest::newRow("complement note without quantity")
        << QStringList{sale(1, QStringLiteral("V"), QStringLiteral("N"), 50, QStringLiteral("null"),
                            QStringLiteral("0"), QStringLiteral("40"))}
        << QString()
        << QStringList{
               QStringLiteral("Qr_Relatorio|k:200|VENDA_QUANTIDADE=1,VENDA_PESO=1,VENDA_VALOR=40")};
    {
        // A sale in each group and stock of group 100 only: a filter that
        // leaves some materials keeps exactly their sales.
        const QStringList setup{kStock,
                                sale(1, QStringLiteral("V"), QStringLiteral("N"), 1,
                                     QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("20"),
                                     QStringLiteral("null"), QStringLiteral("null"), 1000),
                                sale(2, QStringLiteral("V"), QStringLiteral("N"), 1,
                                     QStringLiteral("5"), QStringLiteral("5"),
                                     QStringLiteral("50"))};
        // VALOR_TOTAL_VENDA is 70 when both groups stay in, from 20 + 50, and 50 when only group
        // 200 stays.
        QTest::newRow("group filter keeps its sales")
            << setup << QStringLiteral("type=T;group=200")
            << QStringList{QStringLiteral("Qr_Relatorio|k:200|VENDA_VALOR=50,VALOR_TOTAL_VENDA=50"),
                           QStringLiteral("Qr_Relatorio|k:100|absent")};
        QTest::newRow("family filter keeps its groups")
            << setup << QStringLiteral("type=T;family=1")
            << QStringList{QStringLiteral("Qr_Relatorio|k:100|VENDA_VALOR=20,VALOR_TOTAL_VENDA=70"),
                           QStringLiteral("Qr_Relatorio|k:200|VENDA_VALOR=50")};
        // Options without a group type use the type, a family and a group; the family 2 and type M
        // rows expect nothing left.
        QTest::newRow("group type M leaves no material")
            << setup << QStringLiteral("type=M")
            << QStringList{QStringLiteral("Qr_Relatorio||empty")};
        QTest::newRow("no filter")
            << setup << QStringLiteral("type=T")
            << QStringList{QStringLiteral("Qr_Relatorio|k:100|VENDA_VALOR=20,VALOR_TOTAL_VENDA=70"),
                           QStringLiteral("Qr_Relatorio|k:200|VENDA_VALOR=50")};
        QTest::newRow("other family") << setup << QStringLiteral("type=T;family=2")
                                      << QStringList{QStringLiteral("Qr_Relatorio||empty")};
    }
    // Excluding group 100 drops both its stock and its sale, so nothing is left.
    QTest::newRow("excluded group absent")
        << QStringList{kStock, sale(1, QStringLiteral("V"), QStringLiteral("N"), 1,
                                    QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("10"),
                                    QStringLiteral("null"), QStringLiteral("null"), 1000)}
        << QStringLiteral("xgroups=100") << QStringList{QStringLiteral("Qr_Relatorio||empty")};
    {
        // Stock of 10 units worth 500, a period movement of −4 units, and a sale of 3 units for
        // 300. The expected closing value of 300 matches 6 units at 50 each; SALDO 200 matches 500
        // − 300, and LUCRO_BRUTO 100 matches 300 − 200.
        const QStringList setup{
            kStock,
            QStringLiteral("insert into karve_mat.movimento_estoque (codigo_empresa, "
                           "codigo_almoxarifado, codigo_material, data, quantidade, peso, valor) "
                           "values (1, 10, 1000, {2024-01-15}, -4, -40, 0)"),
            sale(1, QStringLiteral("V"), QStringLiteral("N"), 1, QStringLiteral("3"),
                 QStringLiteral("3"), QStringLiteral("300"))};
        const QString totals = QStringLiteral("VALOR_TOTAL_VENDA=300,SALDO=200,LUCRO_BRUTO=100");
        QTest::newRow("totals equal on every row")
            << setup << QString()
            << QStringList{QStringLiteral("Qr_Relatorio|#0|CODIGO_GRUPO=100,VALOR_ESTOQUE_FINAL="
                                          "300,VENDA_VALOR=0,") +
                               totals,
                           QStringLiteral("Qr_Relatorio|#1|CODIGO_GRUPO=200,VENDA_VALOR=300,") +
                               totals};
        // Receipt interest 10, discount 4 and one expense of 100 on top.
        QTest::newRow("chain feeds every query")
            << (QStringList(setup)
                << receivable(1) << receipt(1, QStringLiteral("2024-01-20"), 10, 4)
                << payable(500, 100, QStringLiteral("2024-01-10"), QStringLiteral("2024-01-02"),
                           QStringLiteral("null"))
                << payment(500, QStringLiteral("2024-01-20"), 100, 2.5))
            << QString()
            << QStringList{QStringLiteral("Qr_Recebimentos||ACRESCIMO=10,DESCONTO=4"),
                           QStringLiteral("Qr_Pagamento||PAGAMENTO_ACRESCIMO=2.5,"
                                          "PAGAMENTO_DESCONTO=0"),
                           QStringLiteral("Qr_LucroBrutoAtualizado||LUCRO_BRUTO=100,"
                                          "LUCRO_BRUTO_ATUALIZADO=103.5"),
                           QStringLiteral("Qr_DespesaContabil||VALOR=100,VALOR_TOTAL=100,"
                                          "PERCENTUAL=100"),
                           QStringLiteral("Qr_LucroLiquido||LUCRO_BRUTO=103.5,LUCRO_LIQUIDO=3.5,"
                                          "TRANSF_LUCROS_PREJUIZOS=3.5,SALDO_APURADO_PERIODO=0,"
                                          "PERC_SOBRE_FATURAMENTO=1.1666666666666667")};
    }
    // With no rows, the receipt and payment totals still give one row of zeros, while the expense
    // query gives no rows.
    QTest::newRow("no receipts nor payments")
        << QStringList{} << QString()
        << QStringList{QStringLiteral("Qr_Recebimentos||ACRESCIMO=0,DESCONTO=0"),
                       QStringLiteral("Qr_Pagamento||PAGAMENTO_ACRESCIMO=0,PAGAMENTO_DESCONTO=0"),
                       QStringLiteral("Qr_DespesaContabil||empty")};
    // The receipt on the 25th falls after base date 22, so only the first one's 5 and 3 count.
    QTest::newRow("receipt after the base date")
        << QStringList{receivable(1), receipt(1, QStringLiteral("2024-01-20"), 5, 3),
                       receipt(1, QStringLiteral("2024-01-25"), 7, 1)}
        << QStringLiteral("base=2024-01-22")
        << QStringList{QStringLiteral("Qr_Recebimentos||ACRESCIMO=5,DESCONTO=3")};
    // Two receipts of a title with a partial rebate of 10: the rebate counts once.
    QTest::newRow("rebate once per title")
        << QStringList{receivable(1, QStringLiteral("1")),
                       receipt(1, QStringLiteral("2024-01-20"), 0, 1),
                       receipt(1, QStringLiteral("2024-01-25"), 0, 1),
                       QStringLiteral("insert into karve_fin.instrucao_titulo "
                                      "(sequencial_titulo_receber, codigo_instrucao, data, "
                                      "complemento) values (1, 9, {2024-01-05}, '10')")}
        << QString() << QStringList{QStringLiteral("Qr_Recebimentos||DESCONTO=12")};
    {
        // Due 10 Jan, issued and created in December 2023, and paid on 20 Jan. Rule V counts it
        // until the base date falls before the payment.
        const QString dueInJanPaidLate =
            payable(500, 100, QStringLiteral("2024-01-10"), QStringLiteral("2023-12-01"),
                    QStringLiteral("{2023-12-01}"));
        QTest::newRow("rule V due in period")
            << QStringList{dueInJanPaidLate, payment(500, QStringLiteral("2024-01-20"), 100)}
            << QStringLiteral("rule=V")
            << QStringList{QStringLiteral("Qr_DespesaContabil|k:null|VALOR=100")};
        QTest::newRow("rule V paid after base date")
            << QStringList{dueInJanPaidLate, payment(500, QStringLiteral("2024-01-20"), 100)}
            << QStringLiteral("rule=V;base=2024-01-15")
            << QStringList{QStringLiteral("Qr_DespesaContabil||empty")};
        // Due in March, issued 5 Jan, and created on 31 Jan at 0.75 of the day. Rules B, E and C
        // count it while rule V does not. A February payment passes E and C with a February base
        // date but not B.
        const QString dueInMarch =
            payable(500, 100, QStringLiteral("2024-03-10"), QStringLiteral("2024-01-05"),
                    QStringLiteral("{2024-01-31}+0.75"));
        QTest::newRow("rule B ignores the due date")
            << QStringList{dueInMarch, payment(500, QStringLiteral("2024-01-20"), 100)}
            << QStringLiteral("rule=B")
            << QStringList{QStringLiteral("Qr_DespesaContabil|k:null|VALOR=100")};
        QTest::newRow("rule V due outside")
            << QStringList{dueInMarch, payment(500, QStringLiteral("2024-01-20"), 100)}
            << QStringLiteral("rule=V") << QStringList{QStringLiteral("Qr_DespesaContabil||empty")};
        QTest::newRow("rule E issue date")
            << QStringList{dueInMarch, payment(500, QStringLiteral("2024-02-05"), 100)}
            << QStringLiteral("rule=E;base=2024-02-28")
            << QStringList{QStringLiteral("Qr_DespesaContabil|k:null|VALOR=100")};
        QTest::newRow("rule C creation day with time")
            << QStringList{dueInMarch, payment(500, QStringLiteral("2024-02-05"), 100)}
            << QStringLiteral("rule=C;base=2024-02-28")
            << QStringList{QStringLiteral("Qr_DespesaContabil|k:null|VALOR=100")};
        QTest::newRow("rule B payment outside")
            << QStringList{dueInMarch, payment(500, QStringLiteral("2024-02-05"), 100)}
            << QStringLiteral("rule=B;base=2024-02-28")
            << QStringList{QStringLiteral("Qr_DespesaContabil||empty")};
    }
    // Title of 200 with one cost line of 50 and 100 paid. The expected VALOR of 25 is 100 × 50 /
    // 200.
    const QString title200 = payable(500, 200, QStringLiteral("2024-01-10"),
                                     QStringLiteral("2024-01-02"), QStringLiteral("null"));
    QTest::newRow("cost line share")
        << QStringList{title200, costLine(500, QStringLiteral("300"), QStringLiteral("null"), 50),
                       payment(500, QStringLiteral("2024-01-20"), 100)}
        << QString()
        << QStringList{QStringLiteral("Qr_DespesaContabil|k:300|VALOR=25,CONTA_CONTABIL=Aluguel,"
                                      "DESCRICAO_OBJETO_CUSTO=null")};
    {
        // Title 500 enters conversion 7. A conversion dated on or before the base date of 31 Jan
        // removes its expense, and one after it keeps the 25.
        const QString conversion =
            QStringLiteral("insert into karve_fin.conversao_titulo_pagar (sequencial_conversao, "
                           "codigo_empresa, data) values (7, 1, {%1})");
        const QStringList paid{
            title200, costLine(500, QStringLiteral("300"), QStringLiteral("null"), 50),
            payment(500, QStringLiteral("2024-01-20"), 100),
            QStringLiteral("insert into karve_fin.item_conversao_pagar (sequencial_conversao, "
                           "sequencial_titulo_origem) values (7, 500)")};
        QTest::newRow("title converted by the base date")
            << (QStringList(paid) << conversion.arg(QStringLiteral("2024-01-25"))) << QString()
            << QStringList{QStringLiteral("Qr_DespesaContabil||empty")};
        QTest::newRow("title converted after the base date")
            << (QStringList(paid) << conversion.arg(QStringLiteral("2024-02-05"))) << QString()
            << QStringList{QStringLiteral("Qr_DespesaContabil|k:300|VALOR=25")};
    }
    // The movement with history 2, the transfer history, is left out, so only the 40 stays.
    QTest::newRow("bank movements on")
        << QStringList{bankMovement(1, 1, 40), bankMovement(2, 2, 70)} << QStringLiteral("bank=1")
        << QStringList{QStringLiteral("Qr_DespesaContabil|k:300|VALOR=40,VALOR_TOTAL=40")};
    QTest::newRow("bank movements off")
        << QStringList{bankMovement(1, 1, 40)} << QStringLiteral("bank=0")
        << QStringList{QStringLiteral("Qr_DespesaContabil||empty")};
    // The movement is referred to by a payment, and the title's only payment falls in March, so
    // neither source gives a row.
    QTest::newRow("bank movement linked to a payment")
        << QStringList{bankMovement(1, 1, 40), title200,
                       QStringLiteral("insert into karve_fin.pagamento_titulo "
                                      "(sequencial_titulo_pagar, data, valor_liquido, "
                                      "sequencial_movimento_bancario) values (500, {2024-03-01}, "
                                      "10, 1)")}
        << QStringLiteral("bank=1") << QStringList{QStringLiteral("Qr_DespesaContabil||empty")};
    {
        // Title 500 has a cost line of 100 out of 200 and 100 paid, which gives 50 under account
        // 300. Title 501 has no cost line and 80 paid, which gives a row with a null account.
        const QStringList setup{title200,
                                costLine(500, QStringLiteral("300"), QStringLiteral("null"), 100),
                                payment(500, QStringLiteral("2024-01-20"), 100),
                                payable(501, 80, QStringLiteral("2024-01-10"),
                                        QStringLiteral("2024-01-02"), QStringLiteral("null")),
                                payment(501, QStringLiteral("2024-01-20"), 80)};
        QTest::newRow("no excluded account keeps rows without account")
            << setup << QString()
            << QStringList{QStringLiteral("Qr_DespesaContabil|k:null|VALOR=80"),
                           QStringLiteral("Qr_DespesaContabil|k:300|VALOR=50")};
        // Account 9 is on no row, yet any excluded-account list still drops the rows without an
        // account.
        QTest::newRow("excluded account drops rows without account")
            << setup << QStringLiteral("xaccounts=9")
            << QStringList{QStringLiteral("Qr_DespesaContabil|k:null|absent"),
                           QStringLiteral("Qr_DespesaContabil|k:300|VALOR=50,VALOR_TOTAL=50")};
        QTest::newRow("excluded account drops its rows")
            << setup << QStringLiteral("xaccounts=300")
            << QStringList{QStringLiteral("Qr_DespesaContabil|k:300|absent"),
                           QStringLiteral("Qr_DespesaContabil|k:null|absent")};
    }
    {
        // One title of 200, fully paid, split as 100 to account 300 and object 1, 50 to account
        // 301 and object 1, and 50 to account 300 with no object. By object, 1 holds 150 / 200 =
        // 75 percent and the null object 25 percent, and each object numbers its account lines
        // from 1.
        const QStringList setup{title200,
                                costLine(500, QStringLiteral("300"), QStringLiteral("1"), 100),
                                costLine(500, QStringLiteral("301"), QStringLiteral("1"), 50),
                                costLine(500, QStringLiteral("300"), QStringLiteral("null"), 50),
                                payment(500, QStringLiteral("2024-01-20"), 200)};
        QTest::newRow("cost-object numbering")
            << setup << QStringLiteral("cost=1")
            << QStringList{
                   QStringLiteral("Qr_DespesaContabil|#0|CODIGO_EMPENHO=300,CODIGO_OBJETO_CUSTO=1,"
                                  "DESCRICAO_OBJETO_CUSTO=Loja,LINHA_OBJETO_CUSTO=1,VALOR=100,"
                                  "PERCENTUAL=50,PERCENTUAL_OBJETO_CUSTO=75"),
                   QStringLiteral("Qr_DespesaContabil|#1|CODIGO_EMPENHO=301,LINHA_OBJETO_CUSTO=2,"
                                  "PERCENTUAL_OBJETO_CUSTO=75"),
                   QStringLiteral("Qr_DespesaContabil|#2|CODIGO_EMPENHO=300,"
                                  "CODIGO_OBJETO_CUSTO=null,DESCRICAO_OBJETO_CUSTO=Sem Objeto de "
                                  "Custo,LINHA_OBJETO_CUSTO=1,PERCENTUAL_OBJETO_CUSTO=25")};
        // Without cost objects the lines merge per account: 300 gets 150 and 301 gets 50, which is
        // 25 percent of 200.
        QTest::newRow("without cost objects")
            << setup << QStringLiteral("cost=0")
            << QStringList{QStringLiteral("Qr_DespesaContabil|#0|CODIGO_EMPENHO=300,VALOR=150,"
                                          "LINHA_OBJETO_CUSTO=1,PERCENTUAL_OBJETO_CUSTO=100,"
                                          "DESCRICAO_OBJETO_CUSTO=null"),
                           QStringLiteral("Qr_DespesaContabil|#1|CODIGO_EMPENHO=301,VALOR=50,"
                                          "LINHA_OBJETO_CUSTO=2,PERCENTUAL_OBJETO_CUSTO=100,"
                                          "PERCENTUAL=25")};
    }
    // With no sales, the percentage is expected to be 0 and the net result −100.
    QTest::newRow("net result with sales 0")
        << QStringList{payable(500, 100, QStringLiteral("2024-01-10"), QStringLiteral("2024-01-02"),
                               QStringLiteral("null")),
                       payment(500, QStringLiteral("2024-01-20"), 100)}
        << QString()
        << QStringList{QStringLiteral("Qr_LucroLiquido||LUCRO_BRUTO=0,LUCRO_LIQUIDO=-100,"
                                      "SALDO_APURADO_PERIODO=0,PERC_SOBRE_FATURAMENTO=0")};
}

void TestIncomeStatementData::figures() {
    QFETCH(QStringList, setup);
    QFETCH(QString, options);
    QFETCH(QStringList, checks);

    karve::test::TestDatabase db;
    setUpDatabase(db, setup);
    IncomeStatementData data;
    const IncomeStatementParameters params = parameters(options);
    // Runs every query of the statement with the parsed parameters before any check reads them.
    data.run(params);

    // The main query reads the billing lines in one of two ways, by whether a
    // filter narrows the materials; the other way must give the same rows.
    karve::db::Query* main = data.relatorio();
    const QList<QVariantList> chosen = rowsOf(main);
    // Closes, swaps in the SQL form that narrowsMaterials did not choose, and reopens, leaving the
    // main query on that form for the checks below.
    main->close();
    main->setSqlText(karve::reports::IncomeStatementSql::relatorio(
        !IncomeStatementData::narrowsMaterials(params)));
    main->open();
    const QList<QVariantList> other = rowsOf(main);
    QCOMPARE(other.size(), chosen.size());
    // Compares cell by cell with sameValue, so small floating differences between the two SQL
    // forms pass.
    for (qsizetype r = 0; r < chosen.size(); ++r)
        for (qsizetype c = 0; c < chosen[r].size(); ++c)
            QVERIFY2(sameValue(chosen[r][c], other[r][c]),
                     qPrintable(QStringLiteral("row %1, %2: %3 against %4")
                                    .arg(r)
                                    .arg(main->field(static_cast<int>(c))->fieldName(),
                                         chosen[r][c].toString(), other[r][c].toString())));

    for (const QString& check : checks) {
        // Each check has exactly three parts: the query name, the row selector and the
        // expectation.
        const QStringList parts = check.split(QLatin1Char('|'));
        QCOMPARE(parts.size(), 3);
        karve::db::Query* q = queryNamed(data, parts[0]);
        QVERIFY2(q->active(), qPrintable(parts[0]));
        // "empty" needs no row selector; "absent" expects seek to find no row.
        if (parts[2] == QLatin1String("empty")) {
            QVERIFY2(q->isEmpty(), qPrintable(check));
            continue;
        }
        const bool found = seek(q, parts[1]);
        if (parts[2] == QLatin1String("absent")) {
            QVERIFY2(!found, qPrintable(check));
            continue;
        }
        QVERIFY2(found, qPrintable(check));
        for (const QString& item : parts[2].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString name = item.section(QLatin1Char('='), 0, 0);
            const QString expected = item.section(QLatin1Char('='), 1);
            karve::db::Field* f = q->fieldByName(name);
            const QString where = check + QStringLiteral(" / ") + name;
            // The literal "null" expects an SQL NULL, not the text.
            if (expected == QLatin1String("null")) {
                QVERIFY2(f->isNull(), qPrintable(where));
                continue;
            }
            bool numeric = false;
            const double number = expected.toDouble(&numeric);
            QVERIFY2(!f->isNull(), qPrintable(where));
            if (numeric) {
                // Adding 1 to both sides lets qFuzzyCompare accept expected zeros, which it would
                // reject against 0 itself.
                if (!qFuzzyCompare(1 + f->asFloat(), 1 + number))
                    QFAIL(qPrintable(where + QStringLiteral(": got ") +
                                     QString::number(f->asFloat(), 'g', 17)));
            } else {
                // Values that do not parse as numbers are compared as strings, as with the account
                // description.
                QVERIFY2(f->asString() == expected,
                         qPrintable(where + QStringLiteral(": got ") + f->asString()));
            }
        }
    }
}

// A payable split over cost lines while its value is 0 must not vanish quietly.
void TestIncomeStatementData::zeroValuedTitleWithCostLineFails() {
    karve::test::TestDatabase db;
    // The cost line and the payment refer to a title whose value is 0, so the run must throw
    // instead of returning no rows.
    setUpDatabase(db, {payable(500, 0, QStringLiteral("2024-01-10"), QStringLiteral("2024-01-02"),
                               QStringLiteral("null")),
                       costLine(500, QStringLiteral("300"), QStringLiteral("null"), 50),
                       payment(500, QStringLiteral("2024-01-20"), 100)});
    IncomeStatementData data;
    QVERIFY_THROWS_EXCEPTION(karve::EDatabaseError, data.run(parameters(QString())));
}

void TestIncomeStatementData::productCodeThatIsNotANumberFails_data() {
    QTest::addColumn<QString>("operation");
    QTest::newRow("billed line") << QStringLiteral("V");
    QTest::newRow("bonus line") << QStringLiteral("B");
}

// The server converts every line's product code; a code that is not a number
// fails the statement instead of being skipped.
void TestIncomeStatementData::productCodeThatIsNotANumberFails() {
    QFETCH(QString, operation);
    karve::test::TestDatabase db;
    QString line = sale(1, operation, QStringLiteral("N"), 1, QStringLiteral("2"),
                        QStringLiteral("2"), QStringLiteral("10"));
    // Only the product code is the quoted '7' in the sale statement, so this replaces nothing
    // else.
    line.replace(QStringLiteral("'7'"), QStringLiteral("'ABC'"));
    setUpDatabase(db, {line});
    IncomeStatementData data;
    QVERIFY_THROWS_EXCEPTION(karve::EDatabaseError, data.run(parameters(QString())));
}

void TestIncomeStatementData::valueListsAreRewritten() {
    karve::test::TestDatabase db;
    setUpDatabase(db, {});
    IncomeStatementParameters p = parameters(QString());
    p.warehouses = {10, 11};
    p.excludedAccounts = {3, 9};
    p.excludedGroups = {5};
    IncomeStatementData data;
    // Two runs with the same lists: the counts show the second run replaced the rows instead of
    // adding to them. Key 1 holds the two warehouses, key 2 the accounts 3 + 9 = 12, and key 4
    // nothing.
    data.run(p);
    data.run(p);
    QCOMPARE(
        db.scalar(QStringLiteral("select count(*) from karve.clausula_in where chave = 1")).toInt(),
        2);
    QCOMPARE(db.scalar(QStringLiteral("select sum(numero) from karve.clausula_in where chave = 2"))
                 .toDouble(),
             12.0);
    QCOMPARE(
        db.scalar(QStringLiteral("select count(*) from karve.clausula_in where chave = 4")).toInt(),
        0);
}

void TestIncomeStatementData::longValueListsAreWrittenWhole_data() {
    QTest::addColumn<int>("count");
    // Row names give 25 as one statement's worth, so 61 needs two full statements and part of a
    // third.
    QTest::newRow("one statement's worth") << 25;
    QTest::newRow("two and a part") << 61;
}

// A list longer than one statement's worth of values arrives whole, each value
// once, on both engines.
void TestIncomeStatementData::longValueListsAreWrittenWhole() {
    QFETCH(int, count);
    karve::test::TestDatabase db;
    setUpDatabase(db, {});
    IncomeStatementParameters p = parameters(QString());
    p.excludedGroups.clear();
    for (int i = 1; i <= count; ++i)
        p.excludedGroups << 1000 + i;
    IncomeStatementData data;
    // Writes the lists alone, without running the queries.
    data.writeValueLists(p);
    // Distinct count and sum together catch a dropped or repeated value. For 25 values, the sum is
    // 1000 × 25 + 25 × 26 / 2 = 25325.
    QCOMPARE(db.scalar(QStringLiteral("select count(distinct numero) from karve.clausula_in "
                                      "where chave = 3"))
                 .toInt(),
             count);
    QCOMPARE(db.scalar(QStringLiteral("select sum(numero) from karve.clausula_in where chave = 3"))
                 .toDouble(),
             1000.0 * count + count * (count + 1) / 2.0);
}

void TestIncomeStatementData::emptyWarehouseListStopsBeforeQueries() {
    karve::test::TestDatabase db;
    setUpDatabase(db, {});
    IncomeStatementParameters p = parameters(QString());
    p.warehouses.clear();
    IncomeStatementData data;
    // With no warehouse the run throws, and the main query is left unopened.
    QVERIFY_THROWS_EXCEPTION(karve::Exception, data.run(p));
    QVERIFY(!data.relatorio()->active());
}

void TestIncomeStatementData::expenseRegionFollowsExpenseRows() {
    karve::test::TestDatabase db;
    setUpDatabase(db, {payable(500, 100, QStringLiteral("2024-01-10"), QStringLiteral("2024-01-02"),
                               QStringLiteral("null")),
                       payment(500, QStringLiteral("2024-01-20"), 100)});
    IncomeStatementData data;
    // The same object runs twice, so visibility is recomputed on each run. A base date of 5 Jan
    // falls before the payment of 20 Jan and leaves no expense rows.
    data.run(parameters(QString()));
    QVERIFY(data.expenseRegionVisible());
    data.run(parameters(QStringLiteral("base=2024-01-05")));
    QVERIFY(!data.expenseRegionVisible());
}

QTEST_GUILESS_MAIN(TestIncomeStatementData)
#include "tst_incomestatementdata.moc"

/*
 * Holds the fixed reference rows that income statement tests insert before their own data, and
 * loads them through a TestDatabase. baseRows builds the list once as a function-local static and
 * returns it by reference. loadBase runs the statements in list order. Later rows use the codes of
 * earlier ones: materials 1000 and 2000 name groups 100 and 200 of family 1, and the stock rows
 * name warehouse 10 and those materials.
 */
#include "StatementFixture.h"

#include "TestDatabase.h"

namespace karve::test {

const QStringList& StatementFixture::baseRows() {
    // Company 1 itself is not inserted here. The warehouse row and the financial parameters only
    // carry its code, 1.
    static const QStringList rows = {
        QStringLiteral(
            "insert into karve_mat.familia (codigo_familia, nome) values (1, 'Familia')"),
        QStringLiteral("insert into karve_mat.grupo (codigo_familia, codigo_grupo, nome) values "
                       "(1, 100, 'Grupo A')"),
        QStringLiteral("insert into karve_mat.grupo (codigo_familia, codigo_grupo, nome) values "
                       "(1, 200, 'Grupo B')"),
        QStringLiteral("insert into karve_mat.material (codigo_material, descricao, "
                       "codigo_familia, codigo_grupo, tipo_material, aplicacao_direta) values "
                       "(1000, 'Mat A', 1, 100, 'P', 0)"),
        QStringLiteral("insert into karve_mat.material (codigo_material, descricao, "
                       "codigo_familia, codigo_grupo, tipo_material, aplicacao_direta) values "
                       "(2000, 'Mat B', 1, 200, 'P', 0)"),
        QStringLiteral("insert into karve_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, "
                       "nome) values (10, 1, 'A')"),
        QStringLiteral("insert into karve_mat.estoque (codigo_almoxarifado, codigo_material) "
                       "values (10, 1000)"),
        QStringLiteral("insert into karve_mat.estoque (codigo_almoxarifado, codigo_material) "
                       "values (10, 2000)"),
        QStringLiteral(
            "insert into karve_mat.fornecedor (codigo_fornecedor, razao_social) values (1, 'F')"),
        QStringLiteral("insert into karve_mat.categoria_nota_entrada "
                       "(sequencial_categoria_entrada, descricao) values (4, 'C')"),
        QStringLiteral("insert into karve_ven.categoria_pedido (sequencial_categoria_pedido, "
                       "descricao, operacao_categoria, nota_complemento) values (1, 'V', 'V', 0)"),
        QStringLiteral(
            "insert into karve_fin.especie_titulo (codigo_especie, descricao) values (1, 'DP')"),
        QStringLiteral("insert into karve_fin.tipo_baixa (codigo_tipo_baixa, descricao, tipo) "
                       "values (1, 'N', 'N')"),
        QStringLiteral(
            "insert into karve_fin.parametros (codigo_empresa, instrucao_integral_deposito, "
            "codigo_instrucao_integral) values (1, 98, 99)"),
    };
    return rows;
}

// exec throws on failure, so a rejected row stops the loading at that point and leaves the earlier
// rows in place.
void StatementFixture::loadBase(const TestDatabase& db) {
    for (const QString& sql : baseRows())
        db.exec(sql);
}

} // namespace karve::test

/*
 * Inserts company 1, its warehouse 10 and material 900 in the family and group a Group describes.
 * It then adds one stock movement per entry of stockValues. Names pass through SqlQuote::literal,
 * while codes go in as integers.
 */
#include "StockFixture.h"

#include "FixtureSql.h"
#include "SqlQuote.h"
#include "TestDatabase.h"

namespace karve::test {

void StockFixture::create(const TestDatabase& db, const Group& g) {
    db.exec(QStringLiteral("insert into karve_fis.empresa (codigo_empresa, razao_social) "
                           "values (1, 'Matriz Ltda')"));
    db.exec(QStringLiteral("insert into karve_mat.almoxarifado (codigo_almoxarifado, "
                           "codigo_empresa, nome) values (10, 1, 'A')"));
    db.exec(QStringLiteral("insert into karve_mat.familia (codigo_familia, nome) values (%1, %2)")
                .arg(g.family)
                .arg(SqlQuote::literal(g.familyName)));
    db.exec(QStringLiteral("insert into karve_mat.grupo (codigo_familia, codigo_grupo, nome) "
                           "values (%1, %2, %3)")
                .arg(g.family)
                .arg(g.code)
                .arg(SqlQuote::literal(g.name)));
    db.exec(QStringLiteral("insert into karve_mat.material (codigo_material, descricao, "
                           "codigo_familia, codigo_grupo, tipo_material, aplicacao_direta) "
                           "values (900, 'Material', %1, %2, 'P', 0)")
                .arg(g.family)
                .arg(g.code));
    db.exec(QStringLiteral("insert into karve_mat.estoque (codigo_almoxarifado, codigo_material) "
                           "values (10, 900)"));
    // Every movement is dated 2023-12-10, written in braces for FixtureSql::withDates, with
    // quantity and weight 1. Values are printed with 17 significant digits so that a double such
    // as 0.1 reaches the database unchanged. The default Group gives one movement of 500.
    for (double value : g.stockValues)
        db.exec(FixtureSql::withDates(
            QStringLiteral("insert into karve_mat.movimento_estoque (codigo_empresa, "
                           "codigo_almoxarifado, codigo_material, data, quantidade, peso, valor) "
                           "values (1, 10, 900, {2023-12-10}, 1, 1, %1)")
                .arg(QString::number(value, 'g', 17))));
}

} // namespace karve::test

#include "Connection.h"
#include "Database.h"
#include "DateTimeValue.h"
#include "Exception.h"
#include "Field.h"
#include "OracleDialectAdapter.h"
#include "PostgresExactSum.h"
#include "Query.h"
#include "ReadSnapshot.h"
#include "ServerConnection.h"
#include "ServerTestDatabase.h"
#include "Session.h"
#include "SqlScript.h"
#include "TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <unistd.h>

using karve::db::OracleDialectAdapter;

namespace {

// Base day number that the fixture rows and the routine cases are placed around; a row at D plus a
// fraction lies inside that day, and a row at D plus one or more lies in a later day.
const double D = 46091; // 11/03/2026

// Rows the routine cases read, in the host's dialect so both engines take them.
const char* const kRows[] = {
    "insert into karve_mat.movimento_estoque (sequencial_movimento, codigo_empresa, "
    "codigo_almoxarifado, codigo_material, data, quantidade, peso, valor) values "
    "(1, 1, 1, 10, 46091 + 23.0/24, 5, 50, 500)",
    "insert into karve_mat.movimento_estoque (sequencial_movimento, codigo_empresa, "
    "codigo_almoxarifado, codigo_material, data, quantidade, peso, valor) values "
    "(2, 1, 1, 10, 46092 + 8.0/24, -2, -20, 0)",
    "insert into karve_mat.movimento_estoque (sequencial_movimento, codigo_empresa, "
    "codigo_almoxarifado, codigo_material, data, quantidade, peso, valor) values "
    "(3, 1, 2, 10, 46091, 7, 70, 1400)",
    "insert into karve_mat.conversao_unidade (codigo_material, unidade, fator) values (10, 'CX', "
    "12.5)",
    "insert into karve.usuario_empresa (usuario, codigo_empresa) values ('KARVE', 1)",
    "insert into karve_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, "
    "classificacao, descricao) values (1, 1, 1, '1', 'Ativo')",
    "insert into karve_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, "
    "classificacao, descricao) values (2, 1, 2, '1.1', 'Circulante')",
    "insert into karve_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, "
    "classificacao, descricao) values (3, 1, 3, '1.10', 'Outros')",
    "insert into karve_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, "
    "classificacao, descricao) values (4, 1, 4, '1.10.01', 'Outros 1')",
    "insert into karve.mensagem_erro (codigo, mensagem) values ('ORA-01476', 'Divisão por zero.')",
};

// One engine connection adopted by its own component.
struct Engine {
    // Set only for the embedded engine; when it is set, alias() takes the name from this test
    // database and server stays null.
    std::unique_ptr<karve::test::TestDatabase> standIn;
    // Raw connection handle adopted from the session; zero means this Engine owns no server
    // connection to close.
    quintptr serverHandle = 0;
    // Module-level database object that the server connection was adopted into; queries find it by
    // its name.
    std::unique_ptr<karve::db::Database> server;

    // A Query addresses an engine only by this name, so every helper below takes the alias and
    // never the Engine.
    QString alias() const {
        return standIn ? standIn->database()->databaseName() : server->databaseName();
    }
    // The Database that adopted the handle is destroyed first, so nothing still refers to the
    // handle when the default session closes it.
    ~Engine() {
        server.reset();
        if (serverHandle)
            karve::db::Session::defaultSession().closeConnection(serverHandle);
    }
};

// The handle is stored before it is adopted, so the destructor closes it even when adoptHandle
// throws.
void adopt(Engine& e, quintptr handle, const QString& alias) {
    e.serverHandle = handle;
    // The Database is named before it adopts the handle, so queries that set this alias as their
    // database name reach the adopted connection.
    e.server = std::make_unique<karve::db::Database>();
    e.server->setDatabaseName(alias);
    e.server->adoptHandle(handle);
}

// Runs a statement that returns no rows; each map key names a bind parameter, for example
// {"DADOS", "2,5"} fills :DADOS. Errors propagate as karve::Exception to the caller.
void exec(const QString& alias, const QString& sql, const QVariantMap& params = {}) {
    karve::db::Query q;
    q.setDatabaseName(alias);
    q.setSqlText(sql);
    // Parameters are bound by name, so a key that is missing from the SQL text fails in
    // paramByName and not at execution.
    for (auto it = params.begin(); it != params.end(); ++it)
        q.paramByName(it.key()).setValue(it.value());
    q.execSql();
}

// The first column of the first row, or the error's text prefixed with "error: ".
QString answer(const QString& alias, const QString& sql, const QVariantMap& params) {
    // Any karve::Exception thrown while preparing or opening becomes an "error: " answer, so an
    // expected failure compares as plain text.
    try {
        karve::db::Query q;
        q.setDatabaseName(alias);
        q.setSqlText(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.paramByName(it.key()).setValue(it.value());
        // open() fetches the result set; only its first row and first column are looked at.
        q.open();
        // An empty result and a null first field both give "null", so "no row" and "null value"
        // cases expect the same text.
        if (q.isEmpty() || q.field(0)->isNull())
            return QStringLiteral("null");
        const QVariant v = q.field(0)->value();
        // Text comes back unchanged, so accented results such as an upper-cased description
        // compare exactly.
        if (v.typeId() == QMetaType::QString)
            return v.toString();
        // Any other value is printed as a double to 12 significant digits; for example 1900/120
        // prints as 15.8333333333, which is the same text the expected column builds with
        // QString::number(..., 'g', 12).
        return QString::number(v.toDouble(), 'g', 12);
    } catch (const karve::Exception& e) {
        return QStringLiteral("error: ") + e.message();
    }
}

// A statement that returns nothing answers "ok" or its error.
QString outcome(const QString& alias, const QString& sql, const QVariantMap& params) {
    // Only statements whose text begins exactly with "SET ROLE" (case-sensitive) take the
    // no-result path; everything else is read as a query.
    if (!sql.startsWith(QLatin1String("SET ROLE")))
        return answer(alias, sql, params);
    try {
        // Success is reported as "ok", and a refused role or password gives the engine's error
        // text after "error: ".
        exec(alias, sql, params);
        return QStringLiteral("ok");
    } catch (const karve::Exception& e) {
        return QStringLiteral("error: ") + e.message();
    }
}

// The host's date-time value of a day and time, as the answers print it.
QString dateValue(int y, int m, int d, int h = 0, int mi = 0, int sec = 0) {
    // Converts the calendar day and time to the host's day-number value and prints it as answer()
    // prints numbers, so date results compare as text on both engines.
    return QString::number(
        karve::DateTimeValue::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, mi, sec))), 'g', 12);
}

QString number(double v) {
    // Same 12-digit 'g' format as answer(), so computed fractions such as 14/31 of a month match
    // the answer's text.
    return QString::number(v, 'g', 12);
}

// A file of tests/pgserver/data.
QString dataFile(const char* name) {
    // The directory comes from the KARVE_PG_TEST_DATA build definition; a missing or unreadable
    // file stops the whole run through qFatal instead of failing one case.
    QFile f(QStringLiteral(KARVE_PG_TEST_DATA "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", name);
    return QString::fromUtf8(f.readAll());
}

// What karve-db sql prints for a script, or the error's text after what it printed.
QString scriptOutput(const QString& alias, const QString& script) {
    // The script's own output is collected in this string through the stream; whatever was printed
    // before an error is kept.
    QString text;
    QTextStream out(&text);
    try {
        // SqlScript::run writes each result to the stream as it goes.
        karve::host::SqlScript::run(script, alias, out);
    } catch (const karve::Exception& e) {
        // The stream is flushed before the error text is appended to the string itself, so the
        // error line comes after what the script had already printed.
        out.flush();
        text += QStringLiteral("error: ") + e.message() + QLatin1Char('\n');
    }
    return text;
}

} // namespace

class TestPgServer : public QObject {
    Q_OBJECT

    Engine m_standIn;
    // Empty until initTestCase finds a server URI; its alias must not be used while m_haveServer
    // is false.
    Engine m_server;
    // Set only after the server was opened and loaded with every fixture row, so a failed load
    // leaves the server side unchecked instead of half-filled.
    bool m_haveServer = false;

private Q_SLOTS:
    void initTestCase() {
        m_standIn.standIn = std::make_unique<karve::test::TestDatabase>();
        // Each kRows statement is in the host's dialect, and a failing insert throws out of
        // initTestCase and stops the test case.
        for (const char* sql : kRows)
            exec(m_standIn.alias(), QString::fromUtf8(sql));
        // Without a URI, m_haveServer stays false and every server check below is skipped.
        if (karve::test::ServerTestDatabase::uri().isEmpty())
            return;
        // The adopted connection is named "Server"; all later server queries reach it through that
        // alias.
        adopt(m_server, karve::test::ServerTestDatabase::openFresh(QStringLiteral("KARVE")),
              QStringLiteral("Server"));
        // The same rows go to the server so that both engines answer from identical data.
        for (const char* sql : kRows)
            exec(m_server.alias(), QString::fromUtf8(sql));
        m_haveServer = true;
    }

    // Each row pairs host-dialect SQL with the text the adapter must produce for the server, where
    // the session's value list lives in pg_temp.
    void valueListsAreTheSessionsOwn_data() {
        QTest::addColumn<QString>("oracle");
        QTest::addColumn<QString>("postgres");
        // The host accepts DELETE without FROM; the server's text must gain FROM and the
        // session-local table.
        QTest::newRow("delete without from")
            << "DELETE KARVE.CLAUSULA_IN WHERE CHAVE = :Chave"
            << "DELETE FROM pg_temp.CLAUSULA_IN WHERE CHAVE = :Chave";
        // Inserts go to a different session object than reads, the converting view named in the
        // row.
        QTest::newRow("insert goes through the converting view")
            << "INSERT INTO KARVE.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )"
            << "INSERT INTO pg_temp.clausula_in_entrada ( CHAVE , NUMERO ) VALUES ( :CHAVE , "
               ":DADOS )";
        // The table alias c must survive the rewrite unchanged.
        QTest::newRow("read with alias")
            << "SELECT c.numero FROM karve.clausula_in c WHERE c.chave = 3"
            << "SELECT c.numero FROM pg_temp.clausula_in c WHERE c.chave = 3";
        // Only the value-list table is moved to pg_temp; other karve tables keep their schema.
        QTest::newRow("other karve tables stay") << "select name from karve.karve_session"
                                                 << "select name from karve.karve_session";
    }
    // Each row checks the adapter twice: once with the Postgres target, and once with the default
    // target.
    void valueListsAreTheSessionsOwn() {
        // The adapter may split a statement into several; each row expects exactly one.
        QFETCH(QString, oracle);
        QFETCH(QString, postgres);
        QCOMPARE(OracleDialectAdapter::adapt(oracle, OracleDialectAdapter::Target::Postgres),
                 QStringList{postgres});
        // The SQLite target has no such session table.
        QVERIFY(!OracleDialectAdapter::adapt(oracle).first().contains(QLatin1String("pg_temp")));
    }

    // The host's routines and the Oracle built-ins answer the same on both engines.
    void routines_data() {
        // Each row has the host-dialect SQL, its bind parameters, and the text answer/outcome must
        // give on both engines.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("expected");
        // Reads the quantity column of the balance routine's table result for company 1, warehouse
        // 1, material 10 at day :d.
        const QString saldo =
            QStringLiteral("select (select s.quantidade from table(karve_mat.pkg_saldo_estoque."
                           "ppl_saldo_estoque_atual(1, 1, 10, :d)) s) from dual");
        // At D, row 1 (at D plus 23/24, quantity 5) counts for the day, while row 2 (D plus 1 plus
        // 8/24) does not yet, so the answer is 5.
        QTest::newRow("quantity: 23:00 counts for its day")
            << saldo << QVariantMap{{"d", D}} << "5";
        // At D plus 1.5 both rows of warehouse 1 count: 5 plus -2 gives 3.
        QTest::newRow("quantity: next day sees the exit")
            << saldo << QVariantMap{{"d", D + 1.5}} << "3";
        // A day before any movement yields no row, which answer() prints as null.
        QTest::newRow("quantity: no movement yet, no row")
            << saldo << QVariantMap{{"d", D - 1}} << "null";
        // Weight balance of material 10 in warehouse 1 at D: row 1's weight 50.
        QTest::newRow("saldo_anterior") << "select karve_mat.saldo_anterior(10, 1, :d) from dual"
                                        << QVariantMap{{"d", D}} << "50";
        // Before the first movement the routine returns null, not zero.
        QTest::newRow("estoque_atual_almoxarifado before any")
            << "select karve_mat.estoque_atual_almoxarifado(10, 1, :d) from dual"
            << QVariantMap{{"d", D - 1}} << "null";
        // The company's movements by D over both warehouses: values 500 plus 1400 over weights 50
        // plus 70, that is 1900/120.
        QTest::newRow("custo_medio over the company's warehouses")
            << "select karve_mat.custo_medio(10, :d, 1) from dual" << QVariantMap{{"d", D}}
            << QString::number(1900.0 / 120.0, 'g', 12);
        // Per row of a table the server joins every key's balance of the day
        // instead of calling the routine: the same answers.
        const QString firstMovement =
            QStringLiteral(" from karve_mat.movimento_estoque m where m.sequencial_movimento = 1");
        // The same call with arguments taken from movement row 1's columns, which the server
        // answers through a join instead of one call per row.
        const QString quantityPerRow =
            QStringLiteral("select (select s.quantidade from table(karve_mat.pkg_saldo_estoque."
                           "ppl_saldo_estoque_atual(m.codigo_empresa, m.codigo_almoxarifado, "
                           "m.codigo_material, :d)) s)") +
            firstMovement;
        // Row 1's key is company 1, warehouse 1, material 10, so the answer is the same 3 as the
        // single call.
        QTest::newRow("quantity per row") << quantityPerRow << QVariantMap{{"d", D + 1.5}} << "3";
        // The per-row form must still give null, not zero, when the key has no movement yet.
        QTest::newRow("quantity per row, no movement yet")
            << quantityPerRow << QVariantMap{{"d", D - 1}} << "null";
        // Here trunc(:d) wraps the day argument; at D the answer matches the single call's 50.
        QTest::newRow("saldo_anterior per row")
            << QString(QStringLiteral("select karve_mat.saldo_anterior(m.codigo_material, "
                                      "m.codigo_almoxarifado, trunc(:d))") +
                       firstMovement)
            << QVariantMap{{"d", D}} << "50";
        // nvl turns the null for an empty key into -1, so the row proves that the join left null
        // and not zero.
        QTest::newRow("estoque_atual_almoxarifado per row, before any")
            << QString(QStringLiteral("select nvl(karve_mat.estoque_atual_almoxarifado("
                                      "m.codigo_material, m.codigo_almoxarifado, :d), -1)") +
                       firstMovement)
            << QVariantMap{{"d", D - 1}} << "-1";
        // Per-row average cost must equal the single call's 1900/120.
        QTest::newRow("custo_medio per row")
            << QString(QStringLiteral("select karve_mat.custo_medio(m.codigo_material, :d, "
                                      "m.codigo_empresa)") +
                       firstMovement)
            << QVariantMap{{"d", D}} << QString::number(1900.0 / 120.0, 'g', 12);
        // Two balances of one row on different days: 5 at D times 10, plus 3 at D plus 1.5, gives
        // 53; the day offset inside the second argument must be kept per call.
        QTest::newRow("quantity per row on two days")
            << QString(QStringLiteral("select (select s.quantidade from table(karve_mat."
                                      "pkg_saldo_estoque.ppl_saldo_estoque_atual(m.codigo_empresa, "
                                      "m.codigo_almoxarifado, m.codigo_material, :d)) s) * 10 + "
                                      "(select s.quantidade from table(karve_mat.pkg_saldo_estoque."
                                      "ppl_saldo_estoque_atual(m.codigo_empresa, "
                                      "m.codigo_almoxarifado, m.codigo_material, :d + 1.5)) s)") +
                       firstMovement)
            << QVariantMap{{"d", D}} << "53";
        // saldo_anterior at D minus 1 is null, so nvl gives -1000; the current weight at D plus
        // 1.5 is 50 minus 20, that is 30, so the answer is -970.
        QTest::newRow("weight per row on two days, none by the first")
            << QString(QStringLiteral("select nvl(karve_mat.saldo_anterior(m.codigo_material, "
                                      "m.codigo_almoxarifado, :d - 1), -1000) + "
                                      "karve_mat.estoque_atual_almoxarifado(m.codigo_material, "
                                      "m.codigo_almoxarifado, :d + 1.5)") +
                       firstMovement)
            << QVariantMap{{"d", D}} << "-970";
        // The cost at D minus 1 is null and nvl makes it 0, so only D's 1900/120 remains.
        QTest::newRow("cost per row on two days")
            << QString(QStringLiteral("select nvl(karve_mat.custo_medio(m.codigo_material, :d - 1, "
                                      "m.codigo_empresa), 0) + karve_mat.custo_medio("
                                      "m.codigo_material, :d, m.codigo_empresa)") +
                       firstMovement)
            << QVariantMap{{"d", D}} << QString::number(1900.0 / 120.0, 'g', 12);
        // Material 10 has a factor of 12.5 for unit 'CX': 4 times 12.5 gives 50.
        QTest::newRow("quantidade_convertida with factor")
            << "select karve_mat.pkg_conta_corrente_estoque.quantidade_convertida(10, 4, 'CX') "
               "from dual"
            << QVariantMap{} << "50";
        // With no factor for the unit, the quantity is returned as it is.
        QTest::newRow("quantidade_convertida without factor")
            << "select karve_mat.pkg_conta_corrente_estoque.quantidade_convertida(10, 4, 'KG') "
               "from dual"
            << QVariantMap{} << "4";
        // Summed over a block's rows, the server joins the factors instead.
        QTest::newRow("quantidade_convertida summed, with factor")
            << "select sum(karve_mat.pkg_conta_corrente_estoque.quantidade_convertida("
               "c.codigo_material, 4, c.unidade)) from karve_mat.conversao_unidade c group by "
               "c.codigo_material"
            << QVariantMap{} << "50";
        // tipo_movimento is not set in the fixture rows, so no factor applies: 5 plus -2 plus 7
        // gives 10.
        QTest::newRow("quantidade_convertida summed, without factor")
            << "select sum(karve_mat.pkg_conta_corrente_estoque.quantidade_convertida("
               "m.codigo_material, m.quantidade, m.tipo_movimento)) from "
               "karve_mat.movimento_estoque m where m.codigo_material = 10"
            << QVariantMap{} << "10";
        // Company 1 is granted to user KARVE by the fixture's usuario_empresa row, and company 2
        // is not.
        QTest::newRow("permissao_empresa granted")
            << "select karve.permissao_empresa(1) from dual" << QVariantMap{} << "1";
        QTest::newRow("permissao_empresa refused")
            << "select karve.permissao_empresa(2) from dual" << QVariantMap{} << "0";
        // Children are matched by classification; '1.10' must not count as a child of '1.1' just
        // because its text starts with '1.1'.
        QTest::newRow("possui_filhos: 1.10 is no child of 1.1")
            << "select karve_fis.pkg_conta_contabil.possui_filhos(2) from dual" << QVariantMap{}
            << "0";
        // '1.10.01' lies under '1.10' (account 3), so the routine answers 1.
        QTest::newRow("possui_filhos: 1.10.01 is a child of 1.10")
            << "select karve_fis.pkg_conta_contabil.possui_filhos(3) from dual" << QVariantMap{}
            << "1";
        // The code before the colon is looked up in karve.mensagem_erro, where the fixture stores
        // the Portuguese text for ORA-01476.
        QTest::newRow("mensagem_erro translates a known code")
            << "select karve.pkg_erro.mensagem_erro('ORA-01476: divisor is equal to zero') from "
               "dual"
            << QVariantMap{} << "Divisão por zero.";
        // A code missing from the table leaves the whole text unchanged.
        QTest::newRow("mensagem_erro keeps an unknown text")
            << "select karve.pkg_erro.mensagem_erro('KARVE-00009: outro') from dual"
            << QVariantMap{} << "KARVE-00009: outro";
        // karve_mat.familia has no rows in the fixture, so the divisor is 0, and both engines must
        // raise the host's error text.
        QTest::newRow("division by zero fails as on the host")
            << "select 1 / (select count(*) from karve_mat.familia) from dual" << QVariantMap{}
            << "error: ORA-01476: divisor is equal to zero";
        // decode must evaluate only the chosen branch; evaluating 1/0 as well would fail the
        // statement.
        QTest::newRow("decode picks the chosen result only")
            << "select decode(0, 0, 0, 1 / 0) from dual" << QVariantMap{} << "0";
        // Account 1's description is not numeric text, so the conversion fails with ORA-01722.
        QTest::newRow("to_number of a non-number")
            << "select to_number(descricao) from karve_fis.conta_contabil where "
               "codigo_conta_contabil = 1"
            << QVariantMap{} << "error: ORA-01722: invalid number";
        // "to_number(...) IS NOT NULL" is only a check on the server: the same
        // answers, the same failure.
        QTest::newRow("number check of plain digits and a decimal")
            << "select count(*) from karve_fis.conta_contabil c where c.codigo_conta_contabil "
               "<= 2 and to_number(c.classificacao) is not null"
            << QVariantMap{} << "2";
        // The three material-10 movements have no tipo_movimento, and the NOT of a null check must
        // be true for all of them; an unknown result would count 0.
        QTest::newRow("number check of a null is false, not unknown")
            << "select count(*) from karve_mat.movimento_estoque m where m.codigo_material = 10 "
               "and not (to_number(m.tipo_movimento) is not null)"
            << QVariantMap{} << "3";
        // Classification '1.10.01' is not a number, so the check must fail the whole statement as
        // the plain conversion does, and not just filter the row out.
        QTest::newRow("number check of a non-number")
            << "select count(*) from karve_fis.conta_contabil c where "
               "to_number(c.classificacao) is not null"
            << QVariantMap{} << "error: ORA-01722: invalid number";
        // round(2.5) is 3, round(-2.5, 0) is -3, and round(0.125, 2) is 0.13, which sum to 0.13.
        QTest::newRow("round half away from zero")
            << "select round(2.5) + round(-2.5, 0) + round(0.125, 2) from dual" << QVariantMap{}
            << "0.13";
        // round(1.005, 2) is 1.01, times 1000 gives 1010; round(-2.675, 2) is -2.68; the sum is
        // 1007.32. Rounding the stored double instead of the written decimal would give 1.00 and
        // -2.67.
        QTest::newRow("round of a written half stored just below it")
            << "select round(1.005, 2) * 1000 + round(-2.675, 2) from dual" << QVariantMap{}
            << "1007.32";
        // 1234.568 plus -0.445 plus 98765 gives 99999.123.
        QTest::newRow("round away from a half")
            << "select round(1234.56789, 3) + round(-0.4449, 3) + round(98765.4321, 0) from dual"
            << QVariantMap{} << "99999.123";
        // The empty literal is null on the host, so nvl takes its second argument.
        QTest::newRow("empty text is null")
            << "select nvl('', 'x') from dual" << QVariantMap{} << "x";
        // Account 1's description starts with a capital letter, so a lowercase pattern matches
        // nothing.
        QTest::newRow("LIKE compares with case")
            << "select count(*) from karve_fis.conta_contabil where descricao like 'ativo'"
            << QVariantMap{} << "0";
        QTest::newRow("upper of accented text")
            << "select upper(descricao) from karve_fis.conta_contabil where "
               "codigo_conta_contabil = 3"
            << QVariantMap{} << "OUTROS";
        // Both role rows run through outcome's exec path, since SET ROLE returns no rows.
        QTest::newRow("unknown role") << "SET ROLE NINGUEM IDENTIFIED BY x" << QVariantMap{}
                                      << "error: ORA-01919: role 'NINGUEM' does not exist";
        QTest::newRow("wrong role password")
            << "SET ROLE KARVE_USER IDENTIFIED BY errada" << QVariantMap{}
            << "error: ORA-01979: missing or invalid password for role 'KARVE_USER'";
    }
    void routines() {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(QString, expected);
        QCOMPARE(outcome(m_standIn.alias(), sql, params), expected);
        if (!m_haveServer)
            QSKIP("KARVE_TEST_PG_URI is not set: the server side is not checked");
        QCOMPARE(outcome(m_server.alias(), sql, params), expected);
    }

    // The joined answer has the type of the routine's own.
    void stockRoutinesPerRowKeepTheirType_data() {
        QTest::addColumn<QString>("perCall");
        QTest::addColumn<QString>("perRow");
        const QString from =
            QStringLiteral(" from karve_mat.movimento_estoque m where m.sequencial_movimento = 1");
        QTest::newRow("quantity")
            << "select (select s.quantidade from table(karve_mat.pkg_saldo_estoque."
               "ppl_saldo_estoque_atual(1, 1, 10, :d)) s) from dual"
            << QString(QStringLiteral("select (select s.quantidade from table(karve_mat."
                                      "pkg_saldo_estoque.ppl_saldo_estoque_atual("
                                      "m.codigo_empresa, m.codigo_almoxarifado, "
                                      "m.codigo_material, :d)) s)") +
                       from);
        QTest::newRow("weight") << "select karve_mat.saldo_anterior(10, 1, :d) from dual"
                                << QString(QStringLiteral("select karve_mat.saldo_anterior("
                                                          "m.codigo_material, "
                                                          "m.codigo_almoxarifado, :d)") +
                                           from);
        QTest::newRow("cost") << "select karve_mat.custo_medio(10, :d, 1) from dual"
                              << QString(QStringLiteral("select karve_mat.custo_medio("
                                                        "m.codigo_material, :d, "
                                                        "m.codigo_empresa)") +
                                         from);
    }
    // The per-row text must really be rewritten into a join on the server, or this test would only
    // compare a call with itself.
    void stockRoutinesPerRowKeepTheirType() {
        QFETCH(QString, perCall);
        QFETCH(QString, perRow);
        if (!m_haveServer)
            QSKIP("KARVE_TEST_PG_URI is not set: the server side is not checked");
        QVERIFY(OracleDialectAdapter::adapt(perRow, OracleDialectAdapter::Target::Postgres)
                    .value(0)
                    .contains(QLatin1String(" JOIN ")));
        // The value-initialized array holds each form's result type.
        karve::db::FieldType types[2] = {};
        const QString texts[2] = {perCall, perRow};
        for (int i = 0; i < 2; ++i) {
            karve::db::Query q;
            q.setDatabaseName(m_server.alias());
            q.setSqlText(texts[i]);
            // Every text binds :d to D, so both forms read the same day.
            q.paramByName(QStringLiteral("d")).setValue(D);
            q.open();
            types[i] = q.field(0)->dataType();
        }
        // The joined column's declared type must match the routine's, for example a float stays a
        // float.
        QCOMPARE(types[1], types[0]);
    }

    // Texts written to the value lists convert with the session's formats.
    void valueListConversions_data() {
        // nls says whether SET_NLS_PARAMETERS runs before the insert; the expected text is what
        // the column then holds or the error raised.
        QTest::addColumn<bool>("nls");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A comma decimal converts without the session formats.
        QTest::newRow("comma decimal") << false << "NUMERO"
                                       << "2,5"
                                       << "2.5";
        QTest::newRow("dot decimal") << false << "NUMERO"
                                     << "2.5"
                                     << "2.5";
        // Dot grouping together with a comma decimal is rejected until the session formats are
        // set.
        QTest::newRow("grouping before the formats") << false << "NUMERO"
                                                     << "1.234,5"
                                                     << "error: ORA-01722: invalid number";
        // After SET_NLS_PARAMETERS the same text reads as 1234.5.
        QTest::newRow("grouping with the formats") << true << "NUMERO"
                                                   << "1.234,5"
                                                   << "1234.5";
        QTest::newRow("not a number") << false << "NUMERO"
                                      << "12a"
                                      << "error: ORA-01722: invalid number";
        // The text goes into the date column and reads back as a day number; the .5 is the noon
        // time.
        QTest::newRow("date with time") << false << "DATA"
                                        << "31/12/2025 12:00" << QString::number(46022.5, 'g', 12);
        // A day past the month's end must fail with the host's own error, not roll over into the
        // next month.
        QTest::newRow("impossible day")
            << false << "DATA"
            << "31/02/2025"
            << "error: ORA-01847: day of month must be between 1 and last day of month";
    }
    void valueListConversions() {
        QFETCH(bool, nls);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QList<Engine*> engines{&m_standIn};
        if (m_haveServer)
            engines.append(&m_server);
        for (Engine* e : engines) {
            // Key 9 is cleared first, so a row left by an earlier case cannot be read back.
            exec(e->alias(), QStringLiteral("DELETE KARVE.CLAUSULA_IN WHERE CHAVE = 9"));
            if (nls)
                exec(e->alias(), QStringLiteral("BEGIN KARVE.SET_NLS_PARAMETERS; END;"));
            QString got;
            // The insert or the read may fail; either failure becomes the "error: " answer for
            // comparison.
            try {
                exec(e->alias(),
                     QStringLiteral("INSERT INTO KARVE.CLAUSULA_IN ( CHAVE , %1 ) VALUES ( 9 , "
                                    ":DADOS )")
                         .arg(column),
                     {{QStringLiteral("DADOS"), text}});
                // The column is read back by the same key, so the answer shows the converted value
                // as stored.
                got = answer(
                    e->alias(),
                    QStringLiteral("SELECT %1 FROM KARVE.CLAUSULA_IN WHERE CHAVE = 9").arg(column),
                    {});
            } catch (const karve::Exception& ex) {
                got = QStringLiteral("error: ") + ex.message();
            }
            QCOMPARE(got, expected);
        }
        if (!m_haveServer)
            QSKIP("KARVE_TEST_PG_URI is not set: the server side is not checked");
    }

    // Membership of a value list answers as the host's server does, with
    // nulls in the list or the value and with an empty list.
    void valueListMembership_data() {
        // Each row gives the list's contents, the tested value, and the three-valued results of IN
        // and NOT IN: true, false or unknown.
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("notIn");
        QTest::newRow("found") << QStringList{"1", "2"} << "2"
                               << "true"
                               << "false";
        QTest::newRow("not found") << QStringList{"1", "2"} << "3"
                                   << "false"
                                   << "true";
        QTest::newRow("empty list") << QStringList{} << "3"
                                    << "false"
                                    << "true";
        // With an empty list, even a null value gives IN false and NOT IN true.
        QTest::newRow("null value, empty list") << QStringList{} << "null"
                                                << "false"
                                                << "true";
        // A null value compared against a non-empty list is unknown both ways.
        QTest::newRow("null value") << QStringList{"1"} << "null"
                                    << "unknown"
                                    << "unknown";
        // A null in the list makes a miss unknown, because NOT IN cannot rule out the null.
        QTest::newRow("null in the list, not found") << QStringList{"1", ""} << "3"
                                                     << "unknown"
                                                     << "unknown";
        // A hit is still true despite the null in the list, and so NOT IN is false.
        QTest::newRow("null in the list, found") << QStringList{"1", ""} << "1"
                                                 << "true"
                                                 << "false";
    }
    // The list is stored under key 8 and read back through a subquery.
    void valueListMembership() {
        QFETCH(QStringList, list);
        QFETCH(QString, value);
        QFETCH(QString, in);
        QFETCH(QString, notIn);
        // The CASE tells the three outcomes apart: the first branch is taken only when the test is
        // true, the second only when its negation is true, and unknown falls to ELSE.
        const QString test = QStringLiteral(
            "SELECT CASE WHEN %1 %2 (SELECT c.numero FROM karve.clausula_in c WHERE c.chave = 8) "
            "THEN 'true' WHEN NOT (%1 %2 (SELECT c.numero FROM karve.clausula_in c "
            "WHERE c.chave = 8)) THEN 'false' ELSE 'unknown' END FROM dual");
        QList<Engine*> engines{&m_standIn};
        if (m_haveServer)
            engines.append(&m_server);
        for (Engine* e : engines) {
            // Key 8 is emptied before every row, so an empty QStringList really gives an empty
            // list.
            exec(e->alias(), QStringLiteral("DELETE KARVE.CLAUSULA_IN WHERE CHAVE = 8"));
            // An empty string inserts null, because empty text is null on the host.
            for (const QString& n : list)
                exec(e->alias(),
                     QStringLiteral("INSERT INTO KARVE.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 8 "
                                    ", :DADOS )"),
                     {{QStringLiteral("DADOS"), n}});
            // %1 takes the value as SQL text, so "null" is the literal null, and %2 takes the
            // operator.
            QCOMPARE(answer(e->alias(), test.arg(value, QStringLiteral("IN")), {}), in);
            QCOMPARE(answer(e->alias(), test.arg(value, QStringLiteral("NOT IN")), {}), notIn);
        }
        if (!m_haveServer)
            QSKIP("KARVE_TEST_PG_URI is not set: the server side is not checked");
    }

    // Eight sessions on one server write different lists under the same key;
    // each reads back its own, as if alone.
    void eightSessionsKeepTheirOwnLists() {
        // Each loop iteration opens a new server connection, so eight separate sessions write
        // under the same key.
        if (!m_haveServer)
            QSKIP("KARVE_TEST_PG_URI is not set");
        std::vector<std::unique_ptr<Engine>> sessions;
        const QString uri = karve::test::ServerTestDatabase::scratchUri();
        for (int i = 0; i < 8; ++i) {
            // The scratch database URI and user name are the parameters openConnection takes for a
            // POSTGRESQL connection.
            karve::db::ParamList params;
            params.setValue(QStringLiteral("URI"), uri);
            params.setValue(QStringLiteral("USER NAME"), QStringLiteral("KARVE"));
            auto e = std::make_unique<Engine>();
            // Each session gets its own Engine and alias (Sessao0 to Sessao7), so its destructor
            // closes that connection at the end of the test.
            adopt(*e,
                  karve::db::Session::defaultSession()
                      .openConnection(QStringLiteral("POSTGRESQL"), params)
                      ->handle(),
                  QStringLiteral("Sessao%1").arg(i));
            sessions.push_back(std::move(e));
        }
        // All eight write before any reads back, so a shared table would show the other sessions'
        // rows in every sum.
        for (int i = 0; i < 8; ++i) {
            exec(sessions[i]->alias(), QStringLiteral("DELETE KARVE.CLAUSULA_IN WHERE CHAVE = 1"));
            // Session i inserts 100i plus v for v from 0 to i, that is i plus 1 distinct values.
            for (int v = 0; v <= i; ++v)
                exec(sessions[i]->alias(),
                     QStringLiteral("INSERT INTO KARVE.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 1 , "
                                    ":DADOS )"),
                     {{QStringLiteral("DADOS"), QString::number(100 * i + v)}});
        }
        // Each sum is read through the same session that wrote the values.
        for (int i = 0; i < 8; ++i) {
            const QString sum = answer(
                sessions[i]->alias(),
                QStringLiteral("SELECT SUM(NUMERO) FROM KARVE.CLAUSULA_IN WHERE CHAVE = 1"), {});
            const int n = i + 1;
            // With n equal to i plus 1 the sum is 100i times n plus n(n-1)/2; for i = 2 that is
            // 200 plus 201 plus 202, which is 603, and 600 plus 3.
            QCOMPARE(sum, QString::number(100 * i * n + n * (n - 1) / 2));
        }
    }

    // The balances of every key equal the exact decimal sums of the key's
    // quantities, bit for bit, whatever the quantities: whole numbers small
    // and large, fractions whose sum as doubles is off, signed zeros, and keys
    // without movements by the first day.
    void quantityBalancesOfEveryKeyAreDecimalSums() {
        // Works directly on the server's Qt connection, below the dialect adapter, so the
        // PostgreSQL-side balance function is called by its own name.
        if (!m_haveServer)
            QSKIP("KARVE_TEST_PG_URI is not set");
        // Statements on this QSqlQuery go to the server unchanged.
        QSqlQuery q(m_server.server->connection()->database());
        // The local exec hides the file's helper and fails the test with the server's error text.
        const auto exec = [&q](const QString& sql) {
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        };
        // material, quantity, day offset: rows up to offset 0 count for the
        // first day. A whole number of 16 digits is written with 15 when it
        // becomes a decimal.
        const struct {
            // Material number; each material in warehouse 3 is one key of the comparison.
            int material;
            // SQL literal text, inserted unquoted; 'NaN' carries its own quotes so the server
            // reads a float NaN.
            const char* quantity;
            // Days from D; rows with offset 0 or less count for the first day, and 2 or less for
            // the second.
            int offset;
        } rows[] = {
            {20, "5", -3},
            {20, "-2", -1},
            {20, "1048575", 0},
            {20, "7", 2},
            {21, "0.1", -2},
            {21, "0.1", -1},
            {21, "0.1", 0},
            {21, "3", 0},
            {21, "0.2", 1},
            {22, "1048576", -1},
            {22, "-3e15", 0},
            {22, "1", 1},
            {23, "1000000000000001", -1},
            {23, "3", 0},
            {24, "-0.0", -1},
            {24, "0", 1},
            {25, "2.5", 1},
            {25, "-1", 2},
            {26, "4455.6", 0},
            {26, "1e-7", 0},
            {26, "'NaN'", 1},
        };
        // Sequence numbers start at 101, apart from the fixture's 1 to 3.
        int sequence = 100;
        // Every row goes to warehouse 3, and the one-decimal day text puts each row at midnight of
        // D plus its offset.
        for (const auto& r : rows)
            exec(QStringLiteral("insert into karve_mat.movimento_estoque (sequencial_movimento, "
                                "codigo_empresa, codigo_almoxarifado, codigo_material, data, "
                                "quantidade, peso, valor) values (%4, 1, 3, %1, %2, %3, 0, 0)")
                     .arg(r.material)
                     .arg(D + r.offset, 0, 'f', 1)
                     .arg(QString::fromLatin1(r.quantity))
                     .arg(++sequence));
        // For every key of warehouse 3, compares the function's two balances (D and D plus 2) with
        // numeric sums of the same rows cast once to float8. float8send compares the exact bytes,
        // so a result off by one unit in the last place, or a zero with the wrong sign, counts as
        // differing.
        exec(QStringLiteral(
                 "select count(*), count(*) filter (where float8send(f.valor) is distinct from "
                 "float8send(r.a) or float8send(f.valor_outro_dia) is distinct from "
                 "float8send(r.b)) from karve.\"karve_mat.pkg_saldo_estoque."
                 "saldos_estoque_atual\"(%1, %2) f join (select codigo_empresa, "
                 "codigo_almoxarifado, codigo_material, (sum(quantidade::numeric) filter (where "
                 "data < %1 + 1))::float8 a, (sum(quantidade::numeric) filter (where data < %2 + "
                 "1))::float8 b from karve_mat.movimento_estoque where data < %2 + 1 group by 1, "
                 "2, 3) r on (r.codigo_empresa, r.codigo_almoxarifado, r.codigo_material) = "
                 "(f.empresa, f.almoxarifado, f.material) where f.almoxarifado = 3")
                 .arg(D, 0, 'f', 1)
                 .arg(D + 2, 0, 'f', 1));
        // The count query returns one row; q.next() moves onto it.
        QVERIFY(q.next());
        const int keys = q.value(0).toInt();
        const int differing = q.value(1).toInt();
        // The rows are removed before the comparisons, so a failing compare leaves the later tests
        // unaffected.
        exec(QStringLiteral(
            "delete from karve_mat.movimento_estoque where codigo_almoxarifado = 3"));
        // Seven materials, 20 to 26, each with a movement by D plus 2, so seven keys are joined.
        QCOMPARE(keys, 7);
        QCOMPARE(differing, 0);
    }

    // SUM and AVG add the decimals of their terms exactly, as the host's
    // server adds its numbers: one answer whatever order the rows are read
    // in, bit for bit the same on both engines.
    void sumsAddExactDecimalsOnBothEngines_data() {
        // Each row has the terms as SQL literal texts ("null" for a missing value) and the exact
        // sum as a double.
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<double>("sum");
        const auto texts = [](std::initializer_list<const char*> t) {
            QStringList out;
            for (const char* v : t)
                out << QString::fromLatin1(v);
            return out;
        };
        // In doubles, 1e16 plus 1 loses the 1 before -1e16 cancels; exact decimal addition keeps
        // it.
        QTest::newRow("1e16 + 1 - 1e16") << texts({"1e16", "1", "-1e16"}) << 1.0;
        QTest::newRow("0.1 ten times") << QStringList(10, QStringLiteral("0.1")) << 1.0;
        QTest::newRow("0.1 + 0.2 - 0.3") << texts({"0.1", "0.2", "-0.3"}) << 0.0;
        // Nulls are left out of both the sum and the count, so the average is 3.2 over 2.
        QTest::newRow("nulls left out") << texts({"null", "2.5", "null", "0.7"}) << 3.2;
        QTest::newRow("large and tiny") << texts({"1e20", "1e-10", "-1e20"}) << 1e-10;
        QTest::newRow("thirds") << texts({"0.333333333333333", "0.333333333333333",
                                          "0.333333333333333"})
                                << 0.999999999999999;
        // 1,000 amounts of two decimals, in shuffled order, to 101,061.46.
        QStringList amounts;
        // Running total in cents of the first 999 amounts.
        qint64 cents = 0;
        for (int i = 0; i < 999; ++i) {
            // Each amount lies between 1 and 20011 cents.
            const qint64 c = (i * 7919) % 20011 + 1;
            cents += c;
            amounts << QString::number(static_cast<double>(c) / 100.0, 'f', 2);
        }
        // The last amount makes the total exactly 10106146 cents.
        amounts << QString::number(static_cast<double>(10106146 - cents) / 100.0, 'f', 2);
        // A fixed seed keeps the shuffled order the same on every run.
        std::mt19937 random(4);
        std::shuffle(amounts.begin(), amounts.end(), random);
        QTest::newRow("1,000 amounts") << amounts << 101061.46;
        // Amounts computed in doubles, an ulp off their decimals.
        QTest::newRow("amounts an ulp off")
            << texts({"388.79999999999995", "315.40000000000003", "642.1999999999999"}) << 1346.4;
        // Terms past the sixth decimal must be added exactly as well.
        QTest::newRow("more than six decimals")
            << texts({"0.1234567", "1e-7", "0.0000005", "-2.5e-12"}) << 0.1234572999975;
        // Magnitudes around and above a billion, where millionths and large values share one sum.
        QTest::newRow("about 10^9 and past it")
            << texts({"999999999.999999", "1000000000.5", "1234567890123.45", "-1000000000.5"})
            << 1235567890123.449999;
        // Their millionths are past the largest bigint.
        QTest::newRow("past the millionths")
            << texts({"1e13", "0.25", "-1e13", "12345678901234.5"}) << 12345678901234.75;
    }
    // Runs every row on each available engine, reading the column both in ascending and in
    // descending order.
    void sumsAddExactDecimalsOnBothEngines() {
        QFETCH(QStringList, terms);
        QFETCH(double, sum);
        // The average is the exact sum, rounded, divided by the count.
        const double average =
            sum / static_cast<double>(terms.size() - terms.count(QStringLiteral("null")));
        QList<const Engine*> engines{&m_standIn};
        if (m_haveServer)
            engines << &m_server;
        // The column holds no null: 999 stands for one.
        const QString rows =
            QStringLiteral("(select nullif(m.peso, 999) peso from karve_mat.movimento_estoque m "
                           "where m.codigo_almoxarifado = 9 order by m.sequencial_movimento %1) r");
        // Each engine gets the same rows, in warehouse 9 and material 90.
        for (const Engine* e : engines) {
            exec(e->alias(), QStringLiteral("delete from karve_mat.movimento_estoque "
                                            "where codigo_almoxarifado = 9"));
            // The term's literal text becomes the peso value, and a "null" term stores the 999
            // that nullif turns back into null.
            for (int i = 0; i < terms.size(); ++i)
                exec(e->alias(),
                     QStringLiteral("insert into karve_mat.movimento_estoque "
                                    "(sequencial_movimento, codigo_empresa, codigo_almoxarifado, "
                                    "codigo_material, data, quantidade, peso, valor) "
                                    "values (%1, 1, 9, 90, 46000, 0, %2, 0)")
                         .arg(1000 + i)
                         .arg(terms.at(i) == QLatin1String("null") ? QStringLiteral("999")
                                                                   : terms.at(i)));
            // An empty order reads ascending and "desc" reads descending, so any dependence on the
            // order of addition shows up as different bits.
            for (const char* order : {"", "desc"}) {
                karve::db::Query q;
                q.setDatabaseName(e->alias());
                // The third column multiplies each weight by -0.0; it must come out as positive
                // zero.
                q.setSqlText(QStringLiteral("select sum(r.peso), avg(r.peso), sum(-0.0 * r.peso) "
                                            "from ") +
                             rows.arg(QLatin1String(order)));
                q.open();
                // The same sum over a window (the frame is the whole partition).
                karve::db::Query w;
                w.setDatabaseName(e->alias());
                // The window has no ORDER BY, so every row's frame is the whole partition and max
                // returns the single partition sum.
                w.setSqlText(QStringLiteral(
                    "select max(w.s) from (select sum(nullif(m.peso, 999)) over (partition by "
                    "m.codigo_material) s from karve_mat.movimento_estoque m "
                    "where m.codigo_almoxarifado = 9) w"));
                w.open();
                // got holds the sum, the average, the signed-zero sum and the window sum.
                const double got[4] = {q.field(0)->asFloat(), q.field(1)->asFloat(),
                                       q.field(2)->asFloat(), w.field(0)->asFloat()};
                // The third expected value is positive zero; memcmp below tells it apart from
                // -0.0, which an ordinary == would not.
                const double want[4] = {sum, average, 0.0, sum};
                // Each value is compared byte for byte, and the message prints both values to 17
                // digits.
                for (int i = 0; i < 4; ++i)
                    QVERIFY2(std::memcmp(&got[i], &want[i], sizeof(double)) == 0,
                             qPrintable(QStringLiteral("%1, column %2, order %3: %4 instead of %5")
                                            .arg(e->alias())
                                            .arg(i)
                                            .arg(QLatin1String(order))
                                            .arg(got[i], 0, 'g', 17)
                                            .arg(want[i], 0, 'g', 17)));
            }
            // Warehouse 9 is emptied again, so the next row or engine starts from none.
            exec(e->alias(), QStringLiteral("delete from karve_mat.movimento_estoque "
                                            "where codigo_almoxarifado = 9"));
        }
    }

    // A large table's sum comes out the same whatever other sessions do:
    // another program's read of the table that was cut short leaves the
    // server's shared read position in its middle, and a read split among
    // parallel workers adds in no fixed order. The module's sums are the
    // exact sum of the decimals, whatever order the rows come in.
    void largeSumsDoNotDependOnOtherSessions() {
        // Needs a second server session to disturb the reads the module does.
        if (!m_haveServer)
            QSKIP("KARVE_TEST_PG_URI is not set");
        // This session is separate from m_server, so its statements, timeouts and cancellations do
        // not touch the module's connection.
        karve::test::ServerConnection other(karve::test::ServerTestDatabase::scratchUri());
        QVERIFY2(other.ok(), qPrintable(other.error()));
        // Larger than a quarter of the server's default buffers, where reads
        // start at the shared position; magnitudes that make the order count.
        QVERIFY(other.exec(QStringLiteral("DROP TABLE IF EXISTS public.soma_ordem")));
        // 400,000 rows of sin(i) times 10 to the power (i mod 13), so the magnitudes range widely
        // and the order of addition changes a float sum.
        QVERIFY(other.exec(
            QStringLiteral("CREATE TABLE public.soma_ordem AS SELECT sin(i) * 10 ^ (i % 13) AS x, "
                           "repeat('x', 120) AS pad FROM generate_series(1, 400000) i")));
        // Fresh statistics, so the planner sees the table's real size.
        QVERIFY(other.exec(QStringLiteral("ANALYZE public.soma_ordem")));
        // The exact decimal sum, in the shortest text that reads back as the
        // same double.
        QString text;
        // The server's exact sum is read as text and parsed as a double.
        QVERIFY(other.exec(QStringLiteral("SELECT sum(x::numeric)::float8 FROM public.soma_ordem"),
                           &text));
        bool read = false;
        const double inOrder = text.toDouble(&read);
        QVERIFY(read);

        // Three rounds, each preceded by a scan that is cut short.
        for (int i = 0; i < 3; ++i) {
            // A 20 ms timeout makes the following full scan with md5 over each row fail partway
            // through.
            QVERIFY(other.exec(QStringLiteral("SET statement_timeout = 20")));
            // The scan must fail; if it finished, the shared read position would not be left in
            // the middle of the table.
            QVERIFY(!other.exec(QStringLiteral(
                "SELECT count(*) FROM public.soma_ordem WHERE md5(pad || x) <> ''")));
            // The timeout is reset, so nothing else on this session is cancelled.
            QVERIFY(other.exec(QStringLiteral("SET statement_timeout = 0")));
            karve::db::Query q;
            q.setDatabaseName(m_server.alias());
            // Runs through the module's own query path on m_server, with the unquoted host-style
            // name.
            q.setSqlText(QStringLiteral("SELECT SUM(X) FROM SOMA_ORDEM"));
            q.open();
            // The module's sum must match the exact sum's bytes, whichever row the scan started
            // at.
            const double sum = q.field(0)->asFloat();
            QVERIFY2(std::memcmp(&sum, &inOrder, sizeof sum) == 0,
                     qPrintable(QStringLiteral("%1 instead of %2")
                                    .arg(sum, 0, 'g', 17)
                                    .arg(inOrder, 0, 'g', 17)));
        }
        // The table is dropped at the end; an early failed check skips this line.
        other.exec(QStringLiteral("DROP TABLE public.soma_ordem"));
    }

    // The server's exact sum adds most terms as whole millionths and the rest
    // as decimals: bit for bit the sum of every term's decimal, on values of
    // every kind (amounts, amounts computed in doubles, other fractions, every
    // magnitude, the bounds of the millionths, infinities, NaN, nulls), alone
    // and under a filter.
    void exactSumsEqualTheDecimalSum() {
        if (!m_haveServer)
            QSKIP("KARVE_TEST_PG_URI is not set");
        // Works on the server's raw Qt connection, so PostgresExactSum's SQL text reaches the
        // server unchanged.
        QSqlQuery q(m_server.server->connection()->database());
        const auto exec = [&q](const QString& sql) {
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QLatin1Char(' ') + sql));
        };
        // A fixed seed makes random() give the same values on every run.
        exec(QStringLiteral("SELECT setseed(0.25)"));
        // One kind and one magnitude per group, so that no larger term hides
        // a wrong one.
        exec(QStringLiteral("CREATE TEMPORARY TABLE parcela AS SELECT i % 800 AS g, CASE i % 8 "
                            "WHEN 0 THEN floor(random() * 1e9) / 100 "
                            "WHEN 1 THEN floor(random() * 1e7) / 100 + floor(random() * 1e5) / 100 "
                            "+ floor(random() * 1e4) / 1000 "
                            "WHEN 2 THEN floor(random() * 1e6) / 1000 * 1.1 "
                            "WHEN 3 THEN (random() - 0.5) * 10 ^ ((i % 800) / 8 % 32 - 16) "
                            "WHEN 4 THEN 1e9 + floor(random() * 2e6 - 1e6) / 1000 "
                            "WHEN 5 THEN (floor(random() * 2e16) - 1e16) / 100 "
                            "WHEN 6 THEN -(floor(random() * 1e8) / 1e6) "
                            "ELSE floor(random() * 1e15) / 1e6 END::double precision AS x "
                            "FROM generate_series(1, 80000) i "
                            "UNION ALL SELECT 800, 'Infinity' UNION ALL SELECT 800, 1 "
                            "UNION ALL SELECT 801, 'Infinity' UNION ALL SELECT 801, '-Infinity' "
                            "UNION ALL SELECT 802, 'NaN' UNION ALL SELECT 802, 2.5 "
                            "UNION ALL SELECT 803, NULL UNION ALL SELECT 804, -0.0"));
        // Builds the SQL text of the exact sum of column x, with no filter.
        const QString exact = karve::db::PostgresExactSum::of(QStringLiteral("x"));
        // The same sum limited to rows where x is positive.
        const QString positive =
            karve::db::PostgresExactSum::of(QStringLiteral("x"), QStringLiteral("x > 0"));
        // Per group, compares the exact-sum expressions with numeric sums cast to float8, for all
        // rows and for positive rows, byte for byte through float8send.
        exec(QStringLiteral(
                 "SELECT count(*), count(*) FILTER (WHERE float8send(a) IS DISTINCT FROM "
                 "float8send(b) OR float8send(c) IS DISTINCT FROM float8send(d)) FROM (SELECT g, "
                 "%1 a, sum(x::numeric)::float8 b, %2 c, (sum(x::numeric) FILTER (WHERE x > "
                 "0))::float8 d FROM pg_temp.parcela GROUP BY g) s")
                 .arg(exact, positive));
        QVERIFY(q.next());
        const int groups = q.value(0).toInt();
        const int differing = q.value(1).toInt();
        // The temporary table is dropped before the counts are checked.
        exec(QStringLiteral("DROP TABLE pg_temp.parcela"));
        // 800 groups from i mod 800, plus the five special groups 800 to 804 with infinities, NaN,
        // a null and negative zero.
        QCOMPARE(groups, 805);
        QCOMPARE(differing, 0);
    }

    // The balances and average costs the statements join for every key are
    // the decimal sums of the movements' weights and values, bit for bit.
    void weightBalancesAndCostsOfEveryKeyAreDecimalSums() {
        if (!m_haveServer)
            QSKIP("KARVE_TEST_PG_URI is not set");
        // Uses the raw server connection, as the quantity-balance test does.
        QSqlQuery q(m_server.server->connection()->database());
        const auto exec = [&q](const QString& sql) {
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        };
        // material, weight, value, day offset: rows up to offset 0 count for
        // the first day.
        const struct {
            // Material number; each in warehouse 4, whose rows this test removes at the end.
            int material;
            // Weight literal, including values one unit in the last place off their decimals, a
            // tiny fraction, and negative zero.
            const char* weight;
            const char* value;
            int offset;
        } rows[] = {
            {30, "388.79999999999995", "4605.3", -2},
            {30, "315.40000000000003", "3051.7400000000002", 0},
            {30, "0.1", "0.1", 1},
            {31, "1e-7", "1234567890123.45", -1},
            {31, "0.1234567", "999999999.999999", 0},
            {31, "2", "1e13", 2},
            {32, "1000000000.5", "0.3", 0},
            {32, "-0.5", "-0.1", 1},
            {33, "-0.0", "7", 1},
        };
        // Sequence numbers start at 201, apart from the other tests' rows.
        int sequence = 200;
        for (const auto& r : rows)
            exec(QStringLiteral("insert into karve_mat.movimento_estoque (sequencial_movimento, "
                                "codigo_empresa, codigo_almoxarifado, codigo_material, data, "
                                "quantidade, peso, valor) values (%1, 1, 4, %2, %3, 0, %4, %5)")
                     .arg(++sequence)
                     .arg(r.material)
                     .arg(D + r.offset, 0, 'f', 1)
                     .arg(QString::fromLatin1(r.weight), QString::fromLatin1(r.value)));
        // One-decimal day texts keep the comparison days at midnight of D and D plus 2.
        const QString day = QString::number(D, 'f', 1);
        const QString otherDay = QString::number(D + 2, 'f', 1);
        // For every material and warehouse pair in warehouse 4, compares the weight balances at
        // both days with numeric sums cast to float8, byte for byte.
        exec(QStringLiteral(
                 "select count(*), count(*) filter (where float8send(f.valor) is distinct from "
                 "float8send(r.a) or float8send(f.valor_outro_dia) is distinct from "
                 "float8send(r.b)) from karve.\"karve_mat.saldos_anteriores\"(%1, %2) f join "
                 "(select codigo_material, codigo_almoxarifado, (sum(peso::numeric) filter (where "
                 "data < %1 + 1))::float8 a, (sum(peso::numeric) filter (where data < %2 + "
                 "1))::float8 b from karve_mat.movimento_estoque where data < %2 + 1 group by 1, "
                 "2) r on (r.codigo_material, r.codigo_almoxarifado) = (f.material, "
                 "f.almoxarifado) where f.almoxarifado = 4")
                 .arg(day, otherDay));
        QVERIFY(q.next());
        const int balances = q.value(0).toInt();
        const int balancesDiffering = q.value(1).toInt();
        // The company's average cost over its warehouses: the decimal sums of
        // the positive weights' values over those of the weights.
        exec(QStringLiteral(
                 "select count(*), count(*) filter (where float8send(f.valor) is distinct from "
                 "float8send(r.a) or float8send(f.valor_outro_dia) is distinct from "
                 "float8send(r.b)) from karve.\"karve_mat.custos_medios\"(%1, %2) f join "
                 "(select codigo_material, codigo_empresa, case when sum(peso::numeric) filter "
                 "(where data < %1 + 1) <> 0 then (sum(valor::numeric) filter (where data < %1 + "
                 "1))::float8 / (sum(peso::numeric) filter (where data < %1 + 1))::float8 end a, "
                 "case when sum(peso::numeric) filter (where data < %2 + 1) <> 0 then "
                 "(sum(valor::numeric) filter (where data < %2 + 1))::float8 / (sum(peso::numeric) "
                 "filter (where data < %2 + 1))::float8 end b from karve_mat.movimento_estoque "
                 "where data < %2 + 1 and peso > 0 group by 1, 2) r on (r.codigo_material, "
                 "r.codigo_empresa) = (f.material, f.empresa) where f.material between 30 and 33")
                 .arg(day, otherDay));
        QVERIFY(q.next());
        const int costs = q.value(0).toInt();
        const int costsDiffering = q.value(1).toInt();
        // Warehouse 4's rows are removed before the counts are asserted.
        exec(QStringLiteral(
            "delete from karve_mat.movimento_estoque where codigo_almoxarifado = 4"));
        // Four materials, 30 to 33, have weight balances in warehouse 4.
        QCOMPARE(balances, 4);
        QCOMPARE(balancesDiffering, 0);
        // Material 33 has no positive weight, so only three materials have an average cost row.
        QCOMPARE(costs, 3);
        QCOMPARE(costsDiffering, 0);
    }

    // The host's built-ins answer as its server documents them, on both
    // engines: dates are day numbers with the time as the fraction.
    void hostBuiltIns_data() {
        // expression is wrapped in select ... from dual by hostBuiltIns; expected is answer()'s
        // text.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        // Adds one named row; the expression is read as UTF-8, so accented literals reach the SQL
        // intact.
        const auto row = [](const char* name, const char* expression, const QString& expected) {
            QTest::newRow(name) << QString::fromUtf8(expression) << expected;
        };
        row("to_date dd/mm/yyyy", "to_date('01/04/2025', 'dd/mm/yyyy')", dateValue(2025, 4, 1));
        row("to_date with hh24:mi", "to_date('01/04/2025 10:30', 'dd/mm/yyyy hh24:mi')",
            dateValue(2025, 4, 1, 10, 30));
        row("to_date with hh24:mi:ss", "to_date('31/12/2025 23:59:59', 'dd/mm/yyyy hh24:mi:ss')",
            dateValue(2025, 12, 31, 23, 59, 59));
        row("to_date yyyy-mm-dd", "to_date('2024-02-29', 'yyyy-mm-dd')", dateValue(2024, 2, 29));
        row("to_date ddmmyyyy", "to_date('01042025', 'ddmmyyyy')", dateValue(2025, 4, 1));
        row("to_date of null", "to_date(null, 'dd/mm/yyyy')", "null");
        row("a day added", "to_date('31/12/2024', 'dd/mm/yyyy') + 1", dateValue(2025, 1, 1));
        // Noon on one day minus midnight two days earlier gives 2.5 days.
        row("dates subtracted in days",
            "to_date('01/04/2025 12:00', 'dd/mm/yyyy hh24:mi') - to_date('30/03/2025', "
            "'dd/mm/yyyy')",
            "2.5");
        row("trunc of a date", "trunc(to_date('01/04/2025 10:30', 'dd/mm/yyyy hh24:mi'))",
            dateValue(2025, 4, 1));
        row("trunc to the day", "trunc(to_date('01/04/2025 10:30', 'dd/mm/yyyy hh24:mi'), 'DD')",
            dateValue(2025, 4, 1));
        row("trunc to the month", "trunc(to_date('15/04/2025', 'dd/mm/yyyy'), 'MM')",
            dateValue(2025, 4, 1));
        row("trunc to the quarter", "trunc(to_date('15/05/2025', 'dd/mm/yyyy'), 'Q')",
            dateValue(2025, 4, 1));
        row("trunc to the year", "trunc(to_date('15/05/2025', 'dd/mm/yyyy'), 'YYYY')",
            dateValue(2025, 1, 1));
        // A time before noon rounds down to its own day; from noon on it rounds up to the next.
        row("round of a date to the day before noon",
            "round(to_date('01/04/2025 11:59', 'dd/mm/yyyy hh24:mi'))", dateValue(2025, 4, 1));
        row("round of a date to the day from noon",
            "round(to_date('01/04/2025 12:00', 'dd/mm/yyyy hh24:mi'), 'DD')",
            dateValue(2025, 4, 2));
        // Rounding to the month goes down up to the 15th and up from the 16th, even late in the
        // day.
        row("round to the month before the 16th",
            "round(to_date('15/04/2025 23:59', 'dd/mm/yyyy hh24:mi'), 'MM')",
            dateValue(2025, 4, 1));
        row("round to the month from the 16th", "round(to_date('16/12/2025', 'dd/mm/yyyy'), 'mon')",
            dateValue(2026, 1, 1));
        row("round to the quarter in its first month",
            "round(to_date('31/01/2025', 'dd/mm/yyyy'), 'Q')", dateValue(2025, 1, 1));
        row("round to the quarter before the 16th of its second month",
            "round(to_date('15/05/2025', 'dd/mm/yyyy'), 'Q')", dateValue(2025, 4, 1));
        row("round to the quarter from the 16th of its second month",
            "round(to_date('16/11/2025', 'dd/mm/yyyy'), 'Q')", dateValue(2026, 1, 1));
        row("round to the year before July", "round(to_date('30/06/2025', 'dd/mm/yyyy'), 'YYYY')",
            dateValue(2025, 1, 1));
        row("round to the year from July", "round(to_date('01/07/2024', 'dd/mm/yyyy'), 'year')",
            dateValue(2025, 1, 1));
        // The ISO week runs from Monday; round goes to the nearer Monday, with Thursday noon as
        // the midpoint.
        row("round to the ISO week before Thursday noon",
            "round(to_date('03/04/2025 11:59', 'dd/mm/yyyy hh24:mi'), 'IW')",
            dateValue(2025, 3, 31));
        row("round to the ISO week from Thursday noon",
            "round(to_date('03/04/2025 12:00', 'dd/mm/yyyy hh24:mi'), 'IW')",
            dateValue(2025, 4, 7));
        row("trunc to the ISO week across a year",
            "trunc(to_date('01/01/2025 10:00', 'dd/mm/yyyy hh24:mi'), 'IW')",
            dateValue(2024, 12, 30));
        // The 'DAY', 'dy' and 'D' models start the week on Sunday.
        row("trunc to the week's Sunday",
            "trunc(to_date('03/04/2025 10:00', 'dd/mm/yyyy hh24:mi'), 'DAY')",
            dateValue(2025, 3, 30));
        row("trunc of a Sunday to its week", "trunc(to_date('06/04/2025', 'dd/mm/yyyy'), 'dy')",
            dateValue(2025, 4, 6));
        row("trunc to the week across a year", "trunc(to_date('01/01/2026', 'dd/mm/yyyy'), 'D')",
            dateValue(2025, 12, 28));
        row("round to the week before Wednesday noon",
            "round(to_date('02/04/2025 11:59', 'dd/mm/yyyy hh24:mi'), 'DAY')",
            dateValue(2025, 3, 30));
        row("round to the week from Wednesday noon",
            "round(to_date('02/04/2025 12:00', 'dd/mm/yyyy hh24:mi'), 'D')", dateValue(2025, 4, 6));
        row("round of a null date", "round(to_date(null, 'dd/mm/yyyy'), 'MM')", "null");
        row("round by a null model", "round(to_date('01/04/2025', 'dd/mm/yyyy'), null)", "null");
        row("round by an unknown model", "round(to_date('01/04/2025', 'dd/mm/yyyy'), 'XX')",
            "error: ORA-01899: bad precision specifier");
        row("next_day by name", "next_day(to_date('01/04/2025', 'dd/mm/yyyy'), 'FRIDAY')",
            dateValue(2025, 4, 4));
        // next_day of the same weekday goes a full week on, and the time of day is kept.
        row("next_day of the same weekday is a week on",
            "next_day(to_date('01/04/2025 10:30', 'dd/mm/yyyy hh24:mi'), 'tue')",
            dateValue(2025, 4, 8, 10, 30));
        row("next_day across a month and a year",
            "next_day(to_date('31/12/2025', 'dd/mm/yyyy'), 'Mon')", dateValue(2026, 1, 5));
        // Only the first three letters of the weekday name are used.
        row("next_day ignores letters after the abbreviation",
            "next_day(to_date('01/04/2025', 'dd/mm/yyyy'), 'sunxyz')", dateValue(2025, 4, 6));
        row("next_day of null", "next_day(null, 'monday')", "null");
        row("next_day by a null name", "next_day(to_date('01/04/2025', 'dd/mm/yyyy'), null)",
            "null");
        // A Portuguese weekday name is not recognised and gives ORA-01846.
        row("next_day by a name that is no weekday",
            "next_day(to_date('01/04/2025', 'dd/mm/yyyy'), 'segunda')",
            "error: ORA-01846: not a valid day of the week");
        // When the target month is shorter, the day moves back to that month's last day.
        row("add_months to a shorter month", "add_months(to_date('31/01/2025', 'dd/mm/yyyy'), 1)",
            dateValue(2025, 2, 28));
        // From the last day of a month, add_months goes to the last day of the target month.
        row("add_months from a month's end", "add_months(to_date('28/02/2025', 'dd/mm/yyyy'), 1)",
            dateValue(2025, 3, 31));
        row("add_months from a leap day", "add_months(to_date('29/02/2024', 'dd/mm/yyyy'), 12)",
            dateValue(2025, 2, 28));
        row("add_months backwards", "add_months(to_date('31/03/2025', 'dd/mm/yyyy'), -1)",
            dateValue(2025, 2, 28));
        // The month count is truncated, so 1.9 adds one month.
        row("add_months keeps the time",
            "add_months(to_date('15/01/2025 10:30', 'dd/mm/yyyy hh24:mi'), 1.9)",
            dateValue(2025, 2, 15, 10, 30));
        row("add_months of null", "add_months(null, 1)", "null");
        // Any null argument makes greatest and least return null.
        row("greatest with a null", "greatest(1, null, 3)", "null");
        row("least with a null", "least(null, 2)", "null");
        row("greatest of numbers", "greatest(1, 3.5, 2)", "3.5");
        row("least of negatives", "least(-1, -2.25)", "-2.25");
        row("least of texts", "least('pera', 'maçã', 'uva')", QStringLiteral("maçã"));
        row("greatest of a least", "greatest(least(4, 2), 3)", "3");
        row("least of a null greatest", "least(greatest(1, null), 3)", "null");
        row("last_day of a leap February", "last_day(to_date('10/02/2024', 'dd/mm/yyyy'))",
            dateValue(2024, 2, 29));
        row("last_day keeps the time",
            "last_day(to_date('15/12/2025 10:30', 'dd/mm/yyyy hh24:mi'))",
            dateValue(2025, 12, 31, 10, 30));
        row("months_between on the same day",
            "months_between(to_date('15/03/2025', 'dd/mm/yyyy'), to_date('15/01/2025', "
            "'dd/mm/yyyy'))",
            "2");
        row("months_between of two month ends",
            "months_between(to_date('31/03/2025', 'dd/mm/yyyy'), to_date('28/02/2025', "
            "'dd/mm/yyyy'))",
            "1");
        // A whole month back, less 14 days out of 31: -1 - 14/31.
        row("months_between backwards",
            "months_between(to_date('01/02/2025', 'dd/mm/yyyy'), to_date('15/03/2025', "
            "'dd/mm/yyyy'))",
            number(-1 - 14.0 / 31));
        // One month, 14 days and a half day, the days counted in 31sts of a month.
        row("months_between with times",
            "months_between(to_date('15/03/2025 12:00', 'dd/mm/yyyy hh24:mi'), "
            "to_date('01/02/2025', 'dd/mm/yyyy'))",
            number(1 + 14.0 / 31 + 0.5 / 31));
        // 'OR' occurs at 2, 5 and 14; searching from 3, the second occurrence is at 14.
        row("instr from a start", "instr('CORPORATE FLOOR', 'OR', 3, 2)", "14");
        // Searching backwards from the third character from the end finds 5 first and then 2.
        row("instr backwards", "instr('CORPORATE FLOOR', 'OR', -3, 2)", "2");
        // Occurrences may overlap: 'ana' is found at 2 and at 4.
        row("instr overlapping", "instr('banana', 'ana', 1, 2)", "4");
        row("instr not found", "instr('abc', 'z', 1, 1)", "0");
        row("instr from 0", "instr('abc', 'b', 0)", "0");
        row("instr counts characters", "instr('ação', 'ç')", "2");
        row("instr of null", "instr(null, 'a', 1, 1)", "null");
        row("instr occurrence 0", "instr('abc', 'b', 1, 0)",
            "error: ORA-01428: argument '0' is out of range");
        row("initcap", "initcap('the SOAP / ação-bem')", QStringLiteral("The Soap / Ação-Bem"));
        row("translate", "translate('2025-04-01', '-', '/')", "2025/04/01");
        // Characters of the from-list that have no counterpart are deleted: a becomes x, b and c
        // go, giving "xx".
        row("translate drops what has no counterpart", "translate('abcabc', 'abc', 'x')", "xx");
        // The result is empty text, which answer() prints as null.
        row("translate to the empty text", "translate('abc', 'b', '')", "null");
        row("whole number joined to text", "round(2.5) || '|'", "3|");
        row("negative whole number joined to text", "round(-2.5) || '|'", "-3|");
        row("fraction joined to text", "10 / 4 || '|'", "2.5|");
        // A number below 1 turned into text loses its leading zero.
        row("fraction below one joined to text", "0.5 || 'x'", ".5x");
        row("negative fraction joined to text", "-0.5 || 'x'", "-.5x");
        row("text joined to a fraction", "'x' || 0.25", "x.25");
        row("sum joined to text", "1 + 2 || 'x'", "3x");
        row("difference joined to text", "0.5 - 1 || 'x'", "-.5x");
        row("product joined to text", "2 * 3 || 'x'", "6x");
        row("division joined after text", "'a' || 10 / 4", "a2.5");
        row("to_char of a fraction without a model", "to_char(0.5)", ".5");
        row("to_char of a negative fraction without a model", "to_char(-0.5)", "-.5");
        row("to_char of a date",
            "to_char(to_date('01/04/2025 10:30', 'dd/mm/yyyy hh24:mi'), 'dd/mm/yyyy hh24:mi:ss')",
            "01/04/2025 10:30:00");
        row("to_char of a date by year and month",
            "to_char(to_date('2025-04-01', 'yyyy-mm-dd'), 'yyyymm')", "202504");
        // G and D are the group and decimal separators; with FM the leading blanks go, giving
        // 1,234.50.
        row("to_char of a number", "to_char(1234.5, 'FM9G990D00')", "1,234.50");
        // Fill mode: no blanks, no zeros at the end from '9' positions; on a
        // date it holds for every element after FM, until another FM.
        row("FM drops zeros of 9 positions", "'[' || to_char(0.5, 'FM990.99') || ']'", "[0.5]");
        row("FM without a leading zero", "'[' || to_char(0.5, 'FM999.99') || ']'", "[.5]");
        row("FM keeps the point of a whole number", "'[' || to_char(5, 'FM999.99') || ']'", "[5.]");
        row("FM keeps zeros of 0 positions", "'[' || to_char(5, 'FM999.00') || ']'", "[5.00]");
        row("FM stops at a 0 position", "'[' || to_char(0.5, 'FM990.90') || ']'", "[0.50]");
        row("FM of a negative with groups", "'[' || to_char(-1234.5, 'FM9G999D99') || ']'",
            "[-1,234.5]");
        row("FM of a whole negative", "'[' || to_char(-5, 'FM999') || ']'", "[-5]");
        row("FM of zero", "'[' || to_char(0, 'FM999') || ']'", "[0]");
        row("FM with leading zeros", "'[' || to_char(12, 'FM0000') || ']'", "[0012]");
        row("FM rounding", "'[' || to_char(0.005, 'FM0.99') || ']'", "[0.01]");
        // Without FM a blank stays in front for the sign.
        row("without FM the sign's blank stays", "'[' || to_char(1234.5, '9G999D99') || ']'",
            "[ 1,234.50]");
        row("without FM a zero is printed", "'[' || to_char(0, '999') || ']'", "[   0]");
        row("without FM a negative fraction", "'[' || to_char(-0.5, '90.9') || ']'", "[ -0.5]");
        row("a fraction by a model without digits before the point",
            "'[' || to_char(0.1, '.99') || ']'", "[ .10]");
        row("a negative fraction by a model without digits before the point",
            "'[' || to_char(-0.1, '.99') || ']'", "[-.10]");
        row("FM and no digits before the point", "'[' || to_char(0.1, 'FM.99') || ']'", "[.1]");
        // A whole part that does not fit the model prints as hashes, one more than the model's
        // width.
        row("a whole number too wide for a model without digits before the point",
            "'[' || to_char(5, '.99') || ']'", "[####]");
        row("a model ending in its point", "'[' || to_char(10, '99.') || ']'", "[ 10.]");
        row("FM and a model ending in its point", "'[' || to_char(10, 'FM99.') || ']'", "[10.]");
        row("too wide for a model with groups", "'[' || to_char(1234567, '9,999') || ']'",
            "[######]");
        row("FM on a whole date", "to_char(to_date('01/04/2025', 'dd/mm/yyyy'), 'FMdd/mm/yyyy')",
            "1/4/2025");
        row("FM from the month on", "to_char(to_date('01/04/2025', 'dd/mm/yyyy'), 'dd/FMmm/yyyy')",
            "01/4/2025");
        row("FM on hours and minutes",
            "to_char(to_date('01/04/2025 08:05', 'dd/mm/yyyy hh24:mi'), 'FMhh24:mi')", "8:5");
        // A second FM turns fill mode off again for the elements after it.
        row("FM turned off again",
            "to_char(to_date('01/04/2025 08:05', 'dd/mm/yyyy hh24:mi'), 'FMdd/mm FMhh24:mi')",
            "1/4 08:05");
        row("FM around quoted text",
            "to_char(to_date('01/04/2025', 'dd/mm/yyyy'), 'FMdd \"de\" mm')", "1 de 4");
        row("to_char by an unknown date model",
            "to_char(to_date('01/04/2025', 'dd/mm/yyyy'), 'dd/qq')",
            "error: ORA-01821: date format not recognized");
        // Length and position count characters, not bytes, so 'ação' has length 4.
        row("length in characters", "length('ação')", "4");
        row("substr in characters", "substr('ação', 2, 2)", QStringLiteral("çã"));
        row("day past the month's end", "to_date('31/02/2025', 'dd/mm/yyyy')",
            "error: ORA-01847: day of month must be between 1 and last day of month");
        row("text that is no date", "to_date('x', 'dd/mm/yyyy')",
            "error: ORA-01858: a non-numeric character was found where a numeric was expected");
        row("month 13", "to_date('01/13/2025', 'dd/mm/yyyy')",
            "error: ORA-01843: not a valid month");
        row("hour 25", "to_date('01/04/2025 25:00', 'dd/mm/yyyy hh24:mi')",
            "error: ORA-01850: hour must be between 0 and 23");
        row("text past the model", "to_date('01/04/2025 10', 'dd/mm/yyyy')",
            "error: ORA-01830: date format picture ends before converting entire input string");
        row("unknown model element", "to_date('01/04/2025', 'dd/mm/yyyq')",
            "error: ORA-01821: date format not recognized");
        row("unknown trunc model", "trunc(to_date('01/04/2025', 'dd/mm/yyyy'), 'XX')",
            "error: ORA-01899: bad precision specifier");
        // An unknown function gives the host's invalid-identifier error with the extra note in
        // parentheses.
        row("unknown function", "nao_existe(1)",
            "error: ORA-00904: \"NAO_EXISTE\": invalid identifier (function not available in "
            "the host's dialect here)");
    }
    void hostBuiltIns() {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        // dual lets a bare expression be selected on both engines.
        const QString sql = QStringLiteral("select ") + expression + QStringLiteral(" from dual");
        QCOMPARE(answer(m_standIn.alias(), sql, {}), expected);
        if (!m_haveServer)
            QSKIP("KARVE_TEST_PG_URI is not set: the server side is not checked");
        QCOMPARE(answer(m_server.alias(), sql, {}), expected);
    }

    // karve-db sql prints a date as the host prints one (dd/mm/yyyy, the time
    // when there is one), whether a column or an expression holds it, and a
    // data script with date literals prints the same bytes on both engines.
    void scriptPrintsDatesAlikeOnBothEngines() {
        // The script's output must match the stored expected file byte for byte on every engine.
        QList<const Engine*> engines{&m_standIn};
        if (m_haveServer)
            engines << &m_server;
        for (const Engine* e : engines) {
            QCOMPARE(scriptOutput(e->alias(), dataFile("date_script.sql")),
                     dataFile("date_script.out"));
            // sysdate varies between runs, so only its printed shape is checked: header AGORA,
            // then a date with an optional time.
            const QString now =
                scriptOutput(e->alias(), QStringLiteral("select sysdate agora from dual"));
            QVERIFY2(QRegularExpression(
                         QStringLiteral("^AGORA\n\\d\\d/\\d\\d/\\d{4}( \\d\\d:\\d\\d:\\d\\d)?\n$"))
                         .match(now)
                         .hasMatch(),
                     qPrintable(now));
        }
        if (!m_haveServer)
            QSKIP("KARVE_TEST_PG_URI is not set: the server side is not checked");
    }

    // A date written with to_date is stored in, compared with and subtracted
    // from the schema's date columns on both engines.
    void dateLiteralsInDateColumns() {
        // The same inserts and reads run on each engine, with material 99 reserved for this test.
        QList<const Engine*> engines{&m_standIn};
        if (m_haveServer)
            engines << &m_server;
        const QString movement = QStringLiteral(
            "insert into karve_mat.movimento_estoque (sequencial_movimento, codigo_empresa, "
            "codigo_almoxarifado, codigo_material, data, quantidade, peso, valor) ");
        const QString mine =
            QStringLiteral(" from karve_mat.movimento_estoque m where m.codigo_material = 99");
        for (const Engine* e : engines) {
            // A to_date literal with a time is inserted through VALUES.
            exec(e->alias(),
                 movement + QStringLiteral("values (91, 9, 9, 99, to_date('01/04/2025 10:30', "
                                           "'dd/mm/yyyy hh24:mi'), 1, 1, 1)"));
            // A to_date of another text format is inserted through INSERT ... SELECT from dual.
            exec(e->alias(), movement + QStringLiteral("select 92, 9, 9, 99, to_date('2025-04-03', "
                                                       "'yyyy-mm-dd'), 1, 1, 1 from dual"));
            // Only the first movement lies before the second day's midnight.
            QCOMPARE(answer(e->alias(),
                            QStringLiteral("select count(*)") + mine +
                                QStringLiteral(" and m.data < to_date('02/04/2025', 'dd/mm/yyyy')"),
                            {}),
                     QStringLiteral("1"));
            // The latest movement, at midnight of the third day, minus the first day's midnight
            // gives 2.
            QCOMPARE(answer(e->alias(),
                            QStringLiteral("select max(m.data) - to_date('01/04/2025', "
                                           "'dd/mm/yyyy')") +
                                mine,
                            {}),
                     QStringLiteral("2"));
            // trunc compares by the day only, but the stored value keeps its time of 10:30.
            QCOMPARE(answer(e->alias(),
                            QStringLiteral("select min(m.data)") + mine +
                                QStringLiteral(" and trunc(m.data) = to_date('01/04/2025', "
                                               "'dd/mm/yyyy')"),
                            {}),
                     dateValue(2025, 4, 1, 10, 30));
            // In a condition the planner estimates with the model given, and
            // must not meet the error of a model it is not given.
            QCOMPARE(answer(e->alias(),
                            QStringLiteral("select count(*)") + mine +
                                QStringLiteral(" and trunc(m.data, 'MM') = to_date('01/04/2025', "
                                               "'dd/mm/yyyy') and to_char(m.data, 'dd/mm/yyyy') "
                                               "= '03/04/2025'"),
                            {}),
                     QStringLiteral("1"));
            // Material 99's rows are removed, so the inserts can run again on the next engine and
            // the next run.
            exec(e->alias(), QStringLiteral("delete from karve_mat.movimento_estoque where "
                                            "codigo_material = 99"));
        }
    }

    // A session the server ends: the run that meets it tells the server's
    // reason, and every later one says the connection is closed instead of
    // failing without a word.
    // A statement refused inside a snapshot leaves the server's transaction
    // aborted; ending the snapshot ends it without a second ROLLBACK, whose
    // "no transaction in progress" warning would reach the user's terminal,
    // and the session reads on.
    // A one-way query on the server holds only the row it stands on, however
    // many it streams; a statement run in the middle still leaves it every
    // row it has not reached.
    void oneWayReadingKeepsNoRowsBehind() {
        // Uses the server connection, where a unidirectional query streams its rows.
        if (!m_haveServer)
            QSKIP("KARVE_TEST_PG_URI is not set");
        karve::db::Query q;
        q.setDatabaseName(m_server.alias());
        q.setSqlText(QStringLiteral("SELECT 1 n FROM DUAL UNION ALL SELECT 2 FROM DUAL "
                                    "UNION ALL SELECT 3 FROM DUAL UNION ALL SELECT 4 FROM DUAL"));
        // Set before open(), so the query does not keep the rows it has passed.
        q.setUniDirectional(true);
        q.open();
        QCOMPARE(q.field(0)->asInteger(), qint64(1));
        q.next();
        QCOMPARE(q.field(0)->asInteger(), qint64(2));
        // After moving to the second row, asking for row 0 must throw, since a one-way query does
        // not keep it.
        QVERIFY_THROWS_EXCEPTION(karve::EDatabaseError, q.valueAt(0, 0));
        // Another statement on the same connection in the middle must not drain the stream or
        // close it.
        QCOMPARE(answer(m_server.alias(), QStringLiteral("SELECT 7 FROM DUAL"), {}),
                 QStringLiteral("7"));
        QList<qint64> rest;
        // The loop starts with next() from row 2 and collects until eof, which must yield exactly
        // 3 and 4.
        for (q.next(); !q.eof(); q.next())
            rest << q.field(0)->asInteger();
        QCOMPARE(rest, (QList<qint64>{3, 4}));
    }

    void failedReadInsideASnapshotEndsQuietly() {
        // Needs the server, since the warning comes from the PostgreSQL client library.
        if (!m_haveServer)
            QSKIP("KARVE_TEST_PG_URI is not set");
        // The client library prints the server's warnings straight to the
        // standard error: it is caught in a file while the snapshot ends.
        QTemporaryFile caught;
        // The temporary file must be open before its descriptor can replace standard error.
        QVERIFY(caught.open());
        // Output already buffered is flushed before the redirect, so none of it lands in the file.
        std::fflush(stderr);
        // A copy of descriptor 2 keeps the real standard error, to be restored afterwards.
        const int saved = ::dup(2);
        QVERIFY(saved >= 0);
        ::dup2(caught.handle(), 2);
        QString refused;
        {
            // Inside this scope the failing division aborts the snapshot's transaction; the
            // scope's end closes the snapshot.
            karve::db::ReadSnapshot snapshot(m_server.alias());
            refused = answer(m_server.alias(), QStringLiteral("SELECT 1 / 0 FROM DUAL"), {});
        }
        // The next statement shows the session is still usable after the snapshot ended.
        const QString after = answer(m_server.alias(), QStringLiteral("SELECT 1 FROM DUAL"), {});
        // Flushing before the restore makes sure anything printed by then is in the file.
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        // The file is read from its start to see what went to standard error.
        caught.seek(0);
        const QString printed = QString::fromUtf8(caught.readAll());
        // The division must have been refused, or there would be no aborted transaction to end.
        QVERIFY2(refused.startsWith(QStringLiteral("error: ")), qPrintable(refused));
        QVERIFY2(!printed.contains(QStringLiteral("no transaction in progress")),
                 qPrintable(printed));
        QCOMPARE(after, QStringLiteral("1"));
    }

    void sessionEndedByTheServer() {
        if (!m_haveServer)
            QSKIP("KARVE_TEST_PG_URI is not set");
        // A separate connection is opened, so ending it leaves m_server running.
        karve::db::ParamList params;
        params.setValue(QStringLiteral("URI"), karve::test::ServerTestDatabase::scratchUri());
        params.setValue(QStringLiteral("USER NAME"), QStringLiteral("KARVE"));
        Engine ended;
        karve::db::Connection* c = karve::db::Session::defaultSession().openConnection(
            QStringLiteral("POSTGRESQL"), params);
        // The adopted alias is how answer() reaches the session that will be ended.
        adopt(ended, c->handle(), QStringLiteral("Encerrada"));
        // The connection's own backend pid, read directly through Qt.
        QSqlQuery pid(c->database());
        QVERIFY(pid.exec(QStringLiteral("select pg_backend_pid()")) && pid.next());
        // The termination is sent from m_server's connection, since the ended session cannot end
        // itself.
        QSqlQuery end(m_server.server->connection()->database());
        QVERIFY(end.exec(
            QStringLiteral("select pg_terminate_backend(%1)").arg(pid.value(0).toLongLong())));

        const QString sql = QStringLiteral("SELECT 1 FROM DUAL");
        // The first statement after the end must report the server's termination reason.
        QVERIFY2(answer(ended.alias(), sql, {}).contains(QStringLiteral("terminat")),
                 qPrintable(answer(ended.alias(), sql, {})));
        // Each later statement must say the connection is closed instead of failing silently.
        for (int i = 0; i < 2; ++i) {
            const QString again = answer(ended.alias(), sql, {});
            QVERIFY2(again.contains(QStringLiteral("connection to the database is closed")),
                     qPrintable(again));
        }
        // Starting a snapshot on the closed connection must throw as well.
        try {
            karve::db::ReadSnapshot snapshot(ended.alias());
            QFAIL("a snapshot began on a closed connection");
        } catch (const karve::Exception& e) {
            QVERIFY2(e.message().contains(QStringLiteral("connection to the database is closed")),
                     qPrintable(e.message()));
        }
        // The other sessions go on.
        QCOMPARE(answer(m_server.alias(), sql, {}), QStringLiteral("1"));
    }
};

// Runs without a GUI application object, since these tests open no windows.
QTEST_GUILESS_MAIN(TestPgServer)
#include "tst_pgserver.moc"

/*
 * Table-driven Qt Test cases for OracleDialectAdapter::adapt, which turns one statement in the
 * host dialect into a list of statements for a target. The targets are the one-argument default,
 * which the checks treat as SQLite, Postgres and PostgresPerCall. Each data function lists inputs
 * with their expected output and its test compares the two, with serverRewrite holding the shared
 * check for rewrites only the Postgres targets make. Further cases require EDatabaseError past the
 * nesting and size limits. longStatements bounds the bytes requested from malloc, realloc and
 * calloc, which this file replaces to count them.
 */
#include "Exception.h"
#include "OracleDialectAdapter.h"

#include <QTest>
#include <atomic>
#include <cstdlib>

using namespace karve::db;

// Bytes the process asks of the allocator, counted so that a test can tell
// work that grows with the square of a statement from work that grows with
// it, without timing anything. Qt's containers allocate through malloc and
// realloc. A sanitizer build has its own allocator; the count is off there.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define KARVE_COUNTS_ALLOCATIONS 1
// glibc's own allocation entry points; the replacements below pass every request on to them after
// counting it.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_realloc(void* p, size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
namespace {
// A single running total of bytes requested from every thread; relaxed adds are enough because
// only its growth across one adapt call is read.
std::atomic<qint64> allocatedBytes{0};
}
// Every malloc in the process, Qt's included, adds its requested size; frees subtract nothing, so
// the total measures bytes asked for, not bytes held.
extern "C" void* malloc(size_t size) {
    allocatedBytes.fetch_add(static_cast<qint64>(size), std::memory_order_relaxed);
    return __libc_malloc(size);
}
// A realloc adds its full new size, not just the growth, so a buffer grown step by step counts
// every step.
extern "C" void* realloc(void* p, size_t size) {
    allocatedBytes.fetch_add(static_cast<qint64>(size), std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
// Adds the count times the size, the total calloc is asked for.
extern "C" void* calloc(size_t count, size_t size) {
    allocatedBytes.fetch_add(static_cast<qint64>(count * size), std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
#endif

namespace {
// Expected text for a bare dual: an inline one-row select that keeps dual as its alias. When the
// statement gives dual an alias, that alias is used instead, as in the dual alias kept row.
const QString kDual = QStringLiteral("(SELECT 'X' AS DUMMY) dual");

// The row's oracle text becomes expected on both server targets; the
// SQLite target never shows the rewrite's mark.
void serverRewrite(QLatin1String mark) {
    // Reads the current row's oracle and expected columns, so it only works inside a test whose
    // data function adds both. The default target's output is checked only for the absence of
    // mark, not in full.
    QFETCH(QString, oracle);
    QFETCH(QString, expected);
    QCOMPARE(OracleDialectAdapter::adapt(oracle, OracleDialectAdapter::Target::Postgres),
             QStringList{expected});
    QCOMPARE(OracleDialectAdapter::adapt(oracle, OracleDialectAdapter::Target::PostgresPerCall),
             QStringList{expected});
    QVERIFY(!OracleDialectAdapter::adapt(oracle).value(0).contains(mark));
}

// A sum of x as the server's statement adds it (exactSums looks at the form).
QString serverSum(const QString& x) {
    // Builds the text the Postgres targets put in place of sum(x): the argument cast to numeric,
    // summed, and the total cast back to double precision; exactSums counts those numeric casts.
    return QStringLiteral("CAST(sum(CAST((%1) AS numeric)) AS double precision)").arg(x);
}
} // namespace

// Each data slot fills the rows that its test of the same name reads with QFETCH.
class TestOracleDialectAdapter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void moduleStatements_data();
    void moduleStatements();
    void rewrites_data();
    void rewrites();
    void division_data();
    void division();
    void leftAlone_data();
    void leftAlone();
    void limits_data();
    void limits();
    void nestedDecodes();
    void stockRoutineJoins_data();
    void stockRoutineJoins();
    void conversionJoins_data();
    void conversionJoins();
    void numberChecks_data();
    void numberChecks();
    void valueListArrays_data();
    void valueListArrays();
    void greatestLeastNulls_data();
    void greatestLeastNulls();
    void exactSums_data();
    void exactSums();
    void longStatements_data();
    void longStatements();
};

void TestOracleDialectAdapter::moduleStatements_data() {
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("session rows")
        << QStringLiteral("select * from karve.karve_session where name like '*BDE*%' order by "
                          "n_value")
        << QStringList{QStringLiteral(
               "select * from karve.karve_session where name like '*BDE*%' order by n_value")};
    // FROM is inserted right after the delete keyword, and the keyword keeps its own case.
    QTest::newRow("session delete")
        << QStringLiteral("delete karve.karve_session where name like '*BDE*%'")
        << QStringList{QStringLiteral("delete FROM karve.karve_session where name like '*BDE*%'")};
    // A block with one call and no arguments becomes one SELECT of the quoted, lower-cased name
    // with empty parentheses.
    QTest::newRow("nls block") << QStringLiteral("BEGIN KARVE.SET_NLS_PARAMETERS; END;")
                               << QStringList{
                                      QStringLiteral("SELECT \"karve.set_nls_parameters\"()")};
    // The call's arguments, here a bind parameter, pass through unchanged.
    QTest::newRow("set empresa block")
        << QStringLiteral("BEGIN KARVE.PKG_KARVE.SET_EMPRESA(:empresa); END;")
        << QStringList{QStringLiteral("SELECT \"karve.pkg_karve.set_empresa\"(:empresa)")};
    QTest::newRow("company name")
        << QStringLiteral("select RAZAO_SOCIAL NOME from KARVE_FIS.EMPRESA WHERE "
                          "Codigo_Empresa=:empresa")
        << QStringList{QStringLiteral(
               "select RAZAO_SOCIAL NOME from KARVE_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")};
    // A routine used as a value without parentheses gains (), and the CR LF inside the text is
    // kept byte for byte.
    QTest::newRow("logo")
        << QStringLiteral("SELECT LOGOTIPO FROM KARVE_FIS.EMPRESA\r\n WHERE CODIGO_EMPRESA = "
                          "KARVE.PKG_KARVE.GET_EMPRESA")
        << QStringList{QStringLiteral("SELECT LOGOTIPO FROM KARVE_FIS.EMPRESA\r\n WHERE "
                                      "CODIGO_EMPRESA = \"karve.pkg_karve.get_empresa\"()")};
    // A quoted column alias "USER" is not the user keyword and stays, while the bare user becomes
    // a call.
    QTest::newRow("user") << QStringLiteral("select user \"USER\" from dual")
                          << QStringList{QStringLiteral("select \"user\"() \"USER\" from ") +
                                         kDual};
    QTest::newRow("current company")
        << QStringLiteral("select KARVE.PKG_KARVE.Get_Empresa EMPRESA from dual")
        << QStringList{QStringLiteral("select \"karve.pkg_karve.get_empresa\"() EMPRESA from ") +
                       kDual};
    QTest::newRow("server clock")
        << QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")
        << QStringList{QStringLiteral("SELECT \"sysdate\"() \"Data\" FROM ") + kDual};
    // The value list is rewritten in DELETE and INSERT alike, and only its schema changes.
    QTest::newRow("clear value list")
        << QStringLiteral("DELETE KARVE.CLAUSULA_IN WHERE CHAVE = :Chave")
        << QStringList{QStringLiteral("DELETE FROM temp.CLAUSULA_IN WHERE CHAVE = :Chave")};
    QTest::newRow("insert value list")
        << QStringLiteral("INSERT INTO KARVE.CLAUSULA_IN ( CHAVE , \r\nDATA )\r\nVALUES ( :CHAVE "
                          ", :DADOS )")
        << QStringList{QStringLiteral("INSERT INTO temp.CLAUSULA_IN ( CHAVE , \r\nDATA )\r\nVALUES "
                                      "( :CHAVE , :DADOS )")};
    // Value lists are each connection's own rows, kept in its temp schema.
    QTest::newRow("value list in a subquery")
        << QStringLiteral("select 1 from x where a IN (SELECT c.numero FROM karve.clausula_in c "
                          "WHERE c.chave = 1)")
        << QStringList{QStringLiteral("select 1 from x where a IN (SELECT c.numero FROM "
                                      "temp.clausula_in c WHERE c.chave = 1)")};
    // Quoted schema and table names are matched too; the table keeps its quotes while the schema
    // becomes temp.
    QTest::newRow("value list quoted")
        << QStringLiteral("select count(*) from \"KARVE\".\"CLAUSULA_IN\"")
        << QStringList{QStringLiteral("select count(*) from temp.\"CLAUSULA_IN\"")};
    // Only the karve schema's clausula_in moves; the same table name under another schema stays.
    QTest::newRow("same name in another schema")
        << QStringLiteral("select c.numero from karve_fis.clausula_in c")
        << QStringList{QStringLiteral("select c.numero from karve_fis.clausula_in c")};
    QTest::newRow("record inconsistencies")
        << QStringLiteral("BEGIN  KARVE_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;")
        << QStringList{QStringLiteral(
               "SELECT \"karve_fis.pkg_inconsistencia_contabil.grava_inconsistencia\"()")};
    // A block of two statements gives two statements in order, and the DELETE gains FROM.
    QTest::newRow("clear inconsistencies")
        << QStringLiteral("BEGIN  KARVE_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                          "DELETE KARVE_FIS.INCONSISTENCIA_CONTABILIZACAO;END;")
        << QStringList{
               QStringLiteral(
                   "SELECT \"karve_fis.pkg_inconsistencia_contabil.zera_inconsistencia\"()"),
               QStringLiteral("DELETE FROM KARVE_FIS.INCONSISTENCIA_CONTABILIZACAO")};
    // A positional parameter :1 passes through like a named one.
    QTest::newRow("error text")
        << QStringLiteral("select karve.pkg_erro.mensagem_erro(:1) mensagem from dual")
        << QStringList{
               QStringLiteral("select \"karve.pkg_erro.mensagem_erro\"(:1) mensagem from ") +
               kDual};
    // A statement with nothing to rewrite comes back unchanged, trailing blanks and line breaks
    // included.
    QTest::newRow("inconsistency list")
        << QStringLiteral("select i.*,\r\n       substr(i.descricao_erro, 1, 250) descricao\r\n  "
                          "from karve_fis.inconsistencia_contabilizacao i\r\norder by i.data,\r\n "
                          "        i.especie\r\n \r\n")
        << QStringList{QStringLiteral(
               "select i.*,\r\n       substr(i.descricao_erro, 1, 250) descricao\r\n  from "
               "karve_fis.inconsistencia_contabilizacao i\r\norder by i.data,\r\n         "
               "i.especie\r\n \r\n")};
    // SET ROLE becomes a call with role and password as string arguments; the quote inside the
    // password is doubled, as SQL string literals require.
    QTest::newRow("role") << QStringLiteral("SET ROLE KARVE_USER IDENTIFIED BY \"se'nha\"")
                          << QStringList{
                                 QStringLiteral("SELECT \"set_role\"('KARVE_USER', 'se''nha')")};
    // Operands of '||' that may be numbers are written as the server writes them.
    QTest::newRow("numbers joined to text")
        << QStringLiteral("select round(v) || '|' || -2.5 || t.c || upper(t.d) || (a) from t")
        << QStringList{QStringLiteral(
               "select \"ora_text\"(round(v)) || '|' || \"ora_text\"(-2.5) || \"ora_text\"(t.c) || "
               "upper(t.d) || \"ora_text\"((a)) from t")};
    // karve.dual is replaced like a bare dual. to_char already gives text and stays bare in the ||
    // chain, while the column razao_social is wrapped in ora_text. The permission routine is
    // quoted as one name.
    QTest::newRow("branch companies")
        << QStringLiteral("select 0 codigo_empresa, ' <Todas>' razao_social from karve.dual "
                          "union select codigo_empresa, '(' || to_char(codigo_empresa, '00') || "
                          "') ' || razao_social from karve_fis.empresa where "
                          "karve.permissao_empresa(codigo_empresa) = 1 order by 1")
        << QStringList{
               QStringLiteral("select 0 codigo_empresa, ' <Todas>' razao_social from ") + kDual +
               QStringLiteral(" union select codigo_empresa, '(' || to_char(codigo_empresa, '00') "
                              "|| ') ' || \"ora_text\"(razao_social) from karve_fis.empresa where "
                              "\"karve.permissao_empresa\"(codigo_empresa) = 1 order by 1")};
}

// Every statement the plug-in frame sends, as the stand-in database must run it.
void TestOracleDialectAdapter::moduleStatements() {
    // Compares the full statement list from the one-argument adapt.
    QFETCH(QString, oracle);
    QFETCH(QStringList, expected);
    QCOMPARE(OracleDialectAdapter::adapt(oracle), expected);
}

void TestOracleDialectAdapter::rewrites_data() {
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QStringList>("expected");
    // An alias given to dual takes the place of the inline row's own alias.
    QTest::newRow("dual alias kept")
        << QStringLiteral("select d.dummy from karve.DUAL d where 1 = 1")
        << QStringList{QStringLiteral("select d.dummy from (SELECT 'X' AS DUMMY) d where 1 = 1")};
    // Every dual in a FROM list is replaced, after a comma and inside a subquery too.
    QTest::newRow("dual after comma and in subquery")
        << QStringLiteral("select (select 1 from dual) from t, dual")
        << QStringList{QStringLiteral("select (select 1 from ") + kDual +
                       QStringLiteral(") from t, ") + kDual};
    // Only code is rewritten; the words from dual inside the line comment stay.
    QTest::newRow("dual with comment after it")
        << QStringLiteral("select 1 from dual -- from dual\n")
        << QStringList{QStringLiteral("select 1 from ") + kDual +
                       QStringLiteral(" -- from dual\n")};
    // Two- and three-part routine names, with or without arguments, each become one quoted name.
    QTest::newRow("routine calls")
        << QStringLiteral("select karve_fis.pkg_conta_contabil.possui_filhos(c.codigo) f, "
                          "karve_mat.custo_medio(a,b,c) from t c")
        << QStringList{
               QStringLiteral("select \"karve_fis.pkg_conta_contabil.possui_filhos\"(c.codigo) f, "
                              "\"karve_mat.custo_medio\"(a,b,c) from t c")};
    // table(f(...)) loses its table wrapper and becomes a direct call, keeping its alias t.
    QTest::newRow("table function")
        << QStringLiteral("select nvl((select t.quantidade from "
                          "table(karve_mat.pkg_saldo_estoque.ppl_saldo_estoque_atual(a.codigo, "
                          "e.material, :d)) t), 0) q from karve_mat.estoque e")
        << QStringList{QStringLiteral(
               "select nvl((select t.quantidade from "
               "\"karve_mat.pkg_saldo_estoque.ppl_saldo_estoque_atual\"(a.codigo, e.material, :d) "
               "t), 0) q from karve_mat.estoque e")};
    // An empty string literal becomes NULL, while the doubled quote inside 'it''s' is part of a
    // string, not an empty one.
    QTest::newRow("empty text is null")
        << QStringLiteral("select nvl(x, '') a, 'it''s' b from t where y = ''")
        << QStringList{QStringLiteral("select nvl(x, NULL) a, 'it''s' b from t where y = NULL")};
    // MINUS becomes EXCEPT.
    QTest::newRow("minus") << QStringLiteral("select a from t minus select a from u")
                           << QStringList{QStringLiteral("select a from t EXCEPT select a from u")};
    // user and sysdate become calls on the right of assignments in an UPDATE too.
    QTest::newRow("user in update")
        << QStringLiteral("update t set quem = user, quando = sysdate where id = :id")
        << QStringList{QStringLiteral(
               "update t set quem = \"user\"(), quando = \"sysdate\"() where id = :id")};
    // Lower-case block keywords across lines are understood as well; null; yields no statement, so
    // two statements remain.
    QTest::newRow("block across lines, lower case, with DML")
        << QStringLiteral("begin\n  karve.pkg_x.proc(:a, sysdate);\n  delete t where x = :b;\n  "
                          "null;\nend;")
        << QStringList{QStringLiteral("SELECT \"karve.pkg_x.proc\"(:a, \"sysdate\"())"),
                       QStringLiteral("delete FROM t where x = :b")};
    // decode becomes CASE WHEN decode_eq(...) tests, one per search. A decode with no default
    // gives a CASE with no ELSE, and a division inside a branch is rewritten too.
    QTest::newRow("decode as case, nested")
        << QStringLiteral("select decode(a, 0, 0, decode(b, null, 1, 2) / a) x, decode(c, 1, 'u') "
                          "from t")
        << QStringList{QStringLiteral(
               "select CASE WHEN \"decode_eq\"(a, 0) THEN 0 ELSE \"ora_div\"(CASE WHEN "
               "\"decode_eq\"(b, null) THEN 1 ELSE 2 END, a) END x, CASE WHEN \"decode_eq\"(c, 1) "
               "THEN 'u' END from t")};
    // A one-part procedure name, and a label after END, still give one call.
    QTest::newRow("block with a one-part procedure and a label")
        << QStringLiteral("BEGIN recalcula; END recalcula;")
        << QStringList{QStringLiteral("SELECT \"recalcula\"()")};
}

void TestOracleDialectAdapter::rewrites() {
    QFETCH(QString, oracle);
    QFETCH(QStringList, expected);
    QCOMPARE(OracleDialectAdapter::adapt(oracle), expected);
}

// Every / becomes ora_div(left, right), with operands chosen by precedence: * and / bind tighter
// than + and -, and a chain of them groups from the left. So 10 - 6 / 2 * 3 divides only 6 by 2,
// and the * 3 stays outside.
void TestOracleDialectAdapter::division_data() {
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("expected");
    QTest::newRow("precedence") << QStringLiteral("select 10 - 6 / 2 * 3 from t")
                                << QStringLiteral("select 10 - \"ora_div\"(6, 2) * 3 from t");
    // a / b / c groups as (a / b) / c, so the first division nests as the left argument of the
    // second.
    QTest::newRow("left associative")
        << QStringLiteral("select a / b / c from t")
        << QStringLiteral("select \"ora_div\"(\"ora_div\"(a, b), c) from t");
    QTest::newRow("product on the left") << QStringLiteral("select a * b / c from t")
                                         << QStringLiteral("select \"ora_div\"(a * b, c) from t");
    // The division becomes ora_div(b, c), and as an operand of || that may be a number it is then
    // wrapped in ora_text, while a + stays outside.
    QTest::newRow("sum binds looser")
        << QStringLiteral("select a + b / c || 'x' from t")
        << QStringLiteral("select a + \"ora_text\"(\"ora_div\"(b, c)) || 'x' from t");
    QTest::newRow("groups and calls")
        << QStringLiteral("select round((v * 100) / nvl(t.total, 1), 5) from t")
        << QStringLiteral("select round(\"ora_div\"((v * 100), nvl(t.total, 1)), 5) from t");
    // A unary minus on the right stays with its operand as -c. In 2 - -d / e the minus applies to
    // the division's result, so only d / e is wrapped.
    QTest::newRow("unary minus")
        << QStringLiteral("select a * -b / -c, 2 - -d / e from t")
        << QStringLiteral("select \"ora_div\"(a * -b, -c), 2 - -\"ora_div\"(d, e) from t");
    QTest::newRow("case operands")
        << QStringLiteral("select case when x > 0 then 1 else 2 end / sum(y), a / case when b = 0 "
                          "then 1 else b / 2 end from t")
        << QStringLiteral(
               "select \"ora_div\"(case when x > 0 then 1 else 2 end, sum(y)), "
               "\"ora_div\"(a, case when b = 0 then 1 else \"ora_div\"(b, 2) end) from t");
    // Parameters, sysdate and routine calls each count as one operand, so sysdate - 1 / 24 divides
    // only 1 by 24.
    QTest::newRow("parameters, pseudo-columns, routines")
        << QStringLiteral("select :a / :b, sysdate - 1 / 24, karve_mat.custo_medio(m, :d, e) * 2 / "
                          "3 x from t")
        << QStringLiteral("select \"ora_div\"(:a, :b), \"sysdate\"() - \"ora_div\"(1, 24), "
                          "\"ora_div\"(\"karve_mat.custo_medio\"(m, :d, e) * 2, 3) x from t");
    // An analytic call's over clause belongs to its operand on either side of /.
    QTest::newRow("analytic calls")
        << QStringLiteral("select sum(v) over (partition by g) / t.total, x / count(*) over () "
                          "from t")
        << QStringLiteral("select \"ora_div\"(sum(v) over (partition by g), t.total), "
                          "\"ora_div\"(x, count(*) over ()) from t");
    // Divisions inside comparisons in WHERE are rewritten like those in the select list.
    QTest::newRow("in a condition")
        << QStringLiteral("select 1 from t where a / b > 1 and c = d / 2")
        << QStringLiteral("select 1 from t where \"ora_div\"(a, b) > 1 and c = \"ora_div\"(d, 2)");
    // A line comment between an operand and / stays with the left operand, and the comma comes
    // after its line break so that it is not swallowed by the comment.
    QTest::newRow("line comment before the operator")
        << QStringLiteral("select a -- note\n / b from t")
        << QStringLiteral("select \"ora_div\"(a -- note\n, b) from t");
    // A slash inside a string or a block comment is not a division.
    QTest::newRow("slash in comment and string")
        << QStringLiteral("select 'a/b' /* c / d */ from t")
        << QStringLiteral("select 'a/b' /* c / d */ from t");
}

// Each division row expects exactly one statement.
void TestOracleDialectAdapter::division() {
    QFETCH(QString, oracle);
    QFETCH(QString, expected);
    QCOMPARE(OracleDialectAdapter::adapt(oracle), QStringList{expected});
}

void TestOracleDialectAdapter::leftAlone_data() {
    QTest::addColumn<QString>("oracle");
    QTest::newRow("look-alike names")
        << QStringLiteral("select user_id, dual_x, sysdate_col, t.user, t.sysdate, t.table, "
                          "t.dual from users t");
    QTest::newRow("quoted identifiers") << QStringLiteral("select \"USER\", \"SYSDATE\" from t");
    QTest::newRow("strings and comments")
        << QStringLiteral("select 'from dual', 'sysdate' /* from dual :x */ -- user\nfrom t");
    QTest::newRow("two-part names") << QStringLiteral("select e.codigo_empresa from "
                                                      "karve_fis.empresa e where e.ativa = 1");
    QTest::newRow("three-part column of another schema")
        << QStringLiteral("select outro.tabela.coluna from outro.tabela");
    QTest::newRow("with, union, order by")
        << QStringLiteral("with x as (select a from t) select a from x union all select b from u "
                          "order by 1");
    QTest::newRow("insert with column list")
        << QStringLiteral("insert into karve.t(a, b) select a, b from u");
    QTest::newRow("create table with columns")
        << QStringLiteral("create table karve_ger.t (a integer, b date)");
    QTest::newRow("count star") << QStringLiteral("select count(*), t.* from t");
    // A block with IF is not a plain list of calls, so it passes through whole rather than partly
    // rewritten.
    QTest::newRow("anonymous block not understood")
        << QStringLiteral("BEGIN IF :a = 1 THEN karve.p; END IF; END;");
    // An assignment is not a call either, so the block stays as written.
    QTest::newRow("assignment in a block") << QStringLiteral("BEGIN x := 1; END;");
    // Blob literals such as x'' are not empty string literals, so they are not turned into NULL.
    QTest::newRow("blob literals") << QStringLiteral("insert into t values (x'', X'', x'4b61')");
}

// Look-alikes stay as written; what is not understood passes through whole.
void TestOracleDialectAdapter::leftAlone() {
    // The output must be exactly one statement equal to the input.
    QFETCH(QString, oracle);
    QCOMPARE(OracleDialectAdapter::adapt(oracle), QStringList{oracle});
}

namespace {

// decode(x, 1, decode(x, 1, ... 7 ..., 0), 0): each level one search, the
// next level as its result.
QString nestedDecode(int levels) {
    // For levels = 2 this gives select decode(x, 1, decode(x, 1, 7, 0), 0) from t.
    return QStringLiteral("select ") + QStringLiteral("decode(x, 1, ").repeated(levels) +
           QStringLiteral("7") + QStringLiteral(", 0)").repeated(levels) +
           QStringLiteral(" from t");
}

// decode(decode(...), 1, 2, 3, 4, 5): the expression repeats once per search.
QString decodeInExpression(int levels) {
    // For levels = 2 this gives select decode(decode(x, 1, 2, 3, 4, 5), 1, 2, 3, 4, 5) from t.
    // Each level has two searches, 1 and 3, so if every search repeats the expression, the text
    // doubles per level and 40 levels would hold about 2^40 copies of x.
    return QStringLiteral("select ") + QStringLiteral("decode(").repeated(levels) +
           QStringLiteral("x") + QStringLiteral(", 1, 2, 3, 4, 5)").repeated(levels) +
           QStringLiteral(" from t");
}

} // namespace

// Each row names the exact message adapt must throw.
void TestOracleDialectAdapter::limits_data() {
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("error");
    const QString tooDeep =
        QStringLiteral("SQL statement nested too deeply (more than 128 levels)");
    // 129 open parentheses are one level past the 128 the message allows.
    QTest::newRow("parentheses") << QString(QStringLiteral("select ") +
                                            QString(129, QLatin1Char('(')) + QStringLiteral("1") +
                                            QString(129, QLatin1Char(')')))
                                 << tooDeep;
    // 20000 parentheses that never close are reported as too deep, not as unbalanced.
    QTest::newRow("unclosed parentheses")
        << QString(QStringLiteral("select ") + QString(20000, QLatin1Char('('))) << tooDeep;
    // Only 65 parentheses open here, yet the depth limit is passed, so each CASE adds a level of
    // its own on top of its parenthesis: 65 × 2 = 130 levels.
    QTest::newRow("case in parentheses")
        << QString(QStringLiteral("select ") + QStringLiteral("(case when a then ").repeated(65) +
                   QStringLiteral("1") + QStringLiteral(" end)").repeated(65))
        << tooDeep;
    // Each nested decode adds at least one level, so 2000 of them pass 128 long before the output
    // could grow.
    QTest::newRow("2,000 nested decodes") << nestedDecode(2000) << tooDeep;
    // Forty levels stay within the depth limit, but the doubling described at decodeInExpression
    // trips the size limit instead.
    QTest::newRow("decodes in the expression")
        << decodeInExpression(40) << QStringLiteral("SQL statement too large once rewritten");
}

// Past the limits the adapter refuses at once, with a message, instead of
// running out of stack or memory.
void TestOracleDialectAdapter::limits() {
    // Any exception other than EDatabaseError escapes the catch and fails the test, as a
    // successful adapt does through QFAIL.
    QFETCH(QString, oracle);
    QFETCH(QString, error);
    try {
        OracleDialectAdapter::adapt(oracle);
        QFAIL("adapted");
    } catch (const karve::EDatabaseError& e) {
        QCOMPARE(e.message(), error);
    }
}

// 120 levels stay under the limit. All 120 decodes become CASE tests in order, the innermost
// result 7 is closed by two ELSE 0 END, and no decode( is left in the text.
void TestOracleDialectAdapter::nestedDecodes() {
    const QString sql = OracleDialectAdapter::adapt(::nestedDecode(120)).value(0);
    QCOMPARE(sql.count(QStringLiteral("CASE WHEN \"decode_eq\"(x, 1) THEN ")), 120);
    QVERIFY(sql.contains(QStringLiteral("THEN 7 ELSE 0 END ELSE 0 END")));
    QVERIFY(!sql.contains(QStringLiteral("decode(")));
}

// On Postgres, calls to saldo_anterior and estoque_atual_almoxarifado that share keys become one
// LEFT JOIN of saldos_anteriores over both days, aliased karve_junta_1. Here one call uses
// trunc(:d) - 1 and the other trunc(:d). Each call then reads a column of that join: the earlier
// day's value for saldo_anterior and the later day's for the other call.
void TestOracleDialectAdapter::stockRoutineJoins_data() {
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("expected");
    const QString balanceJoin = QStringLiteral(
        "LEFT JOIN \"karve_mat.saldos_anteriores\"(trunc(:d) - 1, trunc(:d)) AS "
        "\"karve_junta_1\"(\"karve_junta_1_material\", \"karve_junta_1_almoxarifado\", "
        "\"karve_junta_1_valor\", \"karve_junta_1_outro_dia\") ON "
        "\"karve_junta_1\".\"karve_junta_1_material\" = e.codigo_material AND "
        "\"karve_junta_1\".\"karve_junta_1_almoxarifado\" = a.codigo_almoxarifado ");
    // before reads the balance for trunc(:d) - 1 and is used twice here, both times from the one
    // join.
    const QString before = QStringLiteral("\"karve_junta_1\".\"karve_junta_1_valor\"");
    const QString after = QStringLiteral("\"karve_junta_1\".\"karve_junta_1_outro_dia\"");
    // The join is placed after the statement's existing join and before WHERE, and its ON clause
    // matches the calls' two key columns.
    QTest::newRow("one join for the same balances on two days, under both names")
        << QStringLiteral("select nvl(karve_mat.saldo_anterior(e.codigo_material, "
                          "a.codigo_almoxarifado, trunc(:d) - 1), 0) p, "
                          "karve_mat.estoque_atual_almoxarifado(e.codigo_material, "
                          "a.codigo_almoxarifado, trunc(:d)) * "
                          "karve_mat.saldo_anterior(e.codigo_material, a.codigo_almoxarifado, "
                          "trunc(:d) - 1) q from karve_mat.estoque e join karve_mat.almoxarifado "
                          "a on a.codigo_almoxarifado = e.codigo_almoxarifado where "
                          "e.codigo_material > 0")
        << QString(QStringLiteral("select nvl(") + before + QStringLiteral(", 0) p, ") + after +
                   QStringLiteral(" * ") + before +
                   QStringLiteral(" q from karve_mat.estoque e join karve_mat.almoxarifado a "
                                  "on a.codigo_almoxarifado = e.codigo_almoxarifado ") +
                   balanceJoin + QStringLiteral("where e.codigo_material > 0"));
    // A scalar subquery over table(ppl_saldo_estoque_atual(...)) becomes the valor column of a
    // join of saldos_estoque_atual, called with :d and NULL and keyed on the call's three column
    // arguments. The join goes inside the WITH body, before its closing parenthesis.
    QTest::newRow("the quantity's scalar subquery, in a WITH")
        << QStringLiteral("with x as (select (select s.quantidade from table("
                          "karve_mat.pkg_saldo_estoque.ppl_saldo_estoque_atual(a.codigo_empresa, "
                          "a.codigo_almoxarifado, e.codigo_material, :d)) s) q from estoque e "
                          "join almoxarifado a on a.id = e.id) select q from x")
        << QStringLiteral(
               "with x as (select \"karve_junta_1\".\"karve_junta_1_valor\" q from estoque e "
               "join almoxarifado a on a.id = e.id LEFT JOIN "
               "\"karve_mat.pkg_saldo_estoque.saldos_estoque_atual\"(:d, NULL) AS "
               "\"karve_junta_1\"(\"karve_junta_1_empresa\", \"karve_junta_1_almoxarifado\", "
               "\"karve_junta_1_material\", \"karve_junta_1_valor\", "
               "\"karve_junta_1_outro_dia\") ON "
               "\"karve_junta_1\".\"karve_junta_1_empresa\" = a.codigo_empresa AND "
               "\"karve_junta_1\".\"karve_junta_1_almoxarifado\" = a.codigo_almoxarifado AND "
               "\"karve_junta_1\".\"karve_junta_1_material\" = e.codigo_material ) select q "
               "from x");
    // Each of these keeps calling the routine per row.
    const QString call = QStringLiteral("karve_mat.custo_medio(e.m, :d, e.c)");
    // The quoted form every row below expects in place of call on the Postgres target.
    const QString called = QStringLiteral("\"karve_mat.custo_medio\"(e.m, :d, e.c)");
    // In the rows from here the call stays, because the day comes from the row, a key is a
    // literal, or the call sits under sum with grouping. It also stays when the block reads e.*,
    // its tables are comma-joined, its keys belong to an enclosing query, or the call is in WHERE.
    QTest::newRow("day of the row") << QStringLiteral("select karve_mat.custo_medio(e.m, e.d, e.c) "
                                                      "from t e")
                                    << QStringLiteral("select \"karve_mat.custo_medio\"(e.m, e.d, "
                                                      "e.c) from t e");
    QTest::newRow("key not a column")
        << QStringLiteral("select karve_mat.custo_medio(10, :d, e.c) from t e")
        << QStringLiteral("select \"karve_mat.custo_medio\"(10, :d, e.c) from t e");
    // The call stays inside the sum, but the sum itself still takes the exact form serverSum
    // builds.
    QTest::newRow("grouped") << QString(QStringLiteral("select sum(") + call +
                                        QStringLiteral(") from t e group by e.m"))
                             << QString(QStringLiteral("select ") + serverSum(called) +
                                        QStringLiteral(" from t e group by e.m"));
    QTest::newRow("star") << QString(QStringLiteral("select e.*, ") + call +
                                     QStringLiteral(" from t e"))
                          << QString(QStringLiteral("select e.*, ") + called +
                                     QStringLiteral(" from t e"));
    QTest::newRow("comma join") << QString(QStringLiteral("select ") + call +
                                           QStringLiteral(" from t e, u"))
                                << QString(QStringLiteral("select ") + called +
                                           QStringLiteral(" from t e, u"));
    QTest::newRow("keys of an enclosing query")
        << QStringLiteral("select (select karve_mat.custo_medio(e.m, :d, e.c) from u) from t e")
        << QStringLiteral(
               "select (select \"karve_mat.custo_medio\"(e.m, :d, e.c) from u) from t e");
    QTest::newRow("in WHERE") << QString(QStringLiteral("select 1 from t e where ") + call +
                                         QStringLiteral(" > 0"))
                              << QString(QStringLiteral("select 1 from t e where ") + called +
                                         QStringLiteral(" > 0"));
}

// On the server a stock routine called once per row on one day becomes a join
// of that day's balances; wherever a join could change the rows or the names
// the statement sees, the call stays.
void TestOracleDialectAdapter::stockRoutineJoins() {
    // Only the Postgres target gets the join: the default output must have no join on a karve_
    // routine, and the PostgresPerCall output no karve_junta alias.
    QFETCH(QString, oracle);
    QFETCH(QString, expected);
    QCOMPARE(OracleDialectAdapter::adapt(oracle, OracleDialectAdapter::Target::Postgres),
             QStringList{expected});
    QCOMPARE(OracleDialectAdapter::adapt(oracle).value(0).contains(QLatin1String("JOIN \"karve_")),
             false);
    // A server database without the balances of every key keeps the calls.
    QCOMPARE(OracleDialectAdapter::adapt(oracle, OracleDialectAdapter::Target::PostgresPerCall)
                 .value(0)
                 .contains(QLatin1String("karve_junta")),
             false);
}

// On Postgres, sum(quantidade_convertida(m, q, u)) whose keys are columns of the block becomes q
// cast to double precision times the joined factor. The factor falls back to 1 when no row of
// conversao_unidade matches. That join, aliased karve_conversao_1, goes before WHERE.
void TestOracleDialectAdapter::conversionJoins_data() {
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("expected");
    const QString call = QStringLiteral(
        "karve_mat.pkg_conta_corrente_estoque.quantidade_convertida(i.m, i.q * 2, i.u)");
    const QString called = QStringLiteral(
        "\"karve_mat.pkg_conta_corrente_estoque.quantidade_convertida\"(i.m, i.q * 2, i.u)");
    const QString product = QStringLiteral(
        "CAST(i.q * 2 AS double precision) * coalesce(\"karve_conversao_1\".fator, 1)");
    const QString join = QStringLiteral(
        "LEFT JOIN karve_mat.conversao_unidade \"karve_conversao_1\" ON "
        "\"karve_conversao_1\".codigo_material = i.m AND \"karve_conversao_1\".unidade = i.u ");
    // The join follows the block's existing join, and nvl around the sum is kept.
    QTest::newRow("sum of a grouped block")
        << QString(QStringLiteral("select g, nvl(sum(") + call +
                   QStringLiteral("), 0) p from item i join nota n on n.id = i.n where n.s = 'F' "
                                  "group by g"))
        << QString(QStringLiteral("select g, nvl(") + serverSum(product) +
                   QStringLiteral(", 0) p from item i join nota n on n.id = i.n ") + join +
                   QStringLiteral("where n.s = 'F' group by g"));
    // Inside a WITH body the join goes before the body's closing parenthesis.
    QTest::newRow("sum of a block in a WITH")
        << QString(QStringLiteral("with c as (select sum(") + call +
                   QStringLiteral(") p from item i) select p from c"))
        << QString(QStringLiteral("with c as (select ") + serverSum(product) +
                   QStringLiteral(" p from item i ") + join + QStringLiteral(") select p from c"));
    // Each of these keeps calling the routine per row.
    QTest::newRow("outside a sum")
        << QString(QStringLiteral("select ") + call + QStringLiteral(" from item i"))
        << QString(QStringLiteral("select ") + called + QStringLiteral(" from item i"));
    // When the call is only part of the sum's argument, it stays a call inside the exact sum.
    QTest::newRow("part of a sum's argument")
        << QString(QStringLiteral("select sum(1 + ") + call + QStringLiteral(") from item i"))
        << QString(QStringLiteral("select ") + serverSum(QStringLiteral("1 + ") + called) +
                   QStringLiteral(" from item i"));
    // A literal key cannot match a join, so the call stays, still summed exactly.
    QTest::newRow("key not a column")
        << QStringLiteral("select sum(karve_mat.pkg_conta_corrente_estoque.quantidade_convertida("
                          "10, i.q, i.u)) from item i")
        << QString(QStringLiteral("select ") +
                   serverSum(QStringLiteral("\"karve_mat.pkg_conta_corrente_estoque."
                                            "quantidade_convertida\"(10, i.q, i.u)")) +
                   QStringLiteral(" from item i"));
    QTest::newRow("comma join") << QString(QStringLiteral("select sum(") + call +
                                           QStringLiteral(") from item i, nota n"))
                                << QString(QStringLiteral("select ") + serverSum(called) +
                                           QStringLiteral(" from item i, nota n"));
    // The inner block reads keys of the enclosing query, so no join is added there.
    QTest::newRow("keys of an enclosing query")
        << QString(QStringLiteral("select (select sum(") + call +
                   QStringLiteral(") from nota n) from item i"))
        << QString(QStringLiteral("select (select ") + serverSum(called) +
                   QStringLiteral(" from nota n) from item i"));
}

// On the server a unit conversion summed over a block's rows joins the
// factors instead of looking each one up; elsewhere the call stays.
void TestOracleDialectAdapter::conversionJoins() {
    // The default output must not join conversao_unidade.
    QFETCH(QString, oracle);
    QFETCH(QString, expected);
    QCOMPARE(OracleDialectAdapter::adapt(oracle, OracleDialectAdapter::Target::Postgres),
             QStringList{expected});
    QVERIFY(
        !OracleDialectAdapter::adapt(oracle).value(0).contains(QLatin1String("JOIN karve_mat")));
}

// On Postgres, to_number(col) IS NOT NULL on a bare column becomes a check that the column is not
// null and then either matches plain digits, for texts under 300 bytes, or passes to_number. Other
// uses keep to_number as written.
void TestOracleDialectAdapter::numberChecks_data() {
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a column's text checked")
        << QStringLiteral("select 1 from t v where (v.c is null or to_number(v.c) is not null)")
        << QStringLiteral("select 1 from t v where (v.c is null or (v.c IS NOT NULL AND "
                          "((octet_length(v.c) < 300 AND v.c ~ '^[0-9]+$') OR to_number(v.c) IS "
                          "NOT NULL)))");
    // Each of these keeps to_number as it is.
    QTest::newRow("the number itself") << QStringLiteral("select to_number(v.c) from t v")
                                       << QStringLiteral("select to_number(v.c) from t v");
    QTest::newRow("an expression")
        << QStringLiteral("select 1 from t v where to_number(v.c || 'x') is not null")
        << QStringLiteral("select 1 from t v where to_number(v.c || 'x') is not null");
    QTest::newRow("is null") << QStringLiteral("select 1 from t v where to_number(v.c) is null")
                             << QStringLiteral("select 1 from t v where to_number(v.c) is null");
}

// On the server a check that a column's text is a number tells plain digits
// by their pattern; the rest still goes through to_number.
void TestOracleDialectAdapter::numberChecks() {
    // Expects each row's text on both Postgres targets and no octet_length in the default output.
    serverRewrite(QLatin1String("octet_length"));
}

// On Postgres the value list's table moves to pg_temp. A single-column IN (SELECT ...) on it that
// does not read the outer row becomes = ANY (ARRAY(SELECT ...)). The rows that keep IN still move
// the table.
void TestOracleDialectAdapter::valueListArrays_data() {
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("expected");
    QTest::newRow("in") << QStringLiteral("select 1 from t a where a.k IN (SELECT c.numero FROM "
                                          "karve.clausula_in c WHERE c.chave = 1)")
                        << QStringLiteral(
                               "select 1 from t a where a.k = ANY (ARRAY(SELECT c.numero FROM "
                               "pg_temp.clausula_in c WHERE c.chave = 1))");
    // Upper-case keywords, a parameter and a line break inside the sub-select keep their spelling;
    // only the schema and the IN wrapping change.
    QTest::newRow("a parameter, upper case, a line break")
        << QStringLiteral("SELECT 1 FROM T WHERE K IN (SELECT NUMERO FROM KARVE.CLAUSULA_IN\n"
                          "WHERE CHAVE = :c AND NUMERO IS NOT NULL)")
        << QStringLiteral("SELECT 1 FROM T WHERE K = ANY (ARRAY(SELECT NUMERO FROM "
                          "pg_temp.CLAUSULA_IN\nWHERE CHAVE = :c AND NUMERO IS NOT NULL))");
    // Each of these keeps its IN: NOT IN, or a sub-select that names the
    // outer row, reads another table or gives more than one column.
    QTest::newRow("not in")
        << QStringLiteral("select 1 from t g where g.k not in (select c.numero from "
                          "karve.clausula_in c where c.chave = 3 and c.numero is not null)")
        << QStringLiteral("select 1 from t g where g.k not in (select c.numero from "
                          "pg_temp.clausula_in c where c.chave = 3 and c.numero is not null)");
    QTest::newRow("correlated") << QStringLiteral(
                                       "select 1 from t a where a.k in (select c.numero from "
                                       "karve.clausula_in c where c.chave = a.j)")
                                << QStringLiteral(
                                       "select 1 from t a where a.k in (select c.numero from "
                                       "pg_temp.clausula_in c where c.chave = a.j)");
    // j is unqualified and is taken as the outer row's column, so the IN stays.
    QTest::newRow("an outer column unqualified")
        << QStringLiteral("select 1 from t a where a.k in (select numero from "
                          "karve.clausula_in where chave = j)")
        << QStringLiteral("select 1 from t a where a.k in (select numero from "
                          "pg_temp.clausula_in where chave = j)");
    QTest::newRow("another table")
        << QStringLiteral("select 1 from t a where a.k in (select c.numero from "
                          "karve.clausula_in c join u on u.x = c.numero)")
        << QStringLiteral("select 1 from t a where a.k in (select c.numero from "
                          "pg_temp.clausula_in c join u on u.x = c.numero)");
    // A sub-select of two columns cannot become one array, so the IN stays.
    QTest::newRow("two columns")
        << QStringLiteral("select 1 from t a where (a.k, a.j) in (select c.numero, c.chave "
                          "from karve.clausula_in c)")
        << QStringLiteral("select 1 from t a where (a.k, a.j) in (select c.numero, c.chave "
                          "from pg_temp.clausula_in c)");
    // A list of literal values has no sub-select and stays.
    QTest::newRow("a list of values") << QStringLiteral("select 1 from t a where a.k in (1, 2)")
                                      << QStringLiteral("select 1 from t a where a.k in (1, 2)");
}

// On the server a value list's membership is read through an array; the
// stand-in keeps the sub-select.
void TestOracleDialectAdapter::valueListArrays() {
    // Expects each row's text on both Postgres targets and no ARRAY in the default output.
    serverRewrite(QLatin1String("ARRAY"));
}

// On Postgres, greatest and least become a scalar subquery over unnest of an array of the
// arguments. count(*) = count(karve_v) only when no argument is null: for greatest(1, null, 3) the
// counts are 3 and 2, so the CASE gives null rather than 3.
void TestOracleDialectAdapter::greatestLeastNulls_data() {
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("expected");
    QTest::newRow("greatest")
        << QStringLiteral("select greatest(a, :p, 3) from t")
        << QStringLiteral("select (SELECT CASE WHEN count(*) = count(karve_v) THEN max(karve_v) "
                          "END AS greatest FROM unnest(ARRAY[a, :p, 3]) AS karve_g(karve_v)) "
                          "from t");
    // The inner least is rewritten into its own subquery, which then becomes an array element of
    // the outer greatest; upper- and lower-case spellings both match.
    QTest::newRow("least inside greatest")
        << QStringLiteral("select GREATEST(least(a, b), c) from t")
        << QStringLiteral("select (SELECT CASE WHEN count(*) = count(karve_v) THEN max(karve_v) "
                          "END AS greatest FROM unnest(ARRAY[(SELECT CASE WHEN count(*) = "
                          "count(karve_v) THEN min(karve_v) END AS least FROM unnest(ARRAY[a, "
                          "b]) AS karve_g(karve_v)), c]) AS karve_g(karve_v)) from t");
    // A qualified column and a bare name without ( are not calls.
    QTest::newRow("a column of that name") << QStringLiteral("select t.greatest, least from t")
                                           << QStringLiteral("select t.greatest, least from t");
}

// On the server greatest and least are null when an argument is, as on the
// host; the stand-in's own functions already are.
void TestOracleDialectAdapter::greatestLeastNulls() {
    // Expects each row's text on both Postgres targets and no unnest in the default output.
    serverRewrite(QLatin1String("unnest"));
}

// Each row lists text pieces that must appear in order in the Postgres output, and the number of
// AS numeric) casts it must hold, which is one per sum rewritten.
void TestOracleDialectAdapter::exactSums_data() {
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QStringList>("pieces"); // each in the server's text, in this order
    QTest::addColumn<int>("decimalSums");    // sums of numeric in it
    // A sum over an expression wraps the expression in parentheses before casting it.
    QTest::newRow("a sum") << QStringLiteral("select SUM(v.a + 1) s from t v group by v.g")
                           << QStringList{QStringLiteral(
                                  "select CAST(sum(CAST((v.a + 1) AS numeric)) AS double "
                                  "precision) s from t v group by v.g")}
                           << 1;
    // DISTINCT moves in front of the cast, so distinctness is judged on the numeric values.
    QTest::newRow("distinct terms")
        << QStringLiteral("select sum(distinct v.a) from t v")
        << QStringList{QStringLiteral("select CAST(sum(DISTINCT CAST((v.a) AS numeric)) AS double "
                                      "precision) from t v")}
        << 1;
    // The over clause sits inside the outer cast right after sum's closing parenthesis, so the
    // window still applies to sum.
    QTest::newRow("over a window: the clause inside")
        << QStringLiteral("select round(sum(v.a) over (partition by v.g), 3) from t v")
        << QStringList{QStringLiteral("select round(CAST(sum(CAST((v.a) AS numeric)) over "
                                      "(partition by v.g) AS double precision), 3) from t v")}
        << 1;
    // The inner sum is rewritten first, then cast to numeric as the outer sum's argument, which
    // gives two casts.
    QTest::newRow("a sum inside a sum's argument")
        << QStringLiteral("select sum(sum(v.a)) over () from t v group by v.g")
        << QStringList{QStringLiteral("select CAST(sum(CAST((CAST(sum(CAST((v.a) AS numeric)) AS "
                                      "double precision)) AS numeric)) over () AS double "
                                      "precision) from t v group by v.g")}
        << 2;
    // avg becomes the exact sum divided through ora_div by the count of non-null terms, and nullif
    // turns a zero count into null.
    QTest::newRow("an average: the exact sum over the count")
        << QStringLiteral("select avg(v.a) from t v")
        << QStringList{QStringLiteral("select (\"ora_div\"(CAST(sum(CAST((v.a) AS numeric)) AS "
                                      "double precision), nullif(count((v.a)), 0))) from t v")}
        << 1;
    // Not the aggregate: a column or a qualified name.
    QTest::newRow("a column named sum")
        << QStringLiteral("select v.sum from t v")
        << QStringList{QStringLiteral("select v.sum from t v")} << 0;
    // x.sum is a routine call, quoted as one name like the others, and its argument is not cast.
    QTest::newRow("a routine named sum") << QStringLiteral("select x.sum(v.a) from t v")
                                         << QStringList{QStringLiteral("\"x.sum\"(v.a)")} << 0;
}

// On the server every sum adds the terms' decimals, as the stand-in's sum
// does; the stand-in's own statement keeps SUM, which it replaces itself.
void TestOracleDialectAdapter::exactSums() {
    QFETCH(QString, oracle);
    QFETCH(QStringList, pieces);
    QFETCH(int, decimalSums);
    // Both Postgres targets must give one statement. Each piece is searched from where the
    // previous piece started, so the pieces must appear in the listed order.
    for (const auto target :
         {OracleDialectAdapter::Target::Postgres, OracleDialectAdapter::Target::PostgresPerCall}) {
        const QStringList adapted = OracleDialectAdapter::adapt(oracle, target);
        QCOMPARE(adapted.size(), 1);
        const QString& server = adapted.first();
        qsizetype at = 0;
        for (const QString& piece : pieces) {
            at = server.indexOf(piece, at);
            QVERIFY2(at >= 0, qPrintable(piece + QStringLiteral(" not in ") + server));
        }
        // Counting the casts catches a sum rewritten twice or left out.
        QCOMPARE(server.count(QLatin1String("AS numeric)")), decimalSums);
    }
    // The default output keeps SUM and holds no numeric cast.
    QVERIFY(!OracleDialectAdapter::adapt(oracle).value(0).contains(QLatin1String("numeric")));
}

namespace {

// count pieces made by piece(i), joined by joint.
QString repeatedPieces(int count, const QString& head, const char* piece, const QString& joint,
                       const QString& tail) {
    // For count 2, head SELECT, piece a%1 / b, joint ", " and tail " FROM t", this gives SELECT a1
    // / b, a2 / b FROM t.
    QStringList pieces;
    for (int i = 1; i <= count; ++i)
        pieces << QString::fromLatin1(piece).arg(i);
    return head + pieces.join(joint) + tail;
}

} // namespace

// Rows of thousands of repeated pieces, one kind of rewrite each, with the target stored as an int
// and cast back to Target in the test.
void TestOracleDialectAdapter::longStatements_data() {
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<int>("target");
    const auto sqlite = static_cast<int>(OracleDialectAdapter::Target::Sqlite);
    const auto postgres = static_cast<int>(OracleDialectAdapter::Target::Postgres);
    const QString unionAll = QStringLiteral(" UNION ALL ");
    // 3000 selects of about 37 characters each, counting the UNION ALL between them, make some
    // 110000 characters.
    const QString selects =
        repeatedPieces(3000, QString(), "SELECT %1 AS n FROM dual", unionAll, QString());
    QTest::newRow("selects from dual") << selects << sqlite;
    QTest::newRow("selects from dual, server") << selects << postgres;
    QTest::newRow("table functions")
        << repeatedPieces(3000, QString(), "SELECT s.q FROM table(karve_mat.pkg.f(%1)) s", unionAll,
                          QString())
        << sqlite;
    // 3000 number checks joined by AND on the Postgres target.
    QTest::newRow("number checks, server")
        << repeatedPieces(3000, QStringLiteral("SELECT 1 FROM t WHERE "),
                          "to_number(t.c%1) IS NOT NULL", QStringLiteral(" AND "), QString())
        << postgres;
    // 10000 parameters in one IN list on the Postgres target.
    QTest::newRow("parameters") << repeatedPieces(10000,
                                                  QStringLiteral("SELECT 1 FROM t WHERE c IN ("),
                                                  ":p%1", QStringLiteral(", "), QStringLiteral(")"))
                                << postgres;
    // 5000 divisions, each becoming its own ora_div call.
    QTest::newRow("divisions") << repeatedPieces(5000, QStringLiteral("SELECT "), "a%1 / b",
                                                 QStringLiteral(", "), QStringLiteral(" FROM t"))
                               << sqlite;
    // 3000 decodes, each becoming its own CASE.
    QTest::newRow("decodes") << repeatedPieces(3000, QStringLiteral("SELECT "),
                                               "decode(a, %1, 'x', 'y')", QStringLiteral(", "),
                                               QStringLiteral(" FROM t"))
                             << sqlite;
}

// A long statement costs the rewrite memory in proportion to its length: a
// pass that copies the whole statement for each piece it rewrites allocates
// gigabytes here.
void TestOracleDialectAdapter::longStatements() {
#ifndef KARVE_COUNTS_ALLOCATIONS
    // The counts are not kept in a sanitizer build, so the test skips there.
    QSKIP("allocations are not counted in a sanitizer build");
#else
    QFETCH(QString, oracle);
    QFETCH(int, target);
    // The window covers only the adapt call, so allocations by QFETCH and the checks afterwards
    // are not counted.
    const qint64 before = allocatedBytes.load();
    const QStringList out =
        OracleDialectAdapter::adapt(oracle, static_cast<OracleDialectAdapter::Target>(target));
    const qint64 bytes = allocatedBytes.load() - before;
    QCOMPARE(out.size(), 1);
    // The limit is 2000 bytes per input character. The 110000-character statement of selects may
    // use about 220 million bytes, while copying its 220 KB once per piece would take some 660 MB
    // in a single pass.
    QVERIFY2(
        bytes < 2000 * oracle.size(),
        qPrintable(
            QStringLiteral("%1 bytes allocated for %2 characters").arg(bytes).arg(oracle.size())));
#endif
}

QTEST_GUILESS_MAIN(TestOracleDialectAdapter)
#include "tst_oracledialectadapter.moc"

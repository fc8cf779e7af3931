// Host routines of the stand-in on a tiny fixture: an empty database plus the
// few rows each case needs.

#include "DateTimeValue.h"
#include "Exception.h"
#include "HostRoutines.h"
#include "SqliteStatement.h"
#include "StandInDatabase.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

using namespace karve;
using namespace karve::standin;

namespace {

// A fixed day in the day-number form the routines take. D + 1 is the next day, and a fraction is a
// time of day, as in D + 23.0/24 for 23:00.
const double D = DateTimeValue::fromDate(QDate(2026, 3, 10));

// One value from a query with positional parameters; an invalid QVariant for
// SQL null, the server's message as an exception on failure.
QVariant scalar(sqlite3* db, const QString& sql, const QVariantList& params = {}) {
    // Parameters bind by position starting at 1. A null QVariant binds SQL null, doubles and whole
    // numbers keep their numeric type, and anything else binds as text.
    SqliteStatement st(db, sql);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& p = params.at(i);
        if (p.isNull())
            st.bind(i + 1, nullptr);
        else if (p.typeId() == QMetaType::Double)
            st.bind(i + 1, p.toDouble());
        else if (p.typeId() == QMetaType::Int || p.typeId() == QMetaType::LongLong)
            st.bind(i + 1, p.toLongLong());
        else
            st.bind(i + 1, p.toString());
    }
    // No row and a null first column both give an invalid QVariant, so tests cannot tell "no row"
    // from "null" apart.
    if (!st.step() || st.isNull(0))
        return QVariant();
    // Keeps SQLite's storage class: integers come back as qint64 and reals as double. This is what
    // lets tests compare the type of a written value with the type of a read one.
    switch (sqlite3_column_type(st.handle(), 0)) {
    case SQLITE_INTEGER:
        return st.columnInt64(0);
    case SQLITE_FLOAT:
        return st.columnDouble(0);
    default:
        return st.columnText(0);
    }
}

// Returns the message of the EDatabaseError raised while running sql, or an empty string if it
// runs without error. Any other exception passes through.
QString failureOf(sqlite3* db, const QString& sql, const QVariantList& params = {}) {
    try {
        scalar(db, sql, params);
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TstStandinRoutines : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared connection with the routines installed, opened in initTestCase and closed in
    // cleanupTestCase. Tests that add rows through it delete them again.
    sqlite3* m_db = nullptr;

    void exec(const QString& sql) { SqliteStatement::execute(m_db, sql); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        StandInDatabase::CreateOptions options;
        // The role password checked later by setRole and passwordIsNotStoredInClear.
        options.rolePassword = QStringLiteral("s3gredo");
        StandInDatabase::create(m_dir.path(), options);
        m_db = StandInDatabase::openRaw(m_dir.path());
        // Installs the routines for user "karve" on this connection. permissaoEmpresa relies on
        // that user name.
        HostRoutines::install(m_db, QStringLiteral("karve"));
        // D is written into the SQL as a whole number with no decimals, so the fixture rows and
        // the bound D parameter name the same day.
        const QString d = QString::number(D, 'f', 0);
        // Fixture used by the stock cases. In company 1, warehouse 1, material 10 moves +5/+50 at
        // 23:00 on D and −2/−20 at 08:00 on D+1. The same material enters warehouse 2 with
        // 7/70/1400, and warehouse 3 of company 2 with 1/10/9999. Material 20 only leaves;
        // material 30 has 1 and 0.25.
        exec(QStringLiteral(
                 // company 1, warehouse 1, material 10: in at 23:00 of D, out the next morning
                 "insert into karve_mat.movimento_estoque (codigo_empresa, codigo_almoxarifado, "
                 "codigo_material, data, quantidade, peso, valor) values "
                 "(1, 1, 10, %1 + 23.0/24, 5, 50, 500),"
                 "(1, 1, 10, %1 + 1 + 8.0/24, -2, -20, 0),"
                 "(1, 2, 10, %1, 7, 70, 1400),"
                 "(2, 3, 10, %1, 1, 10, 9999),"
                 "(1, 1, 20, %1, -4, -40, 0),"
                 "(1, 1, 30, %1, 1, 2, 3), (1, 1, 30, %1 + 0.5, 0.25, 0.5, 1);"
                 "insert into karve_mat.conversao_unidade values (10, 'CX', 12.5);"
                 "insert into karve.usuario_empresa values ('KARVE', 1), ('OUTRO', 2);"
                 "insert into karve_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, "
                 "conta, classificacao, descricao) values "
                 "(1, 1, 1, '1', 'Ativo'), (2, 1, 2, '1.1', 'Circulante'), "
                 "(3, 1, 3, '1.10', 'Outros'), (4, 1, 4, '1.10.01', 'Outros 1'), "
                 "(5, 1, 5, '3', 'Receitas'), (6, 2, 6, '3.1', 'Receitas da filial');"
                 "insert into karve.mensagem_erro values "
                 "('ORA-01476', 'Divisão por zero.'), ('KARVE-00007', 'Período encerrado.');")
                 .arg(d));
    }

    // Fails if any statement of the shared connection is still open, including ones the routines
    // keep.
    void cleanupTestCase() { QCOMPARE(sqlite3_close(m_db), SQLITE_OK); }

    void stockFunctions_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QVariant>("expected");
        // A table-valued routine read through a scalar subquery, so no matching row gives SQL
        // null.
        const QString saldo =
            QStringLiteral("select (select quantidade from "
                           "\"karve_mat.pkg_saldo_estoque.ppl_saldo_estoque_atual\"(?, ?, ?, ?))");
        // The 23:00 movement on D counts for D, giving quantity 5.
        QTest::newRow("qty: 23:00 movement counts for its day")
            << saldo << QVariantList{1, 1, 10, D} << QVariant(5);
        QTest::newRow("qty: time of the asked date is cut")
            << saldo << QVariantList{1, 1, 10, D + 0.1} << QVariant(5);
        // On D+1 the −2 exit is included: 5 − 2 = 3.
        QTest::newRow("qty: next day sees the exit")
            << saldo << QVariantList{1, 1, 10, D + 1} << QVariant(3);
        // On D−1 nothing has moved yet, so the routine returns no row rather than a zero quantity.
        QTest::newRow("qty: no movement yet gives no row")
            << saldo << QVariantList{1, 1, 10, D - 1} << QVariant();
        // Warehouse 1 only has company 1 movements, so asking as company 2 finds nothing.
        QTest::newRow("qty: other company's warehouse")
            << saldo << QVariantList{2, 1, 10, D} << QVariant();
        // Material 30 sums 1 + 0.25 = 1.25, so the result is fractional.
        QTest::newRow("qty: whole and fractional quantities")
            << saldo << QVariantList{1, 1, 30, D} << QVariant(1.25);
        // A date given as "dd/mm/yyyy" text must act like D + 1 and give 3.
        QTest::newRow("qty: date as text")
            << saldo << QVariantList{1, 1, 10, "11/03/2026"} << QVariant(3);
        // saldo_anterior takes material, warehouse and date and sums the weight column: 50 for
        // material 10 in warehouse 1 on D.
        const QString anterior = QStringLiteral("select \"karve_mat.saldo_anterior\"(?, ?, ?)");
        QTest::newRow("saldo_anterior: day d")
            << anterior << QVariantList{10, 1, D} << QVariant(50);
        QTest::newRow("saldo_anterior: before any movement")
            << anterior << QVariantList{10, 1, D - 1} << QVariant();
        // Warehouse 3 has only a company 2 movement with weight 10, and saldo_anterior takes no
        // company argument.
        QTest::newRow("saldo_anterior: any company of the warehouse")
            << anterior << QVariantList{10, 3, D} << QVariant(10);
        // Also sums weight: on D+1 warehouse 1 holds 50 − 20 = 30.
        const QString atual =
            QStringLiteral("select \"karve_mat.estoque_atual_almoxarifado\"(?, ?, ?)");
        QTest::newRow("estoque_atual: next day")
            << atual << QVariantList{10, 1, D + 1} << QVariant(30);
        QTest::newRow("estoque_atual: unknown material")
            << atual << QVariantList{99, 1, D} << QVariant();
        // Takes material, date and company and returns value over weight of entries.
        const QString custo = QStringLiteral("select \"karve_mat.custo_medio\"(?, ?, ?)");
        // Company 1 entries of material 10 in warehouses 1 and 2 give (500 + 1400) / (50 + 70) =
        // 1900/120. The exit with value 0 and weight −20 is left out.
        QTest::newRow("custo_medio: entries of all warehouses of the company")
            << custo << QVariantList{10, D, 1} << QVariant(1900.0 / 120.0);
        // Company 2 has one entry, 9999 / 10 = 999.9.
        QTest::newRow("custo_medio: per company")
            << custo << QVariantList{10, D, 2} << QVariant(999.9);
        // Material 20 only has a negative weight, so there is nothing to divide by and the result
        // is null.
        QTest::newRow("custo_medio: no positive weight")
            << custo << QVariantList{20, D, 1} << QVariant();
        QTest::newRow("custo_medio: before any entry")
            << custo << QVariantList{10, D - 1, 1} << QVariant();
        const QString conv = QStringLiteral(
            "select \"karve_mat.pkg_conta_corrente_estoque.quantidade_convertida\"(?, ?, ?)");
        // A unit with a factor multiplies the quantity: 4 × 12.5 = 50.
        QTest::newRow("convert: factor of the unit")
            << conv << QVariantList{10, 4, "CX"} << QVariant(50.0);
        // A unit with no row in conversao_unidade leaves the quantity unchanged.
        QTest::newRow("convert: unit without factor")
            << conv << QVariantList{10, 4, "KG"} << QVariant(4);
    }

    void stockFunctions() {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(QVariant, expected);
        const QVariant got = scalar(m_db, sql, params);
        // Null has to match null exactly, and numbers are compared within 1e-9 whatever their
        // type.
        QCOMPARE(got.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE_LT(std::abs(got.toDouble() - expected.toDouble()), 1e-9);
    }

    // Inside a writing statement the routines read the movements afresh
    // instead of from the history they keep for reading statements; both
    // ways must give the same value of the same type.
    void stockFunctionsWhileWriting_data() { stockFunctions_data(); }

    // Reuses every stockFunctions row. The value stored through an insert ... select must equal
    // the plain select in both value and QVariant type.
    void stockFunctionsWhileWriting() {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        // The temp table has an untyped column, so the stored value keeps the storage class the
        // routine returned.
        exec(QStringLiteral("create temp table if not exists resultado (valor)"));
        exec(QStringLiteral("delete from resultado"));
        // Running the routine inside an insert puts it in a writing statement, the path that reads
        // movements afresh.
        scalar(m_db, QStringLiteral("insert into resultado ") + sql, params);
        const QVariant written = scalar(m_db, QStringLiteral("select valor from resultado"));
        const QVariant read = scalar(m_db, sql, params);
        // Compared before the values, so an integer against a real fails even when the numbers
        // agree.
        QCOMPARE(written.typeId(), read.typeId());
        QCOMPARE(written, read);
    }

    // A report asks for every material of a warehouse; past a few dozen the
    // warehouse is read whole. Both ways must give what a writing statement
    // reads afresh, including materials without movement and movements of
    // another company in the same warehouse.
    void wholeWarehouseReadMatchesSingleReads() {
        // Adds materials 1000–1099 to warehouse 5. Those divisible by 13 get no main movement.
        // Every seventh main movement is company 2, dated D−1, D or D+1 by x % 3. Multiples of 4
        // also get an entry three days before D.
        exec(
            QStringLiteral(
                "insert into karve_mat.movimento_estoque (codigo_empresa, codigo_almoxarifado, "
                "codigo_material, data, quantidade, peso, valor) "
                "with recursive m(x) as (select 1000 union all select x + 1 from m where x < 1099) "
                "select case when x % 7 = 0 then 2 else 1 end, 5, x, %1 + (x % 3) - 1, "
                "x % 5 + 0.5 * (x % 2), x % 11, 1 from m where x % 13 <> 0 "
                "union all select 1, 5, x, %1 - 3, 1, 1, 1 from m where x % 4 = 0")
                .arg(D));
        // One reading statement asks for all 100 materials, above the few dozen at which the
        // warehouse is read whole. It lists quantity and weight per material, with "-" for null.
        const QString sql = QStringLiteral(
            "with recursive m(x) as (select 1000 union all select x + 1 from m where x < 1099) "
            "select group_concat(x || ':' || coalesce(q, '-') || '/' || coalesce(p, '-'), ',') "
            "from (select x, (select quantidade from "
            "\"karve_mat.pkg_saldo_estoque.ppl_saldo_estoque_atual\"(1, 5, x, ?)) q, "
            "\"karve_mat.estoque_atual_almoxarifado\"(x, 5, ?) p from m order by x) "
            "union all select group_concat(x || ':' || coalesce(\"karve_mat.custo_medio\"(x, ?, "
            "1), '-'), ',') from m");
        // The same three D parameters fill the quantity, weight and cost calls.
        const QVariant read = scalar(m_db, sql, {D, D, D});
        exec(QStringLiteral("create temp table if not exists resultado (valor)"));
        exec(QStringLiteral("delete from resultado"));
        scalar(m_db, QStringLiteral("insert into resultado ") + sql, {D, D, D});
        const QVariant written = scalar(m_db, QStringLiteral("select valor from resultado"));
        QVERIFY(read.toString().contains(QLatin1String("1004:")));
        // The listing read by a plain select has to equal the one built inside the insert, where
        // movements are read afresh.
        QCOMPARE(read, written);
        // Removes the warehouse 5 rows so that later tests see only the fixture.
        exec(QStringLiteral(
            "delete from karve_mat.movimento_estoque where codigo_almoxarifado = 5"));
    }

    // The routines remember results within one reading statement only: a
    // movement written between two statements shows in the second.
    void stockResultsFollowWrites() {
        const QString sql =
            QStringLiteral("select \"karve_mat.estoque_atual_almoxarifado\"(77, 1, ?) + "
                           "\"karve_mat.estoque_atual_almoxarifado\"(77, 1, ?)");
        // Material 77 has no movement yet, so the sum of two nulls is null.
        QVERIFY(!scalar(m_db, sql, {D, D}).isValid());
        exec(QStringLiteral("insert into karve_mat.movimento_estoque (codigo_empresa, "
                            "codigo_almoxarifado, codigo_material, data, quantidade, peso, valor) "
                            "values (1, 1, 77, %1, 2, 5, 10)")
                 .arg(D));
        // After one movement of weight 5 each call gives 5, so the sum is 10. The routines must
        // not reuse the earlier null.
        QCOMPARE(scalar(m_db, sql, {D, D}).toDouble(), 10.0);
        exec(QStringLiteral("insert into karve_mat.movimento_estoque (codigo_empresa, "
                            "codigo_almoxarifado, codigo_material, data, quantidade, peso, valor) "
                            "values (1, 1, 77, %1, 1, 1, 1)")
                 .arg(D));
        // A second movement of weight 1 brings each call to 6, so the sum is 12.
        QCOMPARE(scalar(m_db, sql, {D, D}).toDouble(), 12.0);
        exec(QStringLiteral("delete from karve_mat.movimento_estoque where codigo_material = 77"));
    }

    // Inside a transaction the routines keep what they read from one reading
    // statement to the next, but not past a write of the connection itself;
    // another connection's commit shows once the transaction ends.
    void stockResultsFollowWritesInTransaction() {
        const QString sql =
            QStringLiteral("select \"karve_mat.estoque_atual_almoxarifado\"(78, 1, ?) || '/' || "
                           "\"karve_mat.custo_medio\"(78, ?, 1)");
        const QString insert =
            QStringLiteral("insert into karve_mat.movimento_estoque (codigo_empresa, "
                           "codigo_almoxarifado, codigo_material, data, quantidade, peso, valor) "
                           "values (1, 1, 78, %1, 1, %2, %3)");
        // Seeds material 78 with weight 4 and value 40 before the transaction: stock 4, cost 40/4
        // = 10.
        exec(insert.arg(D).arg(4).arg(40));
        // A second connection with its own routines, used to commit a movement while the first
        // connection is inside a transaction.
        sqlite3* other = StandInDatabase::openRaw(m_dir.path());
        HostRoutines::install(other, QStringLiteral("karve"));
        exec(QStringLiteral("begin"));
        // The value is built as "stock/cost" text, so it shows the real numbers on both sides of
        // the slash.
        QCOMPARE(scalar(m_db, sql, {D, D}).toString(), QStringLiteral("4.0/10.0"));
        exec(insert.arg(D).arg(6).arg(90));
        // A write of this connection in the transaction must drop what was kept. Weight 4 + 6 = 10
        // and value 40 + 90 = 130 give cost 130/10 = 13.
        QCOMPARE(scalar(m_db, sql, {D, D}).toString(), QStringLiteral("10.0/13.0"));
        exec(QStringLiteral("commit"));
        exec(QStringLiteral("begin"));
        // After the first transaction ends a new one begins, and its first read yields the same
        // values.
        QCOMPARE(scalar(m_db, sql, {D, D}).toString(), QStringLiteral("10.0/13.0"));
        SqliteStatement::execute(other, insert.arg(D).arg(10).arg(170));
        // The other connection's commit is not seen while this transaction runs: the kept values
        // stay 10.0/13.0.
        QCOMPARE(scalar(m_db, sql, {D, D}).toString(), QStringLiteral("10.0/13.0"));
        exec(QStringLiteral("commit"));
        // Once the transaction ends the commit shows: weight 20, value 300, cost 300/20 = 15.
        QCOMPARE(scalar(m_db, sql, {D, D}).toString(), QStringLiteral("20.0/15.0"));
        QCOMPARE(sqlite3_close(other), SQLITE_OK);
        exec(QStringLiteral("delete from karve_mat.movimento_estoque where codigo_material = 78"));
    }

    void stockQuantityIsCorrelatedPerRow() {
        // Three stock rows, each passing its own warehouse and material to the routine in the
        // correlated subquery.
        exec(QStringLiteral("insert into karve_mat.estoque (codigo_almoxarifado, codigo_material, "
                            "codigo_empresa) values (1, 10, 1), (2, 10, 1), (1, 20, 1)"));
        SqliteStatement st(
            m_db, "select e.codigo_almoxarifado, e.codigo_material, "
                  "(select quantidade from \"karve_mat.pkg_saldo_estoque.ppl_saldo_estoque_atual\""
                  "(e.codigo_empresa, e.codigo_almoxarifado, e.codigo_material, ?)) "
                  "from karve_mat.estoque e order by 1, 2");
        st.bind(1, D + 1);
        QStringList rows;
        while (st.step())
            rows << QStringLiteral("%1/%2=%3")
                        .arg(st.columnInt64(0))
                        .arg(st.columnInt64(1))
                        .arg(st.isNull(2) ? QStringLiteral("null") : st.columnText(2));
        // At D+1, warehouse 1 material 10 gives 5 − 2 = 3, material 20 gives −4, and warehouse 2
        // material 10 gives 7. A routine that ignored its row would repeat one value.
        QCOMPARE(rows, (QStringList{"1/10=3", "1/20=-4", "2/10=7"}));
        exec(QStringLiteral("delete from karve_mat.estoque"));
    }

    void permissaoEmpresa() {
        const QString sql = QStringLiteral("select \"karve.permissao_empresa\"(?)");
        // The user "karve" from install must match "KARVE" in usuario_empresa regardless of case.
        QCOMPARE(scalar(m_db, sql, {1}).toInt(), 1); // 'karve' matches 'KARVE'
        QCOMPARE(scalar(m_db, sql, {2}).toInt(), 0); // only another user has company 2
        QCOMPARE(scalar(m_db, sql, {3}).toInt(), 0);
    }

    void possuiFilhos_data() {
        QTest::addColumn<int>("account");
        QTest::addColumn<int>("expected");
        QTest::newRow("root with children") << 1 << 1;
        // "1.1" is a prefix of "1.10" as text but not as an account level, so it has no child.
        QTest::newRow("1.1 is no parent of 1.10") << 2 << 0;
        QTest::newRow("1.10 has 1.10.01") << 3 << 1;
        QTest::newRow("leaf") << 4 << 0;
        // Account 5 ("3") is in company 1, and "3.1" belongs to company 2, so it has no child.
        QTest::newRow("child in another company does not count") << 5 << 0;
        QTest::newRow("unknown account") << 99 << 0;
    }

    void possuiFilhos() {
        QFETCH(int, account);
        QFETCH(int, expected);
        QCOMPARE(scalar(m_db,
                        QStringLiteral("select \"karve_fis.pkg_conta_contabil.possui_filhos\"(?)"),
                        {account})
                     .toInt(),
                 expected);
    }

    // sessionFormats decides whether set_nls_parameters runs on the fresh connection. error is the
    // exact message expected from the insert, or empty when the insert must succeed.
    void clausulaIn_data() {
        QTest::addColumn<bool>("sessionFormats");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("error");
        const double feb1 = DateTimeValue::fromDate(QDate(2026, 2, 1));
        QTest::newRow("integer") << false << "numero"
                                 << "7" << QVariant(7.0) << "";
        QTest::newRow("comma decimal") << false << "numero"
                                       << "3,5" << QVariant(3.5) << "";
        QTest::newRow("dot decimal") << false << "numero"
                                     << "3.5" << QVariant(3.5) << "";
        QTest::newRow("negative") << true << "numero"
                                  << " -0,25 " << QVariant(-0.25) << "";
        // After set_nls_parameters a dot groups thousands and a comma marks decimals, so "1.234,5"
        // is 1234.5.
        QTest::newRow("grouped after nls") << true << "numero"
                                           << "1.234,5" << QVariant(1234.5) << "";
        // Without the session formats the same text is rejected as an invalid number.
        QTest::newRow("grouped before nls")
            << false << "numero"
            << "1.234,5" << QVariant() << "ORA-01722: invalid number";
        QTest::newRow("letters") << false << "numero"
                                 << "12a" << QVariant() << "ORA-01722: invalid number";
        QTest::newRow("empty is null") << false << "numero"
                                       << "" << QVariant() << "";
        QTest::newRow("date") << false << "data"
                              << "01/02/2026" << QVariant(feb1) << "";
        // 13:45 is 825 minutes, giving feb1 + 825/1440 of a day.
        QTest::newRow("date and time")
            << true << "data"
            << "01/02/2026 13:45:00" << QVariant(feb1 + (13 * 60 + 45) / 1440.0) << "";
        QTest::newRow("date letters")
            << false << "data"
            << "aa/02/2026" << QVariant()
            << "ORA-01858: a non-numeric character was found where a numeric was expected";
        QTest::newRow("bad month") << false << "data"
                                   << "01/13/2026" << QVariant() << "ORA-01843: not a valid month";
        QTest::newRow("bad day") << false << "data"
                                 << "30/02/2026" << QVariant()
                                 << "ORA-01847: day of month must be between 1 and last day of "
                                    "month";
    }

    void clausulaIn() {
        QFETCH(bool, sessionFormats);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        QFETCH(QString, error);
        // Each case on a fresh connection: the formats are per session.
        sqlite3* db = StandInDatabase::openRaw(m_dir.path());
        // Installed again on this connection, since routines and session formats belong to one
        // connection.
        HostRoutines::install(db, QStringLiteral("karve"));
        if (sessionFormats)
            scalar(db, QStringLiteral("select \"karve.set_nls_parameters\"()"));
        SqliteStatement::execute(db, QStringLiteral("delete from temp.clausula_in"));
        const QString insert =
            QStringLiteral("insert into temp.clausula_in (chave, %1) values (9, ?)").arg(column);
        // Text inserted into the numero or data column is converted on the way in. A bad text
        // fails with the message given in error.
        QCOMPARE(failureOf(db, insert, {text}), error);
        const QVariant stored = scalar(
            db, QStringLiteral("select %1 from temp.clausula_in where chave = 9").arg(column));
        const QVariant rows = scalar(db, QStringLiteral("select count(*) from temp.clausula_in"));
        sqlite3_close(db);
        // A failed insert must leave the table empty, and a successful one must leave exactly the
        // row with key 9.
        QCOMPARE(rows.toInt(), error.isEmpty() ? 1 : 0); // a failed insert leaves nothing
        QCOMPARE(stored.isValid(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE_LT(std::abs(stored.toDouble() - expected.toDouble()), 1e-7);
        }
    }

    void setRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        // The role name is matched regardless of case, and the password exactly.
        QTest::newRow("right") << "KARVE_USER"
                               << "s3gredo"
                               << "";
        QTest::newRow("role name in lower case") << "karve_user"
                                                 << "s3gredo"
                                                 << "";
        // The password differs only in case and must still be rejected.
        QTest::newRow("wrong password")
            << "KARVE_USER"
            << "S3GREDO"
            << "ORA-01979: missing or invalid password for role 'KARVE_USER'";
        QTest::newRow("empty password")
            << "KARVE_USER"
            << ""
            << "ORA-01979: missing or invalid password for role 'KARVE_USER'";
        // The error names the role in upper case, even though the request was lowercase.
        QTest::newRow("unknown role") << "admin"
                                      << "s3gredo"
                                      << "ORA-01919: role 'ADMIN' does not exist";
    }

    void setRole() {
        QFETCH(QString, role);
        QFETCH(QString, password);
        QFETCH(QString, error);
        // set_role is called without a schema prefix, unlike the package routines.
        QCOMPARE(failureOf(m_db, QStringLiteral("select set_role(?, ?)"), {role, password}), error);
    }

    void passwordIsNotStoredInClear() {
        // Neither the salt nor the hash column may contain the password text anywhere.
        const QVariant found =
            scalar(m_db, QStringLiteral("select count(*) from karve.papel_banco where "
                                        "sal like '%s3gredo%' or hash_senha like '%s3gredo%'"));
        QCOMPARE(found.toInt(), 0);
    }

    void currentCompanyIsPerConnection() {
        sqlite3* other = StandInDatabase::openRaw(m_dir.path());
        HostRoutines::install(other, QStringLiteral("karve"));
        const QString get = QStringLiteral("select \"karve.pkg_karve.get_empresa\"()");
        QVERIFY(!scalar(m_db, get).isValid());
        // 2.0 is bound as a real but read back as an integer, as the check below shows.
        scalar(m_db, QStringLiteral("select \"karve.pkg_karve.set_empresa\"(?)"), {2.0});
        const QVariant mine = scalar(m_db, get);
        QCOMPARE(mine.typeId(), QMetaType::LongLong); // a whole code reads back as integer
        QCOMPARE(mine.toInt(), 2);
        // The other connection still has no company, so the setting belongs to the connection.
        QVERIFY(!scalar(other, get).isValid());
        // Passing null clears the company again.
        scalar(m_db, QStringLiteral("select \"karve.pkg_karve.set_empresa\"(null)"));
        QVERIFY(!scalar(m_db, get).isValid());
        QCOMPARE(sqlite3_close(other), SQLITE_OK);
    }

    // The lookup returns the message stored for the first code that has one. With no known code
    // the text comes back unchanged, and null stays null.
    void mensagemErro_data() {
        QTest::addColumn<QVariant>("message");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("known code inside a longer text")
            << QVariant("Erro ao abrir: ORA-01476: divisor is equal to zero")
            << QVariant("Divisão por zero.");
        QTest::newRow("host code")
            << QVariant("KARVE-00007: fechado") << QVariant("Período encerrado.");
        // ORA-06512 has no stored message, so the known code on the second line is used.
        QTest::newRow("second code known")
            << QVariant("ORA-06512: at line 1\nORA-01476: x") << QVariant("Divisão por zero.");
        QTest::newRow("unknown code") << QVariant("ORA-00904: invalid identifier")
                                      << QVariant("ORA-00904: invalid identifier");
        QTest::newRow("no code") << QVariant("Falha qualquer") << QVariant("Falha qualquer");
        QTest::newRow("null") << QVariant() << QVariant();
    }

    void mensagemErro() {
        QFETCH(QVariant, message);
        QFETCH(QVariant, expected);
        QCOMPARE(
            scalar(m_db, QStringLiteral("select \"karve.pkg_erro.mensagem_erro\"(?)"), {message}),
            expected);
    }

    void inconsistencies() {
        // Two pending inconsistencies that grava_inconsistencia is expected to copy into
        // inconsistencia_contabilizacao, in key order 7,8.
        exec(QStringLiteral("insert into karve_fis.inconsistencia_pendente (codigo_empresa, data, "
                            "chave, especie, documento, descricao_erro) values "
                            "(1, 46000, 7, 'NF', '7/1', 'sem conta'), (1, 46001, 8, 'NF', '8/1', "
                            "'sem histórico')"));
        scalar(m_db,
               QStringLiteral(
                   "select \"karve_fis.pkg_inconsistencia_contabil.grava_inconsistencia\"()"));
        QCOMPARE(scalar(m_db, QStringLiteral("select group_concat(chave) from "
                                             "karve_fis.inconsistencia_contabilizacao"))
                     .toString(),
                 QStringLiteral("7,8"));
        // After the copy, zera_inconsistencia empties the pending table.
        scalar(m_db, QStringLiteral(
                         "select \"karve_fis.pkg_inconsistencia_contabil.zera_inconsistencia\"()"));
        QCOMPARE(
            scalar(m_db, QStringLiteral("select count(*) from karve_fis.inconsistencia_pendente"))
                .toInt(),
            0);
    }

    void closingWithCachedStatements() {
        // The routines keep prepared statements; closing must still succeed.
        sqlite3* db = StandInDatabase::openRaw(m_dir.path());
        HostRoutines::install(db, QStringLiteral("karve"));
        // These two calls leave prepared statements with the routines. The close below must still
        // return SQLITE_OK.
        scalar(db, QStringLiteral("select \"karve_mat.custo_medio\"(10, ?, 1)"), {D});
        scalar(db,
               QStringLiteral("select quantidade from "
                              "\"karve_mat.pkg_saldo_estoque.ppl_saldo_estoque_atual\"(1, 1, "
                              "10, ?)"),
               {D});
        QCOMPARE(sqlite3_close(db), SQLITE_OK);
        // And after an explicit release, the routines prepare again.
        db = StandInDatabase::openRaw(m_dir.path());
        HostRoutines::install(db, QStringLiteral("karve"));
        // After release, the next call must prepare its statements again and still return weight
        // 50 for material 10 in warehouse 1 on D.
        HostRoutines::release(db);
        QCOMPARE(scalar(db, QStringLiteral("select \"karve_mat.saldo_anterior\"(10, 1, ?)"), {D})
                     .toInt(),
                 50);
        QCOMPARE(sqlite3_close(db), SQLITE_OK);
    }
};

QTEST_GUILESS_MAIN(TstStandinRoutines)
#include "tst_standin_routines.moc"

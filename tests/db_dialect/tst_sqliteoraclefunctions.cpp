/*
 * Runs Oracle-dialect statements on an in-memory SQLite connection after
 * OracleDialectAdapter::adapt rewrites them and SqliteOracleFunctions::install registers its
 * functions, then checks the first value or the error text. Fixture builds the connection once per
 * test with attached schemas, tables, a session row and stub routines. Its run method adapts the
 * text, makes each resulting statement positional, binds parameters by name and steps it once. The
 * data-driven slots cover function values, error messages, date numbers, pseudo-columns,
 * statements of the plug-in frame and a correlated table function. The last test compares
 * OracleFormat's rounding and truncation with a reference that goes through 15-digit decimal text.
 */
#include "DateTimeValue.h"
#include "Exception.h"
#include "OracleDialectAdapter.h"
#include "OracleFormat.h"
#include "SqlParameterParser.h"
#include "SqliteOracleFunctions.h"

#include <QDate>
#include <QRandomGenerator>
#include <QTest>
#include <charconv>
#include <cmath>
#include <sqlite3.h>

using namespace karve::db;

namespace {

// The outcome of running the adapted statements: the first column of the first
// row of the last one, or the error text.
struct Outcome {
    // Stays an invalid QVariant when the last statement gave no row, gave NULL or a blob, or
    // failed.
    QVariant value;
    // Empty on success; callers test isEmpty, so any non-empty text, adapter or SQLite, counts as
    // a failure.
    QString error;
};

// An in-memory connection with the functions installed and a few of the host's
// objects: attached schemas, their tables and stub server routines.
class Fixture {
public:
    Fixture() {
        sqlite3_open(":memory:", &m_db);
        // The name passed here is what the pseudo-column user returns; pseudoColumns expects
        // exactly it.
        SqliteOracleFunctions::install(m_db, {QStringLiteral("KARVE_TESTE")});
        // Attaching karve and karve_fis lets schema-qualified names such as karve_fis.empresa
        // resolve; the session row is the one the "session rows" case expects back.
        exec("ATTACH ':memory:' AS karve; ATTACH ':memory:' AS karve_fis;"
             "CREATE TABLE karve.karve_session(name TEXT, c_value TEXT, n_value NUMBER);"
             "CREATE TEMP TABLE clausula_in(chave NUMBER, numero NUMBER, data DATE, caracter "
             "TEXT);"
             "CREATE TABLE karve_fis.empresa(codigo_empresa NUMBER, razao_social TEXT, logotipo "
             "BLOB);"
             "CREATE TABLE karve_fis.inconsistencia_contabilizacao(codigo_empresa NUMBER, data "
             "DATE, chave NUMBER, especie TEXT, documento TEXT, descricao_erro TEXT);"
             "INSERT INTO karve_fis.empresa VALUES (7, 'Açúcar Ltda', NULL);"
             "INSERT INTO karve.karve_session VALUES ('*BDE*LANGUAGE', '3', 1);");
        // The second argument is the routine's argument count, so a call only matches a stub
        // registered with that count; set_role takes two, the rest none or one.
        stub("karve.pkg_karve.get_empresa", 0);
        stub("karve.pkg_karve.set_empresa", 1);
        stub("karve.set_nls_parameters", 0);
        stub("karve.pkg_erro.mensagem_erro", 1);
        stub("karve.permissao_empresa", 1);
        stub("karve_fis.pkg_inconsistencia_contabil.grava_inconsistencia", 0);
        stub("karve_fis.pkg_inconsistencia_contabil.zera_inconsistencia", 0);
        stub("set_role", 2);
    }
    // Closing the connection also discards the attached in-memory schemas, so each test starts
    // from the same data.
    ~Fixture() { sqlite3_close(m_db); }
    // The class owns m_db; a copy would close the same handle twice, so copying is disabled.
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    // Adapts and runs an Oracle statement, binding parameters by name.
    Outcome run(const QString& oracle, const QVariantMap& params = {}) {
        // One Oracle text may adapt into several statements, such as a BEGIN block; outcome ends
        // up holding the result of the last one that ran.
        Outcome outcome;
        QStringList statements;
        try {
            // Adapter failures arrive as karve::Exception and are reported as the error text,
            // without touching SQLite.
            statements = OracleDialectAdapter::adapt(oracle);
        } catch (const karve::Exception& e) {
            return Outcome{{}, e.message()};
        }
        for (const QString& statement : statements) {
            // Named parameters become positional ones; p.names lists the name for each
            // placeholder, so placeholder i + 1 binds names[i]. A name missing from params binds
            // NULL, since QVariantMap::value returns an invalid QVariant.
            const PositionalSql p = SqlParameterParser::toPositional(statement);
            sqlite3_stmt* stmt = nullptr;
            const QByteArray sql = p.sql.toUtf8();
            // A statement that does not prepare ends the run at once with SQLite's message;
            // statements before it have already taken effect.
            if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
                return Outcome{{}, QString::fromUtf8(sqlite3_errmsg(m_db))};
            for (int i = 0; i < p.names.size(); ++i)
                bind(stmt, i + 1, params.value(p.names.at(i)));
            // Stepped only once, so only the first row's first column is seen, and a DELETE or
            // INSERT runs completely in that step.
            const int rc = sqlite3_step(stmt);
            outcome = Outcome{rc == SQLITE_ROW ? column(stmt) : QVariant(), QString()};
            // SQLITE_ROW and SQLITE_DONE are both success; any other code records the message, and
            // the loop stops so later statements of a block never run.
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                outcome.error = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_finalize(stmt);
            if (!outcome.error.isEmpty())
                break;
        }
        return outcome;
    }

    // Logs a failure but still returns the value, so in dates() a failing statement shows up as a
    // comparison with a null value.
    QVariant value(const QString& oracle, const QVariantMap& params = {}) {
        const Outcome o = run(oracle, params);
        if (!o.error.isEmpty())
            qWarning("%s: %s", qPrintable(oracle), qPrintable(o.error));
        return o.value;
    }

private:
    // Used only for setup; a failing statement is warned about and the rest of the script is not
    // retried.
    void exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            qWarning("%s", error);
            sqlite3_free(error);
        }
    }

    // A server routine stand-in: returns 7, or its first argument prefixed.
    void stub(const char* name, int args) {
        // No user data is passed, so the lambda captures nothing and converts to the plain
        // function pointer SQLite needs. With zero arguments it returns 7. Otherwise it returns
        // "stub:" plus the first argument as text, which gives "stub:7.0" for the double 7.0. The
        // copy made with qstrdup is freed with delete[] by the destructor SQLite calls.
        sqlite3_create_function_v2(
            m_db, name, args, SQLITE_UTF8, nullptr,
            [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
                if (argc == 0)
                    sqlite3_result_int(ctx, 7);
                else
                    sqlite3_result_text(
                        ctx,
                        qstrdup(QByteArray("stub:").append(
                            reinterpret_cast<const char*>(sqlite3_value_text(argv[0])))),
                        -1, [](void* p) { delete[] static_cast<char*>(p); });
            },
            nullptr, nullptr, nullptr);
    }

    // NULL and invalid map to SQL NULL, Double to a real, Int and LongLong to a 64-bit integer,
    // and every other type to its string form. So DADOS = "5" binds as text. SQLITE_TRANSIENT
    // makes SQLite copy the bytes, because text is freed when this function returns.
    static void bind(sqlite3_stmt* stmt, int i, const QVariant& v) {
        if (!v.isValid() || v.isNull()) {
            sqlite3_bind_null(stmt, i);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, i, v.toDouble());
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(stmt, i, v.toLongLong());
        } else {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(stmt, i, text.constData(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        }
    }

    // Integers come back as qlonglong, which is why expected integers are built as qlonglong. A
    // blob falls to the default like NULL, so the "logo" row expects an invalid QVariant.
    static QVariant column(sqlite3_stmt* stmt) {
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, 0)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, 0));
        case SQLITE_TEXT:
            return QVariant(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
        default:
            return QVariant();
        }
    }

    sqlite3* m_db = nullptr;
};

} // namespace

class TestSqliteOracleFunctions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void values_data();
    void values();
    void failures_data();
    void failures();
    void dates();
    void pseudoColumns();
    void moduleStatementsRun_data();
    void moduleStatementsRun();
    void correlatedTableFunction();
    void roundingActsOnWrittenDecimal_data();
    void roundingActsOnWrittenDecimal();
};

void TestSqliteOracleFunctions::values_data() {
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QVariant>("expected");
    const QVariant null;
    // values() compares type ids, so i(5) and d(5.0) are different expectations: i for SQLite
    // integers, d for reals.
    auto i = [](qlonglong v) { return QVariant(v); };
    auto d = [](double v) { return QVariant(v); };
    auto s = [](const char* v) { return QVariant(QString::fromUtf8(v)); };
    QTest::newRow("nvl") << "select nvl(null, 5) from dual" << i(5);
    QTest::newRow("decode null matches null")
        << "select decode(null, 1, 'um', null, 'nulo', 'outro') from dual" << s("nulo");
    QTest::newRow("decode default")
        << "select decode(3, 1, 'um', 2, 'dois', 'outro') from dual" << s("outro");
    QTest::newRow("decode no default") << "select decode(3, 1, 'um') from dual" << null;
    QTest::newRow("decode number and text")
        << "select decode('2', 2, 'sim', 'nao') from dual" << s("sim");
    QTest::newRow("decode null is not a value")
        << "select decode(null, 0, 'zero', 'outro') from dual" << s("outro");
    // trim(' ') is an empty text, which Oracle treats as null, and decode matches null with null,
    // so the result is 1.
    QTest::newRow("decode of two empty texts")
        << "select decode(trim(' '), trim(' '), 1, 0) from dual" << i(1);
    QTest::newRow("decode of an empty blob") << "select decode(x'', x'', 1, 0) from dual" << i(1);
    QTest::newRow("empty blob literal") << "select length(x'') from dual" << i(0);
    QTest::newRow("blob literal") << "select hex(X'4B61') from dual" << s("4B61");
    QTest::newRow("lpad to the longest text")
        << "select length(lpad('x', 4000, 'ab')) from dual" << i(4000);
    QTest::newRow("rpad to the longest text")
        << "select length(rpad('x', 4000)) from dual" << i(4000);
    // 1 / 0 alone fails with ORA-01476 (see failures), so a 0 here shows decode evaluates only the
    // chosen result.
    QTest::newRow("decode evaluates only the chosen result")
        << "select decode(0, 0, 0, 1 / 0) from dual" << i(0);
    // Dates are day numbers with a fraction for the time, so truncating 45000.75 drops the time
    // and still gives a real.
    QTest::newRow("trunc date") << "select trunc(45000.75) from dual" << d(45000.0);
    QTest::newRow("trunc negative") << "select trunc(-1.5) from dual" << d(-1.0);
    QTest::newRow("trunc decimals") << "select trunc(1.2389, 2) from dual" << d(1.23);
    QTest::newRow("trunc exact decimal") << "select trunc(0.29, 2) from dual" << d(0.29);
    // Negative digits act left of the point: 129 truncated at -1 gives 120, and 1250 rounded at -2
    // gives 1300, both staying integers.
    QTest::newRow("trunc tens") << "select trunc(129, -1) from dual" << i(120);
    QTest::newRow("round half up") << "select round(2.5) from dual" << d(3.0);
    QTest::newRow("round half away") << "select round(-2.5) from dual" << d(-3.0);
    // 1.005 is stored slightly below 1.005, yet rounds to 1.01; roundingActsOnWrittenDecimal
    // checks this rule in general.
    QTest::newRow("round decimal half") << "select round(1.005, 2) from dual" << d(1.01);
    QTest::newRow("round hundreds") << "select round(1250, -2) from dual" << i(1300);
    QTest::newRow("round integer") << "select round(7) from dual" << i(7);
    // '00' keeps one leading position for the sign, giving " 01" or "-01". A value with too many
    // digits fills every position, sign included, with '#', so 123 gives "###".
    QTest::newRow("to_char 00") << "select to_char(1, '00') from dual" << s(" 01");
    QTest::newRow("to_char 00 negative") << "select to_char(-1, '00') from dual" << s("-01");
    QTest::newRow("to_char 00 too big") << "select to_char(123, '00') from dual" << s("###");
    QTest::newRow("to_char groups")
        << "select to_char(1234.5, '9,999.99') from dual" << s(" 1,234.50");
    QTest::newRow("to_char fm") << "select to_char(5, 'FM990.00') from dual" << s("5.00");
    QTest::newRow("to_char zero") << "select to_char(0, '999') from dual" << s("   0");
    // Without a format a fraction loses its leading zero (".5") and a whole real loses its point
    // ("3").
    QTest::newRow("to_char plain fraction") << "select to_char(0.5) from dual" << s(".5");
    QTest::newRow("to_char plain whole real") << "select to_char(3.0) from dual" << s("3");
    QTest::newRow("to_char concatenated")
        << "select '(' || to_char(7, '00') || ') ' || 'X' from dual" << s("( 07) X");
    QTest::newRow("to_number text") << "select to_number(' 42 ') from dual" << i(42);
    QTest::newRow("to_number exponent") << "select to_number('1.5e2') from dual" << d(150.0);
    QTest::newRow("to_number number") << "select to_number(2.5) from dual" << d(2.5);
    QTest::newRow("division precedence") << "select 10 - 6 / 2 * 3 from dual" << i(1);
    QTest::newRow("division real") << "select 2 * 3 / 4.0 from dual" << d(1.5);
    // 7 / 2 gives 3.5 as a real, unlike SQLite's integer division, which would give 3.
    QTest::newRow("division of integers") << "select 7 / 2 from dual" << d(3.5);
    QTest::newRow("division null") << "select null / 0 from dual" << null;
    QTest::newRow("upper accents") << "select upper('ação') from dual" << s("AÇÃO");
    QTest::newRow("lower accents") << "select lower('ÁRVORE É') from dual" << s("árvore é");
    QTest::newRow("substr from") << "select substr('abcdef', 3) from dual" << s("cdef");
    QTest::newRow("substr zero start") << "select substr('abcdef', 0, 2) from dual" << s("ab");
    QTest::newRow("substr from end") << "select substr('abcdef', -2) from dual" << s("ef");
    // Empty or out-of-range substrings are empty texts and so null; the start 0 counts as 1,
    // giving "ab".
    QTest::newRow("substr zero length") << "select substr('abcdef', 3, 0) from dual" << null;
    QTest::newRow("substr past end") << "select substr('abcdef', 7) from dual" << null;
    QTest::newRow("substr before start") << "select substr('abcdef', -7, 2) from dual" << null;
    QTest::newRow("substr accents") << "select substr('ação', 2, 2) from dual" << s("çã");
    QTest::newRow("substr of number") << "select substr(12345, 2, 3) from dual" << s("234");
    QTest::newRow("empty text is null") << "select nvl('', 'nulo') from dual" << s("nulo");
    QTest::newRow("like is case-sensitive")
        << "select count(*) from dual where 'abc' like 'A%'" << i(0);
    QTest::newRow("greatest") << "select greatest(1, 3.5, 2) from dual" << d(3.5);
    QTest::newRow("least text") << "select least('b', 'a', 'c') from dual" << s("a");
    QTest::newRow("greatest null") << "select greatest(1, null) from dual" << null;
    // mod with a zero divisor returns the dividend, 7, instead of raising an error.
    QTest::newRow("mod by zero") << "select mod(7, 0) from dual" << i(7);
    QTest::newRow("lpad") << "select lpad('7', 3, '0') from dual" << s("007");
    // A comparative's parts: each part's exact sum as text, the parts added
    // as SUM adds (whole while every term is whole, null without any).
    QTest::newRow("a part's exact sum")
        << "select karve_soma_parcial(0.1) from dual" << s("d100000e-6");
    // Both parts are whole, so the added total stays the integer 42.
    QTest::newRow("whole parts added")
        << "select karve_soma_parcelas(p) from (select karve_soma_parcial(2) p from dual "
           "union all select karve_soma_parcial(40) from dual)"
        << i(42);
    // Adding the exact parts and rounding once gives 0.3, where plain double addition of 0.1 and
    // 0.2 gives 0.30000000000000004.
    QTest::newRow("parts added and rounded once")
        << "select karve_soma_parcelas(p) from (select karve_soma_parcial(0.1) p from dual "
           "union all select karve_soma_parcial(0.2) from dual)"
        << d(0.3);
    QTest::newRow("no parts") << "select karve_soma_parcelas(null) from dual" << null;
}

void TestSqliteOracleFunctions::values() {
    QFETCH(QString, oracle);
    QFETCH(QVariant, expected);
    Fixture db;
    const Outcome o = db.run(oracle);
    // Checked first, so a failing statement reports its message instead of a puzzling type
    // mismatch.
    QCOMPARE(o.error, QString());
    QCOMPARE(o.value.typeId(), expected.typeId());
    if (expected.typeId() == QMetaType::Double)
        QCOMPARE(o.value.toDouble(), expected.toDouble());
    else
        QCOMPARE(o.value, expected);
}

void TestSqliteOracleFunctions::failures_data() {
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("error");
    // Messages are compared verbatim, ORA code included.
    const QString zero = QStringLiteral("ORA-01476: divisor is equal to zero");
    const QString invalid = QStringLiteral("ORA-01722: invalid number");
    QTest::newRow("divide by zero") << "select 1 / 0 from dual" << zero;
    QTest::newRow("divide by zero real") << "select 1.5 / (2 - 2.0) from dual" << zero;
    QTest::newRow("to_number text") << "select to_number('12a') from dual" << invalid;
    QTest::newRow("to_number blank") << "select to_number(' ') from dual" << invalid;
    // Text that is not a number raises ORA-01722 in arithmetic, where plain SQLite would read
    // 'abc' as 0.
    QTest::newRow("implicit conversion") << "select 'abc' / 2 from dual" << invalid;
    QTest::newRow("invalid month") << "select to_date('01/13/2024', 'dd/mm/yyyy') from dual"
                                   << QStringLiteral("ORA-01843: not a valid month");
    // 2024 is a leap year, so February has 29 days and the 30th is rejected.
    QTest::newRow("invalid day") << "select to_date('30/02/2024', 'dd/mm/yyyy') from dual"
                                 << QStringLiteral("ORA-01847: day of month must be between 1 "
                                                   "and last day of month");
    QTest::newRow("not a part's sum") << "select karve_soma_parcelas('12') from dual"
                                      << QStringLiteral("karve_soma_parcelas: not a partial sum");
    QTest::newRow("decode too few")
        << "select decode(1, 2) from dual"
        << QStringLiteral("ORA-00938: not enough arguments for function");
    // 4000 characters passes (see values_data) and 4001 fails. Lengths far beyond it, including
    // the largest 32-bit integer and the real 1e10, get the same message.
    const QString tooLong = QStringLiteral("padded text longer than 4000 characters");
    QTest::newRow("lpad past the longest text") << "select lpad('x', 4001) from dual" << tooLong;
    QTest::newRow("lpad huge") << "select lpad('x', 100000000) from dual" << tooLong;
    QTest::newRow("lpad largest integer")
        << "select lpad('x', 2147483647, 'y') from dual" << tooLong;
    QTest::newRow("rpad past the longest text")
        << "select rpad('x', 1e10, 'ab') from dual" << tooLong;
    // The nesting limit applies to balanced parentheses, unclosed ones and nested CASE alike, with
    // 20,000 or 5,000 levels against a limit of 128.
    const QString tooDeep =
        QStringLiteral("SQL statement nested too deeply (more than 128 levels)");
    QTest::newRow("20,000 parentheses")
        << QString(QStringLiteral("select ") + QString(20000, QLatin1Char('(')) +
                   QStringLiteral("1") + QString(20000, QLatin1Char(')')) +
                   QStringLiteral(" from dual"))
        << tooDeep;
    QTest::newRow("20,000 unclosed parentheses")
        << QString(QStringLiteral("select ") + QString(20000, QLatin1Char('(')) +
                   QStringLiteral("1 / 2"))
        << tooDeep;
    QTest::newRow("nested case") << QString(QStringLiteral("select ") +
                                            QStringLiteral("case when 1 = 1 then ").repeated(5000) +
                                            QStringLiteral("1") +
                                            QStringLiteral(" end").repeated(5000) +
                                            QStringLiteral(" from dual"))
                                 << tooDeep;
    // The block's first call succeeds and the DELETE divides by zero; the error is that of the
    // failing statement.
    QTest::newRow("failure in a block stops it")
        << "BEGIN karve.set_nls_parameters; DELETE karve.karve_session WHERE 1 / 0 = 1; END;"
        << zero;
}

void TestSqliteOracleFunctions::failures() {
    QFETCH(QString, oracle);
    QFETCH(QString, error);
    Fixture db;
    QCOMPARE(db.run(oracle).error, error);
}

void TestSqliteOracleFunctions::dates() {
    Fixture db;
    // Dates are compared as the day numbers DateTimeValue produces, so to_date must give exactly
    // the leap day's number.
    const double leapDay = karve::DateTimeValue::fromDate(QDate(2024, 2, 29));
    QCOMPARE(db.value("select to_date('29/02/2024', 'dd/mm/yyyy') from dual").toDouble(), leapDay);
    QCOMPARE(db.value("select to_date(:d) from dual", {{QStringLiteral("d"), leapDay}}).toDouble(),
             leapDay);
    // Three quarters of a day is 18 hours, so to_char shows 18:00 and trunc brings the value back
    // to the bare leap day.
    const double evening = leapDay + 0.75;
    QCOMPARE(db.value("select to_char(:d, 'dd/mm/yyyy hh24:mi') from dual",
                      {{QStringLiteral("d"), evening}}),
             QVariant(QStringLiteral("29/02/2024 18:00")));
    QCOMPARE(db.value("select trunc(:d) from dual", {{QStringLiteral("d"), evening}}).toDouble(),
             leapDay);
    QCOMPARE(
        db.value("select trunc(:d, 'mm') from dual", {{QStringLiteral("d"), evening}}).toDouble(),
        karve::DateTimeValue::fromDate(QDate(2024, 2, 1)));
}

void TestSqliteOracleFunctions::pseudoColumns() {
    Fixture db;
    QCOMPARE(db.value("select user \"USER\" from dual"), QVariant(QStringLiteral("KARVE_TESTE")));
    const double now = db.value("SELECT SYSDATE \"Data\" FROM DUAL").toDouble();
    // sysdate must lie within one minute of the test's clock, since 1/24/60 is one minute in days.
    QVERIFY(qAbs(now - karve::DateTimeValue::now()) < 1.0 / 24 / 60);
    // Going through QDateTime and back must give the same double, so sysdate holds no precision
    // that toDateTime loses.
    QCOMPARE(now, karve::DateTimeValue::fromDateTime(karve::DateTimeValue::toDateTime(now)));
}

void TestSqliteOracleFunctions::moduleStatementsRun_data() {
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QVariant>("expected");
    const QVariant none;
    QTest::newRow("session rows") << "select * from karve.karve_session where name like '*BDE*%' "
                                     "order by n_value"
                                  << QVariant(QStringLiteral("*BDE*LANGUAGE"));
    QTest::newRow("session delete")
        << "delete karve.karve_session where name like '*BDE*%'" << none;
    QTest::newRow("role") << "SET ROLE KARVE_USER IDENTIFIED BY segredo"
                          << QVariant(QStringLiteral("stub:KARVE_USER"));
    // The block calls a zero-argument stub, so its 7 is the value seen.
    QTest::newRow("nls") << "BEGIN KARVE.SET_NLS_PARAMETERS; END;" << QVariant(7LL);
    QTest::newRow("set company") << "BEGIN KARVE.PKG_KARVE.SET_EMPRESA(:empresa); END;"
                                 << QVariant(QStringLiteral("stub:7.0"));
    QTest::newRow("company name")
        << "select RAZAO_SOCIAL NOME from KARVE_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"
        << QVariant(QStringLiteral("Açúcar Ltda"));
    // logotipo is NULL, and the \r\n line breaks must adapt like spaces.
    QTest::newRow("logo") << "SELECT LOGOTIPO FROM KARVE_FIS.EMPRESA\r\n WHERE CODIGO_EMPRESA = "
                             "KARVE.PKG_KARVE.GET_EMPRESA"
                          << none;
    QTest::newRow("current company")
        << "select KARVE.PKG_KARVE.Get_Empresa EMPRESA from dual" << QVariant(7LL);
    QTest::newRow("clear list") << "DELETE KARVE.CLAUSULA_IN WHERE CHAVE = :Chave" << none;
    QTest::newRow("fill list") << "INSERT INTO KARVE.CLAUSULA_IN ( CHAVE , \r\nNUMERO ) "
                                  "\r\nVALUES ( :CHAVE , :DADOS )"
                               << none;
    QTest::newRow("record")
        << "BEGIN  KARVE_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"
        << QVariant(7LL);
    QTest::newRow("clear") << "BEGIN  KARVE_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                              "DELETE KARVE_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"
                           << none;
    QTest::newRow("error text") << "select karve.pkg_erro.mensagem_erro(:1) mensagem from dual"
                                << QVariant(QStringLiteral("stub:ORA-1"));
    QTest::newRow("inconsistencies")
        << "select i.*,\r\n       substr(i.descricao_erro, 1, 250) "
           "descricao\r\n  from karve_fis.inconsistencia_contabilizacao "
           "i\r\norder by i.data,\r\n         i.especie\r\n \r\n"
        << none;
    QTest::newRow("companies")
        << "select codigo_empresa, '(' || to_char(codigo_empresa, '00') || ') ' || razao_social "
           "razao_social from karve_fis.empresa where karve.permissao_empresa(codigo_empresa) is "
           "not null union select 0, ' <Todas>' from karve.dual order by 1 desc"
        << QVariant(7LL);
}

// The statements of the plug-in frame adapt into SQL that SQLite runs.
void TestSqliteOracleFunctions::moduleStatementsRun() {
    QFETCH(QString, oracle);
    QFETCH(QVariant, expected);
    Fixture db;
    // Keys are looked up as the statements spell them, so both Chave and CHAVE are given.
    const QVariantMap params{{QStringLiteral("empresa"), 7.0},
                             {QStringLiteral("Chave"), 1},
                             {QStringLiteral("CHAVE"), 1},
                             {QStringLiteral("DADOS"), "5"},
                             {QStringLiteral("1"), "ORA-1"}};
    const Outcome o = db.run(oracle, params);
    QCOMPARE(o.error, QString());
    QCOMPARE(o.value, expected);
}

// SQLite's table-valued functions take the place of table(...) and see the
// columns of the outer query.
void TestSqliteOracleFunctions::correlatedTableFunction() {
    Fixture db;
    // json_each sees x.j from the outer row, yielding 5 and then 6, whose sum is 11.
    QCOMPARE(db.value("select sum((select t.value from table(json_each(x.j)) t)) from (select "
                      "'[5]' j from dual union all select '[6]' from dual) x"),
             QVariant(11LL));
}

namespace {

// Rounding and truncation by the book: the scaled value and the result both
// written with 15 significant digits and read back, so that binary noise
// never decides a digit; a zero is a plain zero, never a negative one.
double byDecimalText(double value, int digits, bool round) {
    // Writing with 15 significant digits removes binary noise: 1.005 * 100 is 100.49999999999999
    // as a double, becomes 100.5, and rounds to 101, giving 1.01.
    auto clean = [](double v) {
        char text[64];
        const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 15);
        double out = 0;
        std::from_chars(text, end.ptr, out);
        return out;
    };
    // digits ranges from 0 to 6 in the cases; at 0 the factor is 1 and rounding acts on units.
    const double factor = std::pow(10.0, digits);
    const double up = clean(value * factor);
    const double out = clean((round ? std::round(up) : std::trunc(up)) / factor);
    // -0.0 compares equal to 0.0, so both kinds of zero come out as positive zero, which the test
    // checks with signbit.
    return out == 0.0 ? 0.0 : out; // no negative zero
}

} // namespace

void TestSqliteOracleFunctions::roundingActsOnWrittenDecimal_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    const struct {
        const char* name;
        double value;
        int digits;
    } cases[] = {
        {"noise below a half", 1.005, 2},
        {"noise below a whole", 0.29, 2},
        {"negative noise", -1.005, 2},
        {"exact half", 0.125, 2},
        {"negative half", -2.5, 0},
        {"six places", 1234.5678905, 6},
        {"zero", 0.0, 6},
        {"negative zero", -0.0, 3},
        {"tiny", 1e-300, 6},
        {"near the digit limit", 123456789012.345, 3},
        {"past the digit limit", 1e16 + 2, 0},
        {"large half", 99999999999999.5, 0},
        {"money product", 10.1 * 3.3, 2},
        {"cost times weight", 7.123456789 * 1500.25, 6},
    };
    for (const auto& c : cases)
        QTest::newRow(c.name) << c.value << c.digits;
}

void TestSqliteOracleFunctions::roundingActsOnWrittenDecimal() {
    QFETCH(double, value);
    QFETCH(int, digits);
    // The row's value, then values around it and amounts as a report's
    // products and quotients give them.
    QList<double> values{value};
    // Seeded from the row's value, so each row draws the same sequence on every run and a failure
    // can be repeated.
    QRandomGenerator random(static_cast<quint32>(qHash(value)) ^ 0x5eed);
    // Each pass adds five values, so a row checks 100,001 values.
    for (int i = 0; i < 20000; ++i) {
        // cents spans from -100,000.00 to just under 100,000.00 in steps of 0.01; quantity spans
        // from 0 to 1,000 with three decimals, and adding 1 keeps the quotient's divisor non-zero.
        const double cents = std::round(random.bounded(2e7) - 1e7) / 100.0;
        const double quantity = std::round(random.bounded(1e6)) / 1000.0;
        // nextafter gives the double just above the row's value, and the last term moves it by
        // -3e-9 to +3e-9.
        values << cents << cents * quantity << cents / (quantity + 1)
               << std::nextafter(value, 1e300) << value + (i % 7 - 3) * 1e-9;
    }
    for (double v : values) {
        const double round = OracleFormat::roundHalfAway(v, digits);
        const double trunc = OracleFormat::truncate(v, digits);
        // Sign is compared as well as value, so returning -0.0 where the reference gives 0.0
        // fails; the message prints 17 digits so the differing doubles can be told apart.
        if (round != byDecimalText(v, digits, true) || trunc != byDecimalText(v, digits, false) ||
            std::signbit(round) != std::signbit(byDecimalText(v, digits, true)) ||
            std::signbit(trunc) != std::signbit(byDecimalText(v, digits, false)))
            QFAIL(qPrintable(QStringLiteral("%1 at %2 places: round %3 (expected %4), trunc %5 "
                                            "(expected %6)")
                                 .arg(v, 0, 'g', 17)
                                 .arg(digits)
                                 .arg(round, 0, 'g', 17)
                                 .arg(byDecimalText(v, digits, true), 0, 'g', 17)
                                 .arg(trunc, 0, 'g', 17)
                                 .arg(byDecimalText(v, digits, false), 0, 'g', 17)));
    }
}

QTEST_GUILESS_MAIN(TestSqliteOracleFunctions)
#include "tst_sqliteoraclefunctions.moc"

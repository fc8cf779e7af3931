/*
 * Checks which result columns of an Oracle query OracleResultTypes::columns reports as dates, with
 * a lookup that knows two tables. Each data row's statement goes through typesOf, which turns the
 * returned type list into one letter per column and compares it with the row's expected string.
 * fixtureTable gets a table name as a list of parts and returns each column's name with a flag
 * that is true for date columns. Any name it does not know gives an empty list. The expected
 * strings show that such a table turns its columns into '?' and its star into nothing.
 */
#include "OracleResultTypes.h"

#include <QtTest>

using karve::db::OracleResultTypes;

namespace {

// Two tables as an engine would describe them; any other name is not known.
QList<OracleResultTypes::Column> fixtureTable(const QStringList& name) {
    // The parts are joined with dots, so a table matches only when written with its schema, as in
    // karve_mat.movimento_estoque; dual, t or a named query's d fall through to the empty list.
    const QString table = name.join(QLatin1Char('.'));
    // The order of the pairs is the order a star expands in, so "select *" over this table gives
    // "oDo".
    if (table == QLatin1String("karve_mat.movimento_estoque"))
        return {{QStringLiteral("SEQUENCIAL_MOVIMENTO"), false},
                {QStringLiteral("DATA"), true},
                {QStringLiteral("QUANTIDADE"), false}};
    // DATA is not a date here although it is in the other table, so a column named DATA resolves
    // by the table it belongs to; the "named alike" row depends on this.
    if (table == QLatin1String("karve_fin.titulo"))
        return {{QStringLiteral("NUMERO"), false},
                {QStringLiteral("VENCIMENTO"), true},
                {QStringLiteral("DATA"), false}};
    return {};
}

// The types as letters: D date, o other, n null, ? unknown.
QString typesOf(const QString& sql) {
    QString s;
    // Entries map to letters one for one and in order, so an empty type list, as for a statement
    // that is not a query or a star over an unknown table, gives an empty string.
    for (OracleResultTypes::Type t : OracleResultTypes::columns(sql, fixtureTable)) {
        switch (t) {
        case OracleResultTypes::Type::Date:
            s += QLatin1Char('D');
            break;
        case OracleResultTypes::Type::Other:
            s += QLatin1Char('o');
            break;
        case OracleResultTypes::Type::Null:
            s += QLatin1Char('n');
            break;
        case OracleResultTypes::Type::Unknown:
            s += QLatin1Char('?');
            break;
        }
    }
    return s;
}

} // namespace

class TestOracleResultTypes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dateColumnsOfResults_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("types");
        // Builds one data row from UTF-8 literals so that the statements and the expected letters
        // stay on a single line each.
        const auto row = [](const char* name, const char* sql, const char* types) {
            QTest::newRow(name) << QString::fromUtf8(sql) << QString::fromUtf8(types);
        };
        row("sysdate and a number", "select sysdate, 1, 'x' from dual", "Doo");
        row("date functions",
            "select to_date('01/04/2025', 'dd/mm/yyyy'), add_months(sysdate, 1), "
            "last_day(sysdate), next_day(sysdate, 'SEGUNDA') from dual",
            "DDDD");
        // Oracle's trunc and round keep a date a date and a number a number, hence three D then
        // two o.
        row("trunc and round of a date or a number",
            "select trunc(sysdate), trunc(sysdate, 'MM'), round(sysdate, 'YYYY'), trunc(2.5), "
            "round(2.5, 1) from dual",
            "DDDoo");
        // Traced per column: date plus days gives D, days plus date gives D, date minus days gives
        // D, date minus date gives days o, (date + 1) - 2 gives D, and negating a difference of
        // days stays o.
        row("date arithmetic",
            "select sysdate + 1, 1 + sysdate, sysdate - 1.5, sysdate - sysdate, "
            "(sysdate + 1) - 2, -(sysdate - sysdate) from dual",
            "DDDoDo");
        row("a date literal", "select date '2025-04-01', date '2025-04-01' + 30 from dual", "DD");
        row("concatenation and text of a date",
            "select sysdate || 'x', to_char(sysdate, 'dd/mm') from dual", "oo");
        // A null branch does not decide the type, so CASE yielding null or sysdate is D. decode(1,
        // 1, 2, sysdate) is o because its first result is a number.
        row("case, nvl, decode, coalesce over dates",
            "select case when 1 = 1 then null else sysdate end, nvl(null, sysdate), "
            "decode(1, 1, sysdate, null), decode(1, 1, 2, sysdate), coalesce(null, null, "
            "sysdate), nvl2(1, sysdate, null), greatest(sysdate, sysdate + 1) from dual",
            "DDDoDDD");
        // A bare null is n, while a parameter's type cannot be known, and neither can arithmetic
        // over it.
        row("null and a parameter", "select null, :p, :p + 1 from dual", "n??");
        row("columns of a table, qualified and not",
            "select m.data, data, m.quantidade, m.data + 1, max(m.data), min(data) - 1, "
            "count(m.data) from karve_mat.movimento_estoque m",
            "DDoDDDo");
        // t.data comes from karve_fin.titulo, where DATA is not a date, and m.data from the table
        // where it is, giving "oDD".
        row("a column named alike in two tables",
            "select t.data, t.vencimento, m.data from karve_fin.titulo t join "
            "karve_mat.movimento_estoque m on m.quantidade = t.numero",
            "oDD");
        row("aliases", "select m.data as dia, m.data + 1 depois from karve_mat.movimento_estoque m",
            "DD");
        row("a star over known tables", "select * from karve_mat.movimento_estoque", "oDo");
        row("a table's star", "select m.*, 1 from karve_mat.movimento_estoque m", "oDoo");
        row("a star over a table not known", "select * from karve.outra", "");
        // An unknown table's column is '?' but does not spoil the other columns, so sysdate beside
        // it is still D.
        row("a column of a table not known", "select o.data, sysdate from karve.outra o", "?D");
        row("a sub-select in the list",
            "select (select max(data) from karve_mat.movimento_estoque), (select 1 from dual) "
            "from dual",
            "Do");
        row("a sub-select in the FROM list",
            "select v.d, v.n, d + 1 from (select m.data d, m.quantidade n from "
            "karve_mat.movimento_estoque m) v",
            "DoD");
        // The sub-select yields a date and m.data is a date, so their difference is a number of
        // days, o.
        row("a correlated sub-select",
            "select (select min(t.vencimento) from karve_fin.titulo t where t.numero = "
            "m.sequencial_movimento) - m.data from karve_mat.movimento_estoque m",
            "o");
        // A WITH query's columns are typed from its own select list, so dia is a date through
        // trunc(sysdate).
        row("a named query",
            "with d as (select trunc(sysdate) dia from dual) select dia, dia + 7 from d", "DD");
        row("the first branch of a union",
            "select sysdate, 1 from dual union all select sysdate, 2 from dual", "Do");
        row("a routine of the host's schemas", "select karve_mat.custo_medio(1, 2, 3) from dual",
            "?");
        row("a statement that is not a query", "insert into t values (sysdate)", "");
        row("a trailing semicolon and comments", "select /* hoje */ sysdate -- agora\n from dual;",
            "D");
    }
    void dateColumnsOfResults() {
        QFETCH(QString, sql);
        QFETCH(QString, types);
        // typesOf runs the statement against fixtureTable and must spell exactly the row's
        // letters, count and order included.
        QCOMPARE(typesOf(sql), types);
    }
};

QTEST_GUILESS_MAIN(TestOracleResultTypes)
#include "tst_oracleresulttypes.moc"

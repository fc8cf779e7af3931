/*
 * Qt Test cases for Query and Database, run against a fresh test database for every test. init
 * builds that database and inserts three companies with codes 1, 2 and 3, and cleanup destroys it.
 * The cases cover how parameters are found in the SQL text and bound, row navigation, bookmarks
 * and lazy fetching, date columns and parameters, and local edits to fields. They also cover the
 * afterOpen and afterConnect hooks, error messages, and which connection handles a Database may
 * adopt, refuse or close.
 */
#include "Connection.h"
#include "Database.h"
#include "DateTimeValue.h"
#include "Exception.h"
#include "Query.h"
#include "Session.h"
#include "TestDatabase.h"

#include <QTest>

using namespace karve;
using karve::db::Query;

class TstQuery : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> db;

private Q_SLOTS:
    // The three companies, coded 1 to 3, are the rows that most tests count, navigate and filter
    // on.
    void init() {
        db = std::make_unique<test::TestDatabase>();
        db->exec(QStringLiteral(
            "insert into karve_fis.empresa (codigo_empresa, razao_social) values (1, 'Alfa')"));
        db->exec(QStringLiteral(
            "insert into karve_fis.empresa (codigo_empresa, razao_social) values (2, 'Beta')"));
        db->exec(QStringLiteral(
            "insert into karve_fis.empresa (codigo_empresa, razao_social) values (3, 'Gama')"));
    }
    // Dropping the database after each test means the next init starts from an empty one.
    void cleanup() { db.reset(); }

    // Parameter names ignore case and a repeated name is one parameter, so paramCount is 1.
    // Setting codigo to 1 binds both places, and rows 1 and 1 + 1 = 2 come back in order. Field
    // names ignore case too.
    void parametersIgnoreCaseAndRepeat() {
        Query q;
        q.setSqlText(
            QStringLiteral("select razao_social from karve_fis.empresa "
                           "where codigo_empresa = :Codigo or codigo_empresa = :CODIGO + 1 "
                           "order by codigo_empresa"));
        QCOMPARE(q.paramCount(), 1);
        q.paramByName(QStringLiteral("codigo")).setAsFloat(1);
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("RAZAO_SOCIAL"))->asString(), QStringLiteral("Alfa"));
        q.next();
        QCOMPARE(q.fieldByName(QStringLiteral("razao_social"))->asString(), QStringLiteral("Beta"));
    }

    // Colon words inside line or block comments, even a comment that ends the text, must not
    // become parameters; only :codigo counts, and code 2 gives Beta.
    void colonWordsInCommentsAreNotParameters_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("line comment with a time")
            << QStringLiteral("select razao_social from karve_fis.empresa -- at 18:00 daily\n"
                              "where codigo_empresa = :codigo");
        QTest::newRow("line comment with a word")
            << QStringLiteral("-- see cases:x\nselect razao_social from karve_fis.empresa "
                              "where codigo_empresa = :codigo");
        QTest::newRow("block comment")
            << QStringLiteral("select razao_social /* :a, :b */ from karve_fis.empresa "
                              "where/* :c */codigo_empresa = :codigo");
        QTest::newRow("comment last") << QStringLiteral(
            "select razao_social from karve_fis.empresa where codigo_empresa = :codigo -- :z");
    }

    void colonWordsInCommentsAreNotParameters() {
        QFETCH(QString, sql);
        Query q;
        q.setSqlText(sql);
        QCOMPARE(q.paramCount(), 1);
        q.paramByName(QStringLiteral("codigo")).setAsFloat(2);
        q.open();
        QCOMPARE(q.field(0)->asString(), QStringLiteral("Beta"));
    }

    // A name that is not in the text throws rather than creating a new parameter.
    void misspelledParameterFails() {
        Query q;
        q.setSqlText(
            QStringLiteral("select * from karve_fis.empresa where codigo_empresa = :codigo"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.paramByName(QStringLiteral("codgo")));
        // An unset parameter fails instead of silently matching null.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.open());
    }

    // Changing the text keeps the value of every parameter whose name is still present, matched
    // without case, so :A keeps 5 and 5 + 1 gives 6.
    void textChangeKeepsSurvivingValues() {
        Query q;
        q.setSqlText(QStringLiteral("select :a x from dual"));
        q.paramByName(QStringLiteral("a")).setAsInteger(5);
        q.setSqlText(QStringLiteral("select :A + :b x from dual"));
        q.paramByName(QStringLiteral("b")).setAsInteger(1);
        q.open();
        QCOMPARE(q.field(0)->asInteger(), qint64(6));
    }

    // An empty string is bound as null, so nvl returns its second argument.
    void emptyTextIsNull() {
        Query q;
        q.setSqlText(QStringLiteral("select nvl(:t, 'vazio') x from dual"));
        q.paramByName(QStringLiteral("t")).setAsString(QString());
        q.open();
        QCOMPARE(q.field(0)->asString(), QStringLiteral("vazio"));
    }

    // eof becomes true only when next is called on the last row, and the field then still reads
    // that row, 3. last, by contrast, moves to the last row and sets eof at once.
    void navigation() {
        Query q;
        q.setSqlText(QStringLiteral("select codigo_empresa from karve_fis.empresa order by 1"));
        q.open();
        QVERIFY(q.bof());
        QVERIFY(!q.eof());
        QList<qint64> seen;
        while (!q.eof()) {
            seen << q.field(0)->asInteger();
            q.next();
        }
        QCOMPARE(seen, (QList<qint64>{1, 2, 3}));
        QCOMPARE(q.field(0)->asInteger(), qint64(3)); // stays on the last row
        q.prior();
        QCOMPARE(q.field(0)->asInteger(), qint64(2));
        // A bookmark taken on row 2 brings the cursor back there after first has moved it.
        const auto mark = q.bookmark();
        q.first();
        QCOMPARE(q.field(0)->asInteger(), qint64(1));
        q.gotoBookmark(mark);
        QCOMPARE(q.field(0)->asInteger(), qint64(2));
        q.last();
        QVERIFY(q.eof());
        QCOMPARE(q.field(0)->asInteger(), qint64(3));
        QCOMPARE(q.recordCount(), 3);
    }

    // An empty result is at bof and eof together; its field reads as null, and as 0 when asked for
    // a float.
    void emptyResult() {
        Query q;
        q.setSqlText(QStringLiteral("select codigo_empresa from karve_fis.empresa where 1 = 0"));
        q.open();
        QVERIFY(q.isEmpty());
        QVERIFY(q.eof() && q.bof());
        QVERIFY(q.field(0)->isNull());
        QCOMPARE(q.field(0)->asFloat(), 0.0); // a field read on an empty result gives 0
    }

    // 46054 is 1 February 2026, which is 36526 for 1 January 2000 plus 9528 days; the .5 is noon.
    // A column holding dates reports isDate and prints its day, month, year and time.
    void dateColumnsAreDates() {
        db->exec(QStringLiteral("insert into karve.clausula_in (chave, data) values (9, 46054.5)"));
        Query q;
        q.setSqlText(QStringLiteral("select data, chave from karve.clausula_in where chave = 9"));
        q.open();
        QVERIFY(q.fieldByName(QStringLiteral("DATA"))->isDate());
        QVERIFY(!q.fieldByName(QStringLiteral("CHAVE"))->isDate());
        QCOMPARE(q.fieldByName(QStringLiteral("DATA"))->asDateTime(), 46054.5);
        QCOMPARE(q.fieldByName(QStringLiteral("DATA"))->asString(),
                 QStringLiteral("01/02/2026 12:00:00"));
    }

    // The row holds 18:00 on 1 February 2026 (0.75 of a day). A date parameter for that day's
    // midnight plus 0.99999 spans the whole day, so the count is 1.
    void dateParametersCompareAsDates() {
        db->exec(
            QStringLiteral("insert into karve.clausula_in (chave, data) values (9, 46054.75)"));
        Query q;
        q.setSqlText(QStringLiteral(
            "select count(*) n from karve.clausula_in where data between :d and :d + 0.99999"));
        q.paramByName(QStringLiteral("d")).setAsDate(DateTimeValue::fromDate(QDate(2026, 2, 1)));
        q.open();
        QCOMPARE(q.field(0)->asInteger(), qint64(1));
    }

    // setLocalValue changes only the buffered row: moving to another row shows that row's own
    // value, and reopening reads the database's 0 again.
    void localEditsStayLocal() {
        Query q;
        q.setSqlText(
            QStringLiteral("select codigo_empresa, 0 marcado from karve_fis.empresa order by 1"));
        q.open();
        q.next();
        q.fieldByName(QStringLiteral("MARCADO"))->setLocalValue(1);
        QCOMPARE(q.fieldByName(QStringLiteral("MARCADO"))->asInteger(), qint64(1));
        q.first();
        QCOMPARE(q.fieldByName(QStringLiteral("MARCADO"))->asInteger(), qint64(0));
        q.close();
        q.open();
        q.next();
        QCOMPARE(q.fieldByName(QStringLiteral("MARCADO"))->asInteger(), qint64(0));
    }

    // afterOpen runs once per open, with the first row already current, so the field reads 1
    // inside it.
    void afterOpenRuns() {
        Query q;
        int calls = 0;
        q.afterOpen = [&](Query* self) {
            ++calls;
            QCOMPARE(self->field(0)->asInteger(), qint64(1));
        };
        q.setSqlText(QStringLiteral("select 1 from dual"));
        q.open();
        QCOMPARE(calls, 1);
    }

    // A failed open keeps the database's own message, naming the missing table, and leaves the
    // query inactive.
    void serverErrorsCarryTheServerText() {
        Query q;
        q.setSqlText(QStringLiteral("select * from karve_fis.nao_existe"));
        try {
            q.open();
            QFAIL("opened a missing table");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("nao_existe")), qPrintable(e.message()));
        }
        QVERIFY(!q.active());
    }

    // A million-row result is not read whole on open: fewer than 1000 rows are fetched at first,
    // and valueAt on zero-based row 99 reads the value 100.
    void hugeResultOpensLazily() {
        Query q;
        q.setSqlText(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                           "where i < 1000000) select i from n"));
        q.open();
        QCOMPARE(q.field(0)->asInteger(), qint64(1));
        QVERIFY(q.fetchedRows() < 1000);
        QVERIFY(!q.allFetched());
        QCOMPARE(q.valueAt(99, 0).toLongLong(), qint64(100));
    }

    // fetchTo past the end returns false but keeps the three rows it read; bookmark index 1 is
    // valid, while index 3 lies past the last row.
    void jumpPastTheEndKeepsEarlierRows() {
        Query q;
        q.setSqlText(QStringLiteral("select codigo_empresa from karve_fis.empresa order by 1"));
        q.open();
        QVERIFY(!q.fetchTo(300));
        QVERIFY(q.allFetched());
        QCOMPARE(q.fetchedRows(), 3);
        QCOMPARE(q.valueAt(2, 0).toLongLong(), qint64(3));
        QVERIFY(q.bookmarkValid(1));
        QVERIFY(!q.bookmarkValid(3));
    }

    // A one-way query allows a forward pass that starts with first. Once past the rows, first
    // cannot go back, so reading a field throws. The way of reading can only change while the
    // query is closed, and a two-way query may go to last and back to first.
    void oneWayQueryReadsForwardOnly() {
        Query q;
        q.setSqlText(QStringLiteral("select codigo_empresa, razao_social from karve_fis.empresa "
                                    "order by 1"));
        q.setUniDirectional(true);
        q.open();
        QStringList names;
        for (q.first(); !q.eof(); q.next())
            names << q.field(1)->asString();
        QCOMPARE(names, (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta"),
                                     QStringLiteral("Gama")}));
        q.first();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.field(0)->value());
        // Only a closed query changes its way of reading.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.setUniDirectional(false));
        q.close();
        q.setUniDirectional(false);
        q.open();
        q.last();
        q.first();
        QCOMPARE(q.field(1)->asString(), QStringLiteral("Alfa"));
    }

    // A plain column has a declared type, while a computed expression column does not.
    void expressionColumnsSayTheirTypeIsNotDeclared() {
        Query q;
        q.setSqlText(QStringLiteral(
            "select codigo_empresa, codigo_empresa * 2 dobro from karve_fis.empresa"));
        q.open();
        QVERIFY(q.field(0)->typeDeclared());
        QVERIFY(!q.field(1)->typeDeclared());
    }

    // Double quotes mark an identifier, not a string, so the unknown column name makes open fail.
    void doubleQuotedNamesAreIdentifiers() {
        Query q;
        q.setSqlText(QStringLiteral("select \"NAO_EXISTE\" from karve_fis.empresa"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.open());
    }

    // closeDatasets on the database a query uses leaves that query inactive.
    void closingTheDatabaseClosesItsQueries() {
        Query q;
        q.setSqlText(QStringLiteral("select 1 from dual"));
        q.open();
        db->database()->closeDatasets();
        QVERIFY(!q.active());
    }

    // DATA_BASE resolves as a database name whatever its case; a name that matches nothing fails
    // only at open.
    void aliasIgnoresCase() {
        Query q;
        q.setDatabaseName(QStringLiteral("DATA_BASE"));
        q.setSqlText(QStringLiteral("select 1 from dual"));
        q.open();
        QVERIFY(q.active());
        Query missing;
        missing.setDatabaseName(QStringLiteral("Outra"));
        missing.setSqlText(QStringLiteral("select 1 from dual"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, missing.open());
    }

    // A Database of another session refuses a handle the default session owns, and stays
    // disconnected.
    void handlesOfOtherSessionsAreRefused() {
        db::Session other(QStringLiteral("Other"));
        db::Database foreign(nullptr, &other);
        foreign.setDatabaseName(QStringLiteral("Foreign"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, foreign.adoptHandle(db->handle()));
        QVERIFY(!foreign.connected());
    }

    // A Database that adopted a handle leaves it open on close and on destruction, so the default
    // session still owns the handle and the table still reads 3 rows.
    void adoptedConnectionIsNeverClosed() {
        {
            db::Database second;
            second.setDatabaseName(QStringLiteral("Second"));
            second.adoptHandle(db->handle());
            second.close();
        }
        QVERIFY(db::Session::defaultSession().owns(db->handle()));
        QCOMPARE(db->count(QStringLiteral("karve_fis.empresa")), 3);
    }

    // afterConnect runs only when the Database opens its own connection, not when it adopts one.
    // dropHandle frees it to open anew from the PATH parameter, and closing that own connection
    // takes the handle out of the session.
    void afterConnectOnlyOnOwnConnection() {
        int calls = 0;
        db::Database own;
        own.setDatabaseName(QStringLiteral("Own"));
        own.setDriverName(QStringLiteral("SQLITE"));
        own.afterConnect = [&](db::Database*) { ++calls; };
        own.adoptHandle(db->handle());
        QCOMPARE(calls, 0);
        own.dropHandle();
        own.setParams(db::ParamList({QStringLiteral("PATH=") + db->folder()}));
        own.open();
        QCOMPARE(calls, 1);
        QVERIFY(own.ownsConnection());
        const quintptr handle = own.connection()->handle();
        own.close();
        QVERIFY(!db::Session::defaultSession().owns(handle));
    }
};

QTEST_GUILESS_MAIN(TstQuery)
#include "tst_query.moc"

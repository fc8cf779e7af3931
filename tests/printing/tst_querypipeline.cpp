/*
 * Checks QueryPipeline, the row source over a db::Query, against a test database rebuilt with two
 * rows for each test. It covers opening the query on first(), field lookup in any letter case, and
 * conversion of stored day numbers to dates. It also covers invalid values for nulls, for unknown
 * fields and past the end, and the return to a bookmark.
 */
#include "DateTimeValue.h"
#include "Query.h"
#include "QueryPipeline.h"
#include "TestDatabase.h"

#include <QTest>

using namespace karve;
using karve::printing::QueryPipeline;

class TstQueryPipeline : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> db;

private Q_SLOTS:
    void init() {
        db = std::make_unique<test::TestDatabase>();
        // Day number as a double; adding 0.5 below makes the second row noon on the same day.
        const double day = DateTimeValue::fromDate(QDate(2026, 3, 14));
        db->exec(QStringLiteral("insert into karve_fis.inconsistencia_contabilizacao "
                                "(codigo_empresa, data, chave, especie, documento, "
                                "descricao_erro) values (1, %1, 10, 'NF', 'D1', 'um')")
                     .arg(day));
        db->exec(QStringLiteral("insert into karve_fis.inconsistencia_contabilizacao "
                                "(codigo_empresa, data, chave, especie, documento, "
                                "descricao_erro) values (2, %1, 20, 'NF', 'D2', null)")
                     .arg(day + 0.5));
    }
    void cleanup() { db.reset(); }

    void walksTheQueryAndConvertsDates() {
        db::Query q;
        q.setSqlText(QStringLiteral("select * from karve_fis.inconsistencia_contabilizacao "
                                    "order by codigo_empresa"));
        QueryPipeline pipeline(&q);
        // A closed query reports eof before first() is called.
        QVERIFY(pipeline.eof());
        pipeline.first(); // opens the closed query
        QVERIFY(q.active());
        QVERIFY(!pipeline.isEmpty());
        // A whole day number comes back as a QDate, and a day plus 0.5 as a QDateTime at 12:00.
        QCOMPARE(pipeline.fieldValue("DATA"), QVariant(QDate(2026, 3, 14)));
        QCOMPARE(pipeline.fieldValue("Documento").toString(), QString("D1"));
        const QVariant firstRow = pipeline.bookmark();
        pipeline.next();
        QCOMPARE(pipeline.fieldValue("data"),
                 QVariant(QDateTime(QDate(2026, 3, 14), QTime(12, 0))));
        QVERIFY(!pipeline.fieldValue("DESCRICAO_ERRO").isValid());
        // An unknown name and an SQL null both give an invalid QVariant.
        QVERIFY(!pipeline.fieldValue("NO_SUCH_FIELD").isValid());
        pipeline.next();
        QVERIFY(pipeline.eof());
        QVERIFY(!pipeline.fieldValue("DOCUMENTO").isValid());
        // The bookmark taken on the first row brings back that row's values.
        pipeline.gotoBookmark(firstRow);
        QCOMPARE(pipeline.fieldValue("CHAVE").toInt(), 10);
    }

    void emptyResult() {
        db::Query q;
        q.setSqlText(QStringLiteral("select * from karve_fis.inconsistencia_contabilizacao "
                                    "where codigo_empresa = 99"));
        QueryPipeline pipeline(&q);
        pipeline.first();
        QVERIFY(pipeline.isEmpty());
        QVERIFY(pipeline.eof());
    }
};

QTEST_GUILESS_MAIN(TstQueryPipeline)
#include "tst_querypipeline.moc"

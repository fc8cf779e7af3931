// Splitting a script of the maintenance tool into statements.

#include "SqlScript.h"

#include <QTest>

using karve::host::SqlScript;

class TstSqlScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a script with the statements split is expected to return. Plain statements
    // lose their closing semicolon, while an anonymous block keeps the one after its final END.
    // Text and quoted names may contain semicolons.
    void split_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("one per line") << "select 1 from dual;\nselect 2 from dual;\n"
                                      << QStringList{"select 1 from dual", "select 2 from dual"};
        QTest::newRow("two on one line") << "create index i on t (a); analyze karve;"
                                         << QStringList{"create index i on t (a)", "analyze karve"};
        QTest::newRow("over several lines")
            << "select a,\n       b\n  from t;" << QStringList{"select a,\n       b\n  from t"};
        // The doubled quote in 'it''s;' is an escaped quote inside the text, so the semicolon
        // after it is still inside the literal and must not end the statement.
        QTest::newRow("semicolon in a text")
            << "insert into t values ('a;b', 'it''s;');"
            << QStringList{"insert into t values ('a;b', 'it''s;')"};
        QTest::newRow("semicolon in a quoted name")
            << "select \"x;y\" from t;" << QStringList{"select \"x;y\" from t"};
        // A comment before a statement stays attached to that statement. A block comment or line
        // comment after the last semicolon yields nothing, because all its semicolons are comment
        // text.
        QTest::newRow("comments")
            << "-- first; not a statement\nselect 1 from dual; /* a; b */\n-- last;\n"
            << QStringList{"-- first; not a statement\nselect 1 from dual"};
        // The end of the script closes a final statement just as a semicolon would.
        QTest::newRow("last statement without semicolon")
            << "select 1 from dual;\nselect 2 from dual"
            << QStringList{"select 1 from dual", "select 2 from dual"};
        // Semicolons inside BEGIN ... END, including the one after END IF, belong to the block.
        // The block runs on to the END that balances BEGIN, and the semicolon after it is kept as
        // part of the statement.
        QTest::newRow("anonymous block to its final END")
            << "BEGIN\n  IF :a = 1 THEN\n    karve.p;\n  END IF;\nEND;\nselect 1 from dual;"
            << QStringList{"BEGIN\n  IF :a = 1 THEN\n    karve.p;\n  END IF;\nEND;",
                           "select 1 from dual"};
        // END is matched only as a whole word, so the "end" at the tail of x.weekend neither
        // closes the block nor counts toward balancing it.
        QTest::newRow("a name ending in end is no END")
            << "begin x.weekend; end;" << QStringList{"begin x.weekend; end;"};
        // Statements that are empty or only whitespace are dropped, so a script of bare semicolons
        // gives an empty list.
        QTest::newRow("empty statements") << ";;\n;" << QStringList{};
    }
    void split() {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        // Compares the whole list, so an extra empty statement or a changed order fails the row
        // too.
        QCOMPARE(SqlScript::split(script), statements);
    }
};

QTEST_GUILESS_MAIN(TstSqlScript)
#include "tst_sqlscript.moc"

/*
 * Tests the SQL tokenizer and the rewrite from named to positional parameters, using Qt's
 * data-driven pattern: each *_data slot declares columns and rows, and the matching slot fetches
 * one row per run. roundTrip checks that the tokens cover the input exactly, that each token's
 * position points at its own text, and that the list ends with an End token. kinds compares token
 * texts and kinds after dropping that End token. positional checks the rewritten SQL and the order
 * of the collected parameter names.
 */
#include "SqlParameterParser.h"
#include "SqlTokenizer.h"

#include <QTest>

using namespace karve::db;

// Registers SqlTokenKind as a metatype so it can sit in a QList test column and be compared with
// QCOMPARE.
Q_DECLARE_METATYPE(karve::db::SqlTokenKind)

class TestSqlTokenizer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void kinds_data();
    void kinds();
    void positional_data();
    void positional();
};

void TestSqlTokenizer::roundTrip_data() {
    QTest::addColumn<QString>("sql");
    // A null string must still give at least the End token, because roundTrip calls tokens.last(),
    // which needs a non-empty list.
    QTest::newRow("empty") << QString();
    QTest::newRow("doubled quote") << QStringLiteral("select 'it''s' from dual");
    // Puts a quote and a colon inside comments and ends with a CRLF, so any loss inside a comment
    // shows up in the joined text.
    QTest::newRow("comments") << QStringLiteral("select 1 -- a 'b\n/* c :d */ from t\r\n");
    // The unterminated cases must still give tokens that reach the end of the input, or the joined
    // text comes up short.
    QTest::newRow("unterminated string") << QStringLiteral("select 'abc");
    QTest::newRow("unterminated comment") << QStringLiteral("select /* abc");
    QTest::newRow("unterminated identifier") << QStringLiteral("select \"abc");
    QTest::newRow("accents and operators")
        << QStringLiteral("select 'ação' || razão, a<>b, c!=d, :x, e::int, f := 1.5e-3, .5");
}

// Joining the token texts gives the input back, and End closes the list.
void TestSqlTokenizer::roundTrip() {
    QFETCH(QString, sql);
    const QList<SqlToken> tokens = SqlTokenizer::tokenize(sql);
    QString joined;
    for (const SqlToken& t : tokens) {
        // A skipped or shifted token fails here, at its own position, before the whole-string
        // comparison.
        QCOMPARE(sql.mid(t.position, t.text.size()), t.text);
        joined += t.text;
    }
    // The concatenation equals the input only if no character is dropped or doubled between
    // tokens.
    QCOMPARE(joined, sql);
    QCOMPARE(tokens.last().kind, SqlTokenKind::End);
}

void TestSqlTokenizer::kinds_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<SqlTokenKind>>("kinds");
    using K = SqlTokenKind;
    QTest::newRow("string with quote")
        << QStringLiteral("'it''s'") << QStringList{QStringLiteral("'it''s'")}
        << QList<K>{K::String};
    // A blob literal is one piece: its quotes are not an empty text.
    QTest::newRow("blob literals")
        << QStringLiteral("x'' X'4b'")
        << QStringList{QStringLiteral("x''"), QStringLiteral(" "), QStringLiteral("X'4b'")}
        << QList<K>{K::String, K::Whitespace, K::String};
    // The x ends the word max, so it does not open a blob literal and 'a' stays a plain String.
    QTest::newRow("word ending in x before a string")
        << QStringLiteral("max'a'") << QStringList{QStringLiteral("max"), QStringLiteral("'a'")}
        << QList<K>{K::Identifier, K::String};
    QTest::newRow("quoted identifier")
        << QStringLiteral("\"Da\"\"ta\"") << QStringList{QStringLiteral("\"Da\"\"ta\"")}
        << QList<K>{K::QuotedIdentifier};
    // The slash inside the comment is not an operator, and the newline becomes its own Whitespace
    // token.
    QTest::newRow("line comment keeps line break out")
        << QStringLiteral("-- x / y\nz")
        << QStringList{QStringLiteral("-- x / y"), QStringLiteral("\n"), QStringLiteral("z")}
        << QList<K>{K::Comment, K::Whitespace, K::Identifier};
    // $ and # count as identifier characters after the first letter, so b$# is one Identifier.
    QTest::newRow("qualified name")
        << QStringLiteral("a.b$#")
        << QStringList{QStringLiteral("a"), QStringLiteral("."), QStringLiteral("b$#")}
        << QList<K>{K::Identifier, K::Punctuation, K::Identifier};
    // A parameter name stops at the next colon, and a name may be all digits, as in :1.
    QTest::newRow("parameters") << QStringLiteral(":a1:1")
                                << QStringList{QStringLiteral(":a1"), QStringLiteral(":1")}
                                << QList<K>{K::Parameter, K::Parameter};
    // :: and := are Operator tokens, so neither the y nor the = is read as a parameter name.
    QTest::newRow("not parameters")
        << QStringLiteral("x::y:=")
        << QStringList{QStringLiteral("x"), QStringLiteral("::"), QStringLiteral("y"),
                       QStringLiteral(":=")}
        << QList<K>{K::Identifier, K::Operator, K::Identifier, K::Operator};
    // A signed exponent and a fraction with a leading dot each stay one Number token.
    QTest::newRow("numbers") << QStringLiteral("1.5e-3 .5 7")
                             << QStringList{QStringLiteral("1.5e-3"), QStringLiteral(" "),
                                            QStringLiteral(".5"), QStringLiteral(" "),
                                            QStringLiteral("7")}
                             << QList<K>{K::Number, K::Whitespace, K::Number, K::Whitespace,
                                         K::Number};
    // A slash between identifiers is division rather than a comment opener, and || is a single
    // operator.
    QTest::newRow("division and concatenation")
        << QStringLiteral("a/b||c")
        << QStringList{QStringLiteral("a"), QStringLiteral("/"), QStringLiteral("b"),
                       QStringLiteral("||"), QStringLiteral("c")}
        << QList<K>{K::Identifier, K::Operator, K::Identifier, K::Operator, K::Identifier};
}

void TestSqlTokenizer::kinds() {
    QFETCH(QString, sql);
    QFETCH(QStringList, texts);
    QFETCH(QList<SqlTokenKind>, kinds);
    QList<SqlToken> tokens = SqlTokenizer::tokenize(sql);
    // Drops the End token, which roundTrip already checks, so the expected lists hold only real
    // tokens.
    tokens.removeLast();
    QStringList gotTexts;
    QList<SqlTokenKind> gotKinds;
    for (const SqlToken& t : tokens) {
        gotTexts << t.text;
        gotKinds << t.kind;
    }
    QCOMPARE(gotTexts, texts);
    QCOMPARE(gotKinds, kinds);
}

void TestSqlTokenizer::positional_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("names");
    // Each occurrence gets its own ? and its own names entry, repeats included, and the name keeps
    // its case (B1).
    QTest::newRow("names in order, repeated")
        << QStringLiteral("select * from t where a = :a and b = :B1 or a = :a")
        << QStringLiteral("select * from t where a = ? and b = ? or a = ?")
        << QStringList{QStringLiteral("a"), QStringLiteral("B1"), QStringLiteral("a")};
    QTest::newRow("digit name") << QStringLiteral("select f(:1) from dual")
                                << QStringLiteral("select f(?) from dual")
                                << QStringList{QStringLiteral("1")};
    QTest::newRow("colons that are not parameters")
        << QStringLiteral("select ':x', \":y\", a::b, c := 1 -- :z\n/* :w */ from t where d=:d")
        << QStringLiteral("select ':x', \":y\", a::b, c := 1  \n  from t where d=?")
        << QStringList{QStringLiteral("d")};
    // Qt scans the whole text for placeholders: comments never reach it.
    QTest::newRow("comments left out")
        << QStringLiteral("select a/* x */b -- at 18:00\nfrom t -- see cases:x")
        << QStringLiteral("select a b  \nfrom t  ") << QStringList{};
    // Without parameters the text comes back unchanged and the names list is empty.
    QTest::newRow("no parameters")
        << QStringLiteral("select 1") << QStringLiteral("select 1") << QStringList{};
}

void TestSqlTokenizer::positional() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(QStringList, names);
    // p.sql holds the text with ? marks, and p.names holds the names in order of appearance.
    const PositionalSql p = SqlParameterParser::toPositional(sql);
    QCOMPARE(p.sql, expected);
    QCOMPARE(p.names, names);
}

QTEST_GUILESS_MAIN(TestSqlTokenizer)
#include "tst_sqltokenizer.moc"

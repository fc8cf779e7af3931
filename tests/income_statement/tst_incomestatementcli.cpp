#include "TestDatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Result runTool(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral(INCOME_STATEMENT_EXE), arguments);
    if (!p.waitForFinished(60000))
        qFatal("income-statement did not finish");
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QString dbFolder(const karve::test::TestDatabase& db) {
    return db.folder();
}

} // namespace

class TestIncomeStatementCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void badInput_data();
    void badInput();
    void jsonOfTheSixQueries();
    void outputFileAndCsv();
};

void TestIncomeStatementCli::badInput_data() {
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--bogus")} << QStringLiteral("--bogus");
    QTest::newRow("bad date") << QStringList{QStringLiteral("--base-date"),
                                             QStringLiteral("31/02/2024")}
                              << QStringLiteral("31/02/2024");
    QTest::newRow("empty base date")
        << QStringList{QStringLiteral("--base-date"), QString()} << QStringLiteral("base date");
    QTest::newRow("end before start")
        << QStringList{QStringLiteral("--to"), QStringLiteral("31/12/2023")}
        << QStringLiteral("end date");
    QTest::newRow("empty warehouse list")
        << QStringList{QStringLiteral("--warehouses"), QStringLiteral(",")}
        << QStringLiteral("Almoxarifado");
    // The company has no active warehouse in the empty database.
    QTest::newRow("no active warehouse") << QStringList{} << QStringLiteral("Almoxarifado");
    QTest::newRow("missing database")
        << QStringList{QStringLiteral("--db"), QStringLiteral("/nonexistent/karve")}
        << QStringLiteral("/nonexistent/karve");
    QTest::newRow("bad rule") << QStringList{QStringLiteral("--date-rule"), QStringLiteral("X")}
                              << QStringLiteral("--date-rule");
}

void TestIncomeStatementCli::badInput() {
    QFETCH(QStringList, extra);
    QFETCH(QString, message);
    karve::test::TestDatabase db;
    QStringList args{QStringLiteral("--db"),      dbFolder(db),
                     QStringLiteral("--company"), QStringLiteral("1"),
                     QStringLiteral("--from"),    QStringLiteral("01/01/2024"),
                     QStringLiteral("--to"),      QStringLiteral("31/01/2024")};
    args << extra;
    const Result r = runTool(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    QVERIFY(r.out.isEmpty());
}

void TestIncomeStatementCli::jsonOfTheSixQueries() {
    karve::test::TestDatabase db;
    db.exec(QStringLiteral("insert into karve_mat.almoxarifado (codigo_almoxarifado, "
                           "codigo_empresa, nome) values (10, 1, 'A')"));
    const Result r =
        runTool({QStringLiteral("--db"), dbFolder(db), QStringLiteral("--company"),
                 QStringLiteral("1"), QStringLiteral("--from"), QStringLiteral("01/01/2024"),
                 QStringLiteral("--to"), QStringLiteral("31/01/2024")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    for (const char* name : {"Qr_Relatorio", "Qr_Recebimentos", "Qr_Pagamento",
                             "Qr_LucroBrutoAtualizado", "Qr_DespesaContabil", "Qr_LucroLiquido"})
        QVERIFY2(root.value(QLatin1String(name)).isArray(), name);
    QCOMPARE(root.value(QStringLiteral("Qr_Relatorio")).toArray().size(), 0);
    const QJsonObject net =
        root.value(QStringLiteral("Qr_LucroLiquido")).toArray().at(0).toObject();
    QVERIFY(net.value(QStringLiteral("PERC_SOBRE_FATURAMENTO")).isDouble());
    QCOMPARE(net.value(QStringLiteral("LUCRO_LIQUIDO")).toDouble(), 0.0);
    // The default warehouse list was written as value list 1.
    QCOMPARE(
        db.scalar(QStringLiteral("select numero from karve.clausula_in where chave = 1")).toInt(),
        10);
}

void TestIncomeStatementCli::outputFileAndCsv() {
    karve::test::TestDatabase db;
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("dre.csv"));
    const Result r = runTool(
        {QStringLiteral("--db"), dbFolder(db), QStringLiteral("--company"), QStringLiteral("1"),
         QStringLiteral("--from"), QStringLiteral("01/01/2024"), QStringLiteral("--to"),
         QStringLiteral("31/01/2024"), QStringLiteral("--warehouses"), QStringLiteral("10"),
         QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--output"), file});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(r.out.isEmpty());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.startsWith(QStringLiteral("Qr_Relatorio\nCODIGO_GRUPO,NOME_GRUPO,")));
    QVERIFY(text.contains(QStringLiteral("Qr_LucroLiquido\nLUCRO_BRUTO,LUCRO_LIQUIDO,")));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 1);
}

QTEST_GUILESS_MAIN(TestIncomeStatementCli)
#include "tst_incomestatementcli.moc"

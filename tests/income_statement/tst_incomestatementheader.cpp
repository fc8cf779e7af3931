// The printed header's texts from a run's parameters are those the window
// shows for the same choices.

#include "IncomeStatementHeaderTexts.h"
#include "IncomeStatementParameters.h"

#include "DateTimeValue.h"
#include "StockFixture.h"
#include "TestDatabase.h"

#include <QtTest>

using karve::reports::IncomeStatementHeader;
using karve::reports::IncomeStatementHeaderTexts;
using karve::reports::IncomeStatementParameters;

// Three Qt Test slots: fromParameters runs one case per data row against a freshly seeded
// database, and windowTexts feeds compose the strings the window's controls would hold, with no
// database.
class TestIncomeStatementHeader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fromParameters_data();
    void fromParameters();
    void windowTexts();
};

void TestIncomeStatementHeader::fromParameters_data() {
    // options is empty or a single key=value word, field picks the header member to read, and
    // expected is that member's exact text.
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // The company lists name a company "( 01) Razão social" (the number model
    // keeps a blank for the sign) and offer " <Todas>" as branch 0.
    QTest::newRow("company") << QString() << "empresa"
                             << "( 01) Matriz Ltda";
    QTest::newRow("no branch") << QString() << "empresaLocal"
                               << " <Todas>";
    // With branch=1 the local-company text is expected to equal the company row's "( 01) Matriz
    // Ltda".
    QTest::newRow("branch") << "branch=1"
                            << "empresaLocal"
                            << "( 01) Matriz Ltda";
    QTest::newRow("no account") << QString() << "contaContabil"
                                << " - <Todas>";
    // Account 300 is found only because fromParameters inserts it as 'Aluguel' for company 1
    // before the header is built.
    QTest::newRow("account") << "account=300"
                             << "contaContabil"
                             << "300 - Aluguel";
    QTest::newRow("no family") << QString() << "familia"
                               << " - <Todas>";
    QTest::newRow("family") << "family=3"
                            << "familia"
                            << "3 - Bebidas";
    QTest::newRow("no group") << QString() << "grupo"
                              << "0 - <Todos>";
    QTest::newRow("group") << "group=30"
                           << "grupo"
                           << "30 - Sucos";
    // The period joins p.from and p.to, set in every case to 1 and 31 January 2024, with " a ".
    QTest::newRow("period") << QString() << "periodo"
                            << "01/01/2024 a 31/01/2024";
    // With no option dateRule keeps its default, which must print "Vencimento"; "rule=B" sets it
    // to 'B' and prints "Baixa".
    QTest::newRow("due date rule") << QString() << "relativo"
                                   << "Vencimento";
    QTest::newRow("payment rule") << "rule=B"
                                  << "relativo"
                                  << "Baixa";
    QTest::newRow("group type") << "type=M"
                                << "tipoGrupo"
                                << "Materiais e Serviços";
    // The warehouses {10, 11} set for every row come out comma-joined with no spaces.
    QTest::newRow("lists") << QString() << "almoxarifado"
                           << "10,11";
}

void TestIncomeStatementHeader::fromParameters() {
    QFETCH(QString, options);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    // Each data row gets its own database and fixture, so the insert below never meets a row left
    // by an earlier case.
    karve::test::TestDatabase db;
    karve::test::StockFixture::create(db);
    db.exec(QStringLiteral("insert into karve_fis.conta_contabil (codigo_conta_contabil, "
                           "codigo_empresa, conta, classificacao, descricao, ativa) values "
                           "(1, 1, 300, '3.1', 'Aluguel', 1)"));
    IncomeStatementParameters p;
    p.company = 1;
    p.from = karve::DateTimeValue::fromDate(QDate(2024, 1, 1));
    // The chained assignment gives the period end and the base date the same day, 31 January 2024.
    p.to = p.baseDate = karve::DateTimeValue::fromDate(QDate(2024, 1, 31));
    p.warehouses = {10, 11};
    // An empty options string splits into one empty piece, so the size check fails and every
    // parameter keeps its default.
    const QStringList pair = options.split(QLatin1Char('='));
    if (pair.size() == 2) {
        const QString& key = pair.at(0);
        // A non-numeric value parses as 0; only the five numeric keys below use it.
        const double value = pair.at(1).toDouble();
        if (key == QLatin1String("branch"))
            p.branch = value;
        else if (key == QLatin1String("account"))
            p.account = value;
        else if (key == QLatin1String("family"))
            p.family = value;
        else if (key == QLatin1String("group"))
            p.group = value;
        else if (key == QLatin1String("rule"))
            p.dateRule = pair.at(1).at(0).toLatin1();
        else if (key == QLatin1String("type"))
            p.groupType = pair.at(1).at(0).toLatin1();
    }
    const IncomeStatementHeader h = IncomeStatementHeaderTexts::fromParameters(p);
    // The map lets one data table address any header member by name; an unknown field name yields
    // an empty string from value() and fails the comparison.
    const QMap<QString, QString> fields{{QStringLiteral("empresa"), h.empresa},
                                        {QStringLiteral("empresaLocal"), h.empresaLocal},
                                        {QStringLiteral("contaContabil"), h.contaContabil},
                                        {QStringLiteral("familia"), h.familia},
                                        {QStringLiteral("grupo"), h.grupo},
                                        {QStringLiteral("periodo"), h.periodo},
                                        {QStringLiteral("relativo"), h.relativo},
                                        {QStringLiteral("tipoGrupo"), h.tipoGrupo},
                                        {QStringLiteral("almoxarifado"), h.almoxarifado}};
    QCOMPARE(fields.value(field), expected);
}

// What the window's controls show composes the same way.
void TestIncomeStatementHeader::windowTexts() {
    // No group code is set, yet the expected group text starts with "0", the same text the "no
    // group" row expects from parameters.
    IncomeStatementHeaderTexts::Source s;
    s.dataInicio = QStringLiteral("01/01/2024");
    s.dataFim = QStringLiteral("31/01/2024");
    s.nomeConta = QStringLiteral("<Todas>");
    s.familia = QStringLiteral("3");
    s.nomeFamilia = QStringLiteral("Bebidas");
    s.nomeGrupo = QStringLiteral("<Todos>");
    const IncomeStatementHeader h = IncomeStatementHeaderTexts::compose(s);
    QCOMPARE(h.periodo, QStringLiteral("01/01/2024 a 31/01/2024"));
    QCOMPARE(h.contaContabil, QStringLiteral(" - <Todas>"));
    QCOMPARE(h.familia, QStringLiteral("3 - Bebidas"));
    QCOMPARE(h.grupo, QStringLiteral("0 - <Todos>"));
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestIncomeStatementHeader)
#include "tst_incomestatementheader.moc"

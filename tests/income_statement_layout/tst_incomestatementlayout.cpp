// The printed income statement over a small fixture database, laid out into
// pages and dumped as text, compared with the files in golden/. Set
// KARVE_UPDATE_GOLDEN=1 to rewrite those files after a deliberate layout
// change (and read the diff before committing it).
#include "IncomeStatementData.h"
#include "IncomeStatementHeader.h"
#include "IncomeStatementParameters.h"
#include "IncomeStatementReport.h"

#include "FixtureSql.h"
#include "FormatSettings.h"
#include "GoldenText.h"
#include "Report.h"
#include "ReportDocument.h"
#include "ReportImage.h"
#include "ReportPdfDevice.h"
#include "ReportTextDevice.h"
#include "ReportTextMetrics.h"
#include "ReportUnits.h"
#include "StatementFixture.h"
#include "TestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

using karve::ReportDocument;
using karve::ReportDrawItem;
using karve::reports::IncomeStatementData;
using karve::reports::IncomeStatementHeader;
using karve::reports::IncomeStatementParameters;
using karve::reports::IncomeStatementReport;

namespace {

using karve::test::FixtureSql;

// Two product groups: stock in group 100, a purchase and a sale in group 200.
const char* const kOwnRows[] = {
    "insert into karve_ger.objeto_custo (codigo_objeto_custo, descricao) values (1, 'Loja')",
    "insert into karve_ger.objeto_custo (codigo_objeto_custo, descricao) values (2, 'Fábrica')",
    "insert into karve_mat.movimento_estoque (codigo_empresa, codigo_almoxarifado, "
    "codigo_material, data, quantidade, peso, valor) values (1, 10, 1000, {2023-12-10}, 10, 100, "
    "500)",
    "insert into karve_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, "
    "codigo_fornecedor, sequencial_categoria_entrada, data_entrada, situacao) "
    "values (1, 1, 1, 4, {2024-01-12}, 'F')",
    "insert into karve_mat.item_entrada (sequencial_nota_entrada, codigo_material, "
    "quantidade, valor_mercadoria, valor_ipi, valor_desconto_item) values (1, 2000, 5, 100, 10, 5)",
    "insert into karve_ven.v_relacao_faturamento (sequencial_linha, codigo_empresa, "
    "data_faturamento, categoria_saida, operacao_categoria, situacao_nota, codigo_produto, "
    "codigo_material, quantidade_unitaria, quantidade_peso, quantidade_devolvida, peso_devolvido, "
    "valor_produto_item) values (1, 1, {2024-01-15}, 1, 'V', 'N', '7', 2000, 3, 3, null, null, "
    "1000)",
};

QString account(int code, const QString& name) {
    return QStringLiteral(
               "insert into karve_ger.empenho (codigo_empenho, descricao) values (%1, '%2')")
        .arg(code)
        .arg(name);
}

// One paid title of `total`, spread over cost lines (account, cost object or "null", value).
QStringList paidTitle(double total, const QList<std::tuple<int, QString, double>>& lines) {
    QStringList out{
        QStringLiteral("insert into karve_fin.titulo_pagar (sequencial_titulo_pagar, "
                       "codigo_empresa, codigo_empresa_local, codigo_especie, valor, "
                       "data_vencimento, data_emissao, data_criacao) "
                       "values (500, 1, 1, 1, %1, {2024-01-10}, {2024-01-02}, null)")
            .arg(total),
        QStringLiteral("insert into karve_fin.pagamento_titulo (sequencial_titulo_pagar, data, "
                       "valor, valor_liquido, acrescimo1) values (500, {2024-01-20}, %1, %1, 0)")
            .arg(total)};
    for (const auto& [code, object, value] : lines)
        out << QStringLiteral(
                   "insert into karve_fin.custo_titulo_pagar (sequencial_titulo_pagar, "
                   "codigo_empenho, codigo_objeto_custo, valor) values (500, %1, %2, %3)")
                   .arg(code)
                   .arg(object)
                   .arg(value);
    return out;
}

// Cost object 1 with one expense line, cost object 2 with three.
QStringList fourExpenses() {
    QStringList out{account(300, QStringLiteral("Aluguel")),
                    account(301, QStringLiteral("Energia")), account(302, QStringLiteral("Água")),
                    account(303, QStringLiteral("Telefone"))};
    out << paidTitle(400, {{300, QStringLiteral("1"), 100},
                           {301, QStringLiteral("2"), 150},
                           {302, QStringLiteral("2"), 50},
                           {303, QStringLiteral("2"), 100}});
    return out;
}

// Enough expense accounts to run the list over the first page.
QStringList manyExpenses() {
    QStringList out;
    QList<std::tuple<int, QString, double>> lines;
    for (int i = 0; i < 45; ++i) {
        out << account(400 + i, QStringLiteral("Despesa %1").arg(i + 1));
        lines.append({400 + i, QStringLiteral("null"), 10.0 + i});
    }
    double total = 0;
    for (const auto& line : lines)
        total += std::get<2>(line);
    return out + paidTitle(total, lines);
}

IncomeStatementHeader header() {
    IncomeStatementHeader h;
    h.empresaLocal = QStringLiteral("Matriz Ltda");
    h.empresa = QStringLiteral("Matriz Ltda");
    h.periodo = QStringLiteral("01/01/2024 a 31/01/2024");
    h.relativo = QStringLiteral("Vencimento");
    h.dataBase = QStringLiteral("31/01/2024");
    h.contaContabil = QStringLiteral(" - <Todas>");
    h.almoxarifado = QStringLiteral("10");
    h.categoriaCompra = QString();
    h.tipoGrupo = QStringLiteral("Produção");
    h.familia = QStringLiteral(" - <Todas>");
    h.grupo = QStringLiteral("0 - <Todos>");
    h.desconsiderarContas = QString();
    h.desconsiderarGrupos = QString();
    h.nomeUsuario = QStringLiteral("KARVE");
    return h;
}

// A database, the data run with the given options and a report built on it.
struct Statement {
    explicit Statement(const QStringList& setup, bool costObjects) {
        karve::test::StatementFixture::loadBase(db);
        for (const char* sql : kOwnRows)
            db.exec(FixtureSql::withDates(QString::fromUtf8(sql)));
        for (const QString& sql : setup)
            db.exec(FixtureSql::withDates(sql));
        IncomeStatementParameters p;
        p.company = 1;
        p.from = FixtureSql::day(QStringLiteral("2024-01-01"));
        p.to = FixtureSql::day(QStringLiteral("2024-01-31"));
        p.baseDate = p.to;
        p.warehouses = {10};
        p.costObjects = costObjects;
        data.run(p);
        report.headerProvider = [] { return header(); };
        report.applyLayoutSwitches(costObjects, false);
        report.report().setPrintDateTime(FixtureSql::day(QStringLiteral("2024-02-01")) + 0.5);
    }
    std::shared_ptr<ReportDocument> generate() { return report.report().generate(); }

    karve::test::TestDatabase db;
    IncomeStatementData data;
    IncomeStatementReport report{data};
};

QStringList setupFor(const QString& name) {
    if (name == QLatin1String("expenses"))
        return fourExpenses();
    if (name == QLatin1String("many"))
        return manyExpenses();
    return {};
}

QStringList texts(const ReportDocument& doc, int page) {
    QStringList out;
    for (const ReportDrawItem& i : doc.page(page).items) {
        if (i.kind == ReportDrawItem::Kind::Text)
            out << i.text;
    }
    return out;
}

QList<const ReportDrawItem*> findTexts(const ReportDocument& doc, int page, const QString& text) {
    QList<const ReportDrawItem*> out;
    for (const ReportDrawItem& i : doc.page(page).items) {
        if (i.kind == ReportDrawItem::Kind::Text && i.text == text)
            out << &i;
    }
    return out;
}

const ReportDrawItem* findText(const ReportDocument& doc, int page, const QString& text) {
    const auto all = findTexts(doc, page, text);
    return all.isEmpty() ? nullptr : all.first();
}

// Every text of the page lies within its own box.
void verifyTextsInTheirBoxes(const ReportDocument& doc, int page) {
    for (const ReportDrawItem& i : doc.page(page).items) {
        if (i.kind != ReportDrawItem::Kind::Text || i.pending != ReportDrawItem::Pending::None)
            continue;
        const double width = karve::ReportTextMetrics::widthMm(doc.font(i.font), i.text);
        QVERIFY2(width <= i.rect.width() + 0.05,
                 qPrintable(QStringLiteral("%1: %2 mm in a box of %3 mm")
                                .arg(i.text)
                                .arg(width)
                                .arg(i.rect.width())));
    }
}

// The texts printed under each figure name, over every page.
QMap<QString, QStringList> figureTexts(const ReportDocument& doc) {
    QMap<QString, QStringList> out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const ReportDrawItem& i : doc.page(p).items) {
            if (i.figure >= 0)
                out[doc.figureKey(i.figure)] << i.text;
        }
    }
    return out;
}

// Draw items are in page coordinates: the left margin comes before every position.
constexpr double kMargin = 6.35;

} // namespace

class TestIncomeStatementLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        karve::FormatSettings::setDecimalSeparator(QLatin1Char(','));
        karve::FormatSettings::setThousandSeparator(QLatin1Char('.'));
    }
    void cleanup() { karve::FormatSettings::resetToSystem(); }

    void golden_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("costObjects");
        QTest::newRow("cost_objects") << QStringLiteral("expenses") << true;
        QTest::newRow("without_cost_objects") << QStringLiteral("expenses") << false;
        QTest::newRow("no_expenses") << QString() << true;
        QTest::newRow("expense_overflow") << QStringLiteral("many") << false;
    }
    void golden() {
        QFETCH(QString, setup);
        QFETCH(bool, costObjects);
        Statement s(setupFor(setup), costObjects);
        const auto doc = s.generate();
        QVERIFY(doc->isComplete());
        const QString diff = karve::test::GoldenText::mismatch(
            karve::ReportTextDevice::toText(*doc), QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The account and value columns sit at the design positions with the
    // breakdown and near the left edge without it.
    void expenseColumnsMoveWithBreakdown_data() {
        QTest::addColumn<bool>("costObjects");
        QTest::addColumn<double>("captionLeft");
        QTest::addColumn<double>("accountLeft");
        QTest::addColumn<bool>("objectCaptions");
        QTest::newRow("with") << true << 3.9446 << 3.9446 << true;
        QTest::newRow("without") << false << 0.5226 << 0.5277 << false;
    }
    void expenseColumnsMoveWithBreakdown() {
        QFETCH(bool, costObjects);
        QFETCH(double, captionLeft);
        QFETCH(double, accountLeft);
        QFETCH(bool, objectCaptions);
        Statement s(fourExpenses(), costObjects);
        const auto doc = s.generate();
        const ReportDrawItem* caption = findText(*doc, 0, QStringLiteral("Conta Contábil"));
        const ReportDrawItem* account = findText(*doc, 0, QStringLiteral("Aluguel"));
        QVERIFY(caption && account);
        QCOMPARE(qRound((caption->rect.left() - kMargin) * 1000), qRound(captionLeft * 25400));
        QCOMPARE(qRound((account->rect.left() - kMargin) * 1000), qRound(accountLeft * 25400));
        QCOMPARE(findText(*doc, 0, QStringLiteral("Objeto de Custo")) != nullptr, objectCaptions);
        // One expense TOTAL besides the stock TOTAL, whatever the breakdown.
        QCOMPARE(findTexts(*doc, 0, QStringLiteral("TOTAL")).size(), 2);
    }

    // A cost object of one line: no subtotal and a thin gap; one of three
    // lines: subtotals; names print on the object's first line only.
    void costObjectSubtotals() {
        Statement s(fourExpenses(), true);
        const auto doc = s.generate();
        const QStringList t = texts(*doc, 0);
        QCOMPARE(t.count(QStringLiteral("Loja")), 1);
        QCOMPARE(t.count(QStringLiteral("Fábrica")), 1);
        // Object 2 subtotal of 300 of 400 paid; object 1 has none of its own.
        QCOMPARE(t.count(QStringLiteral("300,00")), 1);
        QCOMPARE(t.count(QStringLiteral("75,000")), 1);
        // Object 1's line and object 2's third line; a subtotal of object 1 would add a third.
        QCOMPARE(t.count(QStringLiteral("100,00")), 2);
        QCOMPARE(t.count(QStringLiteral("25,000")), 2);
        QCOMPARE(t.count(QStringLiteral("400,00")), 1); // the expense TOTAL
        const ReportDrawItem* first = findText(*doc, 0, QStringLiteral("Aluguel"));
        const ReportDrawItem* second = findText(*doc, 0, QStringLiteral("Energia"));
        const ReportDrawItem* last = findText(*doc, 0, QStringLiteral("Telefone"));
        const ReportDrawItem* total = findTexts(*doc, 0, QStringLiteral("TOTAL")).value(1);
        QVERIFY(first && second && last && total);
        const double thin = karve::ReportUnits::fromInches(0.0659667);
        const double full = karve::ReportUnits::fromInches(0.1979);
        QCOMPARE(qRound((second->rect.top() - first->rect.top()) * 1000),
                 qRound((3.175 + thin) * 1000));
        QVERIFY(total->rect.top() - last->rect.top() > 3.175 + full - 0.01);
    }

    // Every figure with documents behind it is named for the preview: the
    // stock blocks per group and their totals, the client and supplier lines,
    // each expense account (under its cost object with the breakdown); the
    // results are not.
    void figuresAreNamed_data() {
        QTest::addColumn<bool>("costObjects");
        QTest::addColumn<QString>("rent");
        QTest::addColumn<QString>("energy");
        QTest::newRow("by cost object") << true << "expense:account=300,cost-object=1"
                                        << "expense:account=301,cost-object=2";
        QTest::newRow("accounts only") << false << "expense:account=300"
                                       << "expense:account=301";
    }
    void figuresAreNamed() {
        QFETCH(bool, costObjects);
        QFETCH(QString, rent);
        QFETCH(QString, energy);
        Statement s(fourExpenses(), costObjects);
        const auto doc = s.generate();
        const QMap<QString, QStringList> figures = figureTexts(*doc);
        QStringList want;
        for (const char* block : {"opening-stock", "purchases", "sales", "closing-stock"}) {
            const QString name = QString::fromLatin1(block);
            want << name << name + QStringLiteral(":group=100")
                 << name + QStringLiteral(":group=200");
        }
        want << "client-discounts"
             << "client-interest"
             << "supplier-discounts"
             << "supplier-interest" << rent << energy;
        for (const QString& account : {QStringLiteral("302"), QStringLiteral("303")})
            want << (costObjects ? QStringLiteral("expense:account=%1,cost-object=2")
                                 : QStringLiteral("expense:account=%1"))
                        .arg(account);
        want.sort();
        QCOMPARE(figures.keys(), want);
        // Quantity, weight and value of a block; the value is the last of them.
        QCOMPARE(figures.value(QStringLiteral("sales:group=200")).size(), 3);
        QCOMPARE(figures.value(QStringLiteral("sales:group=200")).last(),
                 QStringLiteral("1.000,00"));
        QCOMPARE(figures.value(QStringLiteral("opening-stock:group=100")).last(),
                 QStringLiteral("500,00"));
        QCOMPARE(figures.value(QStringLiteral("sales")).last(), QStringLiteral("1.000,00"));
        QCOMPARE(figures.value(energy), QStringList{QStringLiteral("150,00")});
        QCOMPARE(figures.value(rent), QStringList{QStringLiteral("100,00")});
    }

    // Without expense rows no expense block prints; the result block still does.
    void noExpensesPrintsResultBlock() {
        Statement s({}, true);
        const auto doc = s.generate();
        QCOMPARE(doc->pageCount(), 1);
        const QStringList t = texts(*doc, 0);
        QVERIFY(!t.contains(QStringLiteral("Valor Despesa")));
        QCOMPARE(t.count(QStringLiteral("TOTAL")), 1);
        const ReportDrawItem* updated = findText(*doc, 0, QStringLiteral("LUCRO BRUTO ATUALIZADO"));
        const ReportDrawItem* net = findText(*doc, 0, QStringLiteral("LUCRO LIQUIDO NO PERÍODO"));
        QVERIFY(updated && net);
        QVERIFY(net->rect.top() > updated->rect.bottom());
        QVERIFY(net->rect.top() - updated->rect.bottom() < 12);
        QVERIFY(t.contains(QStringLiteral("0 - <Todos>")));
        QVERIFY(t.contains(QStringLiteral(" - <Todas>")));
    }

    // The expense list runs over the page: the new page repeats the page
    // header and the expense captions, not the stock captions.
    void expenseOverflow() {
        Statement s(manyExpenses(), false);
        const auto doc = s.generate();
        QCOMPARE(doc->pageCount(), 2);
        const QStringList page2 = texts(*doc, 1);
        QVERIFY(page2.contains(QStringLiteral("Demonstrativo do Resultado do Exercício")));
        QVERIFY(page2.contains(QStringLiteral("Valor Despesa")));
        QVERIFY(!page2.contains(QStringLiteral("Estoque Inicial")));
        QVERIFY(page2.contains(QStringLiteral("Despesa 45")));
        QVERIFY(page2.contains(QStringLiteral("LUCRO LIQUIDO NO PERÍODO")));
        QVERIFY(texts(*doc, 0).contains(QStringLiteral("Estoque Inicial")));
        QVERIFY(page2.contains(QStringLiteral("2")));
        // A second run starts with the stock captions again.
        const auto again = s.generate();
        QVERIFY(texts(*again, 0).contains(QStringLiteral("Estoque Inicial")));
    }

    // The statement as a PDF file, one PDF page per report page. Set
    // KARVE_LAYOUT_PDF_DIR to keep the files for a look.
    void textsStayInTheirColumns_data() {
        QTest::addColumn<bool>("costObjects");
        QTest::newRow("with cost objects") << true;
        QTest::newRow("without") << false;
    }
    void textsStayInTheirColumns() {
        QFETCH(bool, costObjects);
        const QString longName = QStringLiteral("Bobinas Laminadas a Quente (descontinuado)");
        const QString longAccount = QStringLiteral(
            "Despesas com manutenção preventiva e corretiva de equipamentos industriais pesados");
        QStringList setup{
            QStringLiteral("update karve_mat.grupo set nome = '%1' where codigo_grupo = 100")
                .arg(longName),
            account(300, longAccount)};
        // One title paid with a cost line on the long account, and one without
        // any cost line: an expense without an expense account.
        setup << paidTitle(100, {{300, QStringLiteral("1"), 100}});
        setup << QStringLiteral("insert into karve_fin.titulo_pagar (sequencial_titulo_pagar, "
                                "codigo_empresa, codigo_empresa_local, codigo_especie, valor, "
                                "data_vencimento, data_emissao, data_criacao) values (501, 1, 1, "
                                "1, 40, {2024-01-10}, {2024-01-02}, null)")
              << QStringLiteral("insert into karve_fin.pagamento_titulo (sequencial_titulo_pagar, "
                                "data, valor, valor_liquido, acrescimo1) values (501, "
                                "{2024-01-20}, 40, 40, 0)");
        Statement s(setup, costObjects);
        const auto doc = s.generate();
        QVERIFY(doc->isComplete());
        verifyTextsInTheirBoxes(*doc, 0);
        if (QTest::currentTestFailed())
            return;
        // The long names wrap inside their columns, all of their words printed.
        QStringList nameLines;
        for (const ReportDrawItem& i : doc->page(0).items)
            if (i.kind == ReportDrawItem::Kind::Text &&
                qAbs(i.rect.left() - (kMargin + 7.664)) < 0.01 && i.rect.width() < 47)
                nameLines << i.text;
        QVERIFY2(nameLines.size() >= 2, qPrintable(nameLines.join('|')));
        QVERIFY(nameLines.join(' ').contains(longName));
        // The expense paid without an account is named like the ones without a cost object.
        const ReportDrawItem* semConta = findText(*doc, 0, QStringLiteral("Sem Conta Contábil"));
        QVERIFY(semConta);
        const double contaLeft =
            kMargin + karve::ReportUnits::fromInches(costObjects ? 3.9446 : 0.5277);
        QCOMPARE(semConta->rect.left(), contaLeft);
    }

    // The widest figures a company reaches (15 significant digits, negative)
    // are printed whole, in a smaller face, inside their boxes: the unformatted
    // quantity no longer runs into the weight beside it.
    void widestFiguresFitTheirBoxes() {
        Statement s({QStringLiteral("update karve_mat.movimento_estoque set quantidade = "
                                    "-123456789012.345, peso = -123456789012.345")},
                    false);
        const auto doc = s.generate();
        const QString dump = karve::ReportTextDevice::toText(*doc);
        QVERIFY2(dump.contains(QStringLiteral("\"-123456789012,345\"")), qPrintable(dump));
        QVERIFY2(dump.contains(QStringLiteral("\"-123.456.789.012,345\"")), qPrintable(dump));
        verifyTextsInTheirBoxes(*doc, 0);
        if (QTest::currentTestFailed())
            return;
    }

    void pdfFile_data() { golden_data(); }
    void pdfFile() {
        QFETCH(QString, setup);
        QFETCH(bool, costObjects);
        Statement s(setupFor(setup), costObjects);
        const auto doc = s.generate();
        QTemporaryDir tmp;
        QString folder = qEnvironmentVariable("KARVE_LAYOUT_PDF_DIR");
        if (folder.isEmpty())
            folder = tmp.path();
        const QString path = folder + QLatin1Char('/') +
                             QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf");
        karve::ReportPdfDevice::write(*doc, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
        QCOMPARE(QString::fromLatin1(bytes).count(page), doc->pageCount());
    }

    // The logo is asked for once per report object, and a failing fetch
    // leaves the box empty without being retried.
    void logoFetchedOnce_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("found") << false;
        QTest::newRow("failing") << true;
    }
    void logoFetchedOnce() {
        QFETCH(bool, fails);
        Statement s({}, false);
        int calls = 0;
        s.report.logoProvider = [&calls, fails]() -> std::unique_ptr<QImage> {
            ++calls;
            if (fails)
                throw std::runtime_error("no logo");
            auto image = std::make_unique<QImage>(40, 16, QImage::Format_RGB32);
            image->fill(Qt::blue);
            return image;
        };
        for (int run = 0; run < 2; ++run) {
            const auto doc = s.generate();
            int images = 0;
            for (const ReportDrawItem& i : doc->page(0).items)
                images += i.kind == ReportDrawItem::Kind::Image ? 1 : 0;
            QCOMPARE(images, fails ? 0 : 1);
        }
        QCOMPARE(calls, 1);
    }
};

QTEST_MAIN(TestIncomeStatementLayout)
#include "tst_incomestatementlayout.moc"

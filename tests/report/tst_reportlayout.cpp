// Reports laid out into pages and dumped as text, compared with the files in
// golden/. Set KARVE_UPDATE_GOLDEN=1 to rewrite those files after a deliberate
// layout change (and read the diff before committing it).
#include "Exception.h"
#include "FormatSettings.h"
#include "MemoryPipeline.h"
#include "Report.h"
#include "ReportCalc.h"
#include "ReportCheckBox.h"
#include "ReportDBText.h"
#include "ReportDocument.h"
#include "ReportImage.h"
#include "ReportLabel.h"
#include "ReportLine.h"
#include "ReportRegion.h"
#include "ReportShape.h"
#include "ReportSubReport.h"
#include "ReportSystemVariable.h"
#include "ReportTextDevice.h"
#include "ReportTextMetrics.h"
#include "ReportUnits.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>
#include <map>

using namespace karve;

namespace {

// Adds a label 3.5 mm tall at the given position in millimetres, 8 pt and not bold unless stated.
ReportLabel* label(ReportContainer* c, const QString& name, const QString& text, double left,
                   double top, double width, double pt = 8, bool bold = false) {
    auto* l = c->add<ReportLabel>(name);
    l->setGeometry(left, top, width, 3.5);
    l->setText(text);
    l->setFont(pt, bold);
    return l;
}

// Adds a data field 3.5 mm tall in 8 pt. An empty format is passed through as it stands.
ReportDBText* field(ReportContainer* c, const QString& name, const QString& fieldName, double left,
                    double top, double width, Qt::Alignment align = Qt::AlignLeft,
                    const QString& format = {}) {
    auto* t = c->add<ReportDBText>(name);
    t->setGeometry(left, top, width, 3.5);
    t->setFieldName(fieldName);
    t->setAlignment(align);
    t->setDisplayFormat(format);
    t->setFont(8);
    return t;
}

// A horizontal rule 0.3 mm thick from the container's left edge.
ReportLine* rule(ReportContainer* c, const QString& name, double top, double width) {
    auto* l = c->add<ReportLine>(name);
    l->setGeometry(0, top, width, 0.3);
    return l;
}

// A small landscape-like page so that a few rows overflow it.
void smallPage(Report& r, double height = 100) {
    // 120 mm wide with 5 mm margins leaves 110 mm to print on, which is why rules are 110 mm long.
    // At the default height, 90 mm remain, and after the 8 mm header and 5 mm footer 77 mm are
    // left for the body.
    r.page().setPageSize(120, height);
    r.page().setMargins(5, 5, 5, 5);
    // A fixed print date and time keep the footer text the same on every run, so the golden files
    // stay stable.
    r.setPrintDateTime(45000.5);
    r.pageHeader()->setHeight(8);
    label(r.pageHeader(), "lbTitulo", "Relatório de teste", 0, 0, 80, 10, true);
    auto* page = r.pageHeader()->add<ReportSystemVariable>("svPagina");
    page->setGeometry(80, 0, 30, 4);
    page->setAlignment(Qt::AlignRight);
    // "%1" takes the page number and "%2" the page count, which is only known once the whole
    // report is laid out.
    page->setVariable(ReportSystemVariable::Variable::PageNumberOfCount);
    page->setDisplayFormat("Página %1 de %2");
    page->setFont(8);
    r.pageFooter()->setHeight(5);
    rule(r.pageFooter(), "lnRodape", 0, 110);
    auto* when = r.pageFooter()->add<ReportSystemVariable>("svEmissao");
    when->setGeometry(0, 1, 40, 3.5);
    when->setVariable(ReportSystemVariable::Variable::PrintDateTime);
    when->setDisplayFormat("dd/mm/yyyy hh:nn");
    when->setFont(8);
}

// Builds a row from literal pairs; keys are taken as Latin-1.
QVariantMap row(std::initializer_list<std::pair<const char*, QVariant>> values) {
    QVariantMap m;
    for (const auto& [k, v] : values)
        m.insert(QString::fromLatin1(k), v);
    return m;
}

// Texts of a page in printing order.
QStringList texts(const ReportDocument& doc, int page) {
    QStringList out;
    for (const ReportDrawItem& i : doc.page(page).items) {
        if (i.kind == ReportDrawItem::Kind::Text)
            out << i.text;
    }
    return out;
}

// Returns the first text item on the page with exactly this text, or nullptr; callers check the
// pointer before using it.
const ReportDrawItem* findText(const ReportDocument& doc, int page, const QString& text) {
    for (const ReportDrawItem& i : doc.page(page).items) {
        if (i.kind == ReportDrawItem::Kind::Text && i.text == text)
            return &i;
    }
    return nullptr;
}

// Each fixture keeps its pipelines alive beside the report.
struct Fixture {
    Report report;
    MemoryPipeline main;
    MemoryPipeline second;
    // Run by golden after the dump matches its file, for checks a text comparison cannot express.
    std::function<void(const ReportDocument&)> check;
};

using Builder = std::function<void(Fixture&)>;

// A description long enough to wrap over several lines stretches its detail
// band; the rule under it and the next row move down.
void buildStretch(Fixture& f) {
    Report& r = f.report;
    // A 140 mm page keeps all three rows on one page despite the long description.
    smallPage(r, 140);
    f.main.setRows({
        row({{"CODIGO", 1}, {"DESCRICAO", "Curta"}}),
        row({{"CODIGO", 2},
             {"DESCRICAO", "Uma descrição bem mais longa que a largura da coluna, que "
                           "precisa de várias linhas para caber inteira no papel"}}),
        row({{"CODIGO", 3}, {"DESCRICAO", "Linha um\nLinha dois"}}),
    });
    r.setPipeline(&f.main);
    ReportBand* d = r.detail();
    d->setHeight(4.5);
    d->setCanGrow(true);
    field(d, "dbCodigo", "CODIGO", 0, 0.5, 10, Qt::AlignRight);
    auto* desc = field(d, "dbDescricao", "DESCRICAO", 12, 0.5, 40);
    // Word wrap lets the description take several lines, and canGrow on the band lets the band get
    // taller with it.
    desc->setWordWrap(true);
    auto* below = rule(d, "lnDetalhe", 4.2, 110);
    // The rule moves down by as much as the description grows, so it stays under the text.
    below->setShiftRelativeTo(desc);
    f.check = [](const ReportDocument& doc) {
        QCOMPARE(doc.pageCount(), 1);
        const ReportDrawItem* one = findText(doc, 0, "1");
        const ReportDrawItem* two = findText(doc, 0, "2");
        const ReportDrawItem* three = findText(doc, 0, "3");
        QVERIFY(one && two && three);
        QCOMPARE(two->rect.top() - one->rect.top(), 4.5); // a short text keeps the band's height
        // 3 × 3.5 = 10.5 mm; a gap above that means the long description took at least four lines.
        QVERIFY(three->rect.top() - two->rect.top() > 3 * 3.5); // the long one took 4+ lines
        QVERIFY(findText(doc, 0, "Linha dois"));
    };
}

// Rows of two groups over two pages: the group header, reprinted, opens page 2
// right under the page header; the group footer's sum starts again per group.
void buildGroupReprint(Fixture& f) {
    Report& r = f.report;
    smallPage(r);
    QList<QVariantMap> rows;
    // Rows 1 to 6 are group A and rows 7 to 22 group B.
    for (int i = 1; i <= 22; ++i)
        rows << row({{"GRUPO", i <= 6 ? "A" : "B"}, {"ITEM", i}, {"VALOR", i * 10.5}});
    // Group A needs 5 + 6 × 4 + 5 = 34 mm and group B 5 + 16 × 4 + 5 = 74 mm, together more than
    // the 77 mm body, so B runs onto page 2.
    f.main.setRows(rows);
    r.setPipeline(&f.main);
    ReportGroup* g = r.addGroup("grGrupo", "GRUPO");
    g->setKeepTogether(true);
    g->header()->setHeight(5);
    label(g->header(), "lbGrupo", "Grupo:", 0, 0.5, 15, 8, true);
    auto* name = field(g->header(), "dbGrupo", "GRUPO", 16, 0.5, 20);
    name->setFont(8, true);
    g->footer()->setHeight(5);
    label(g->footer(), "lbTotal", "TOTAL", 0, 0.5, 20, 8, true);
    auto* sum = g->footer()->add<ReportCalc>("dcTotal");
    sum->setGeometry(60, 0.5, 30, 3.5);
    sum->setFieldName("VALOR");
    // The sum restarts at each new group, so B's footer does not include A's rows.
    sum->setResetGroup(g);
    sum->setDisplayFormat("##,#0.00");
    sum->setFont(8, true);
    r.detail()->setHeight(4);
    field(r.detail(), "dbItem", "ITEM", 0, 0.25, 10, Qt::AlignRight);
    field(r.detail(), "dbValor", "VALOR", 60, 0.25, 30, Qt::AlignRight, "##,#0.00");
    f.check = [](const ReportDocument& doc) {
        QCOMPARE(doc.pageCount(), 2);
        const QStringList page2 = texts(doc, 1);
        // Page header (title, page number), then the group header again.
        QCOMPARE(page2.mid(0, 4),
                 (QStringList{"Relatório de teste", "Página 2 de 2", "Grupo:", "B"}));
        QVERIFY(findText(doc, 0, "Página 1 de 2"));
        // 10.5 × 21 = 220.5, printed with the decimal comma set in init.
        QVERIFY(findText(doc, 0, "220,50"));   // 10.5 × (1 + ... + 6)
        // 10.5 × 232 = 2436, with the dot as thousands separator.
        QVERIFY(findText(doc, 1, "2.436,00")); // 10.5 × (7 + ... + 22)
    };
}

// A footer's before-print event reads the group's last row and sets the
// footer's height and the visibility of its subtotal, as a cost-object
// footer does for groups of one line.
void buildFooterHeightEvent(Fixture& f) {
    Report& r = f.report;
    smallPage(r);
    f.main.setRows({
        row({{"OBJ", 10}, {"LINHA", 1}, {"VALOR", 5.0}}),
        row({{"OBJ", 20}, {"LINHA", 1}, {"VALOR", 7.0}}),
        row({{"OBJ", 20}, {"LINHA", 2}, {"VALOR", 8.0}}),
        row({{"OBJ", 20}, {"LINHA", 3}, {"VALOR", 9.0}}),
        row({{"OBJ", 30}, {"LINHA", 1}, {"VALOR", 1.0}}),
    });
    r.setPipeline(&f.main);
    ReportGroup* g = r.addGroup("grObjeto", "OBJ");
    r.detail()->setHeight(4);
    auto* obj = field(r.detail(), "dbObjeto", "OBJ", 0, 0.25, 10, Qt::AlignRight);
    // Object 20 spans three rows, but its code prints only on the first.
    obj->setSuppressRepeatedValues(true);
    field(r.detail(), "dbValor", "VALOR", 60, 0.25, 30, Qt::AlignRight, "##,#0.00");
    ReportBand* footer = g->footer();
    footer->setHeight(ReportUnits::fromInches(0.1979));
    auto* line = footer->add<ReportLine>("lnSubtotal");
    line->setGeometry(76.771, 0, 13.229, 0.3);
    auto* sum = footer->add<ReportCalc>("dcSubtotal");
    sum->setGeometry(60, 0.5, 30, 3.5);
    sum->setFieldName("VALOR");
    sum->setResetGroup(g);
    sum->setDisplayFormat("##,#0.00");
    sum->setFont(8, true);
    MemoryPipeline* p = &f.main;
    footer->beforePrint = [p, footer, line, sum] {
        const int lines = p->fieldValue("LINHA").toInt();
        line->setVisible(lines > 1);
        sum->setVisible(lines > 1);
        footer->setHeight(ReportUnits::fromInches(lines == 1 ? 0.0659667 : 0.1979));
    };
    f.check = [](const ReportDocument& doc) {
        const ReportDrawItem* second = findText(doc, 0, "7,00");
        const ReportDrawItem* first = findText(doc, 0, "5,00");
        QVERIFY(first && second);
        // Row + thin gap after the one-line group.
        QCOMPARE(QString::number(second->rect.top() - first->rect.top(), 'f', 3),
                 QString::number(4 + ReportUnits::fromInches(0.0659667), 'f', 3));
        QVERIFY(findText(doc, 0, "24,00"));       // subtotal of the three-line group only
        QCOMPARE(texts(doc, 0).count("7,00"), 1); // a one-line group prints no subtotal
    };
}

// A code column printed only when it differs from the line before.
void buildSuppressed(Fixture& f) {
    Report& r = f.report;
    smallPage(r);
    f.main.setRows({
        row({{"COD", 7}, {"NOME", "Sete"}, {"CONTA", "Aluguel"}}),
        row({{"COD", 7}, {"NOME", "Sete"}, {"CONTA", "Energia"}}),
        row({{"COD", 8}, {"NOME", "Oito"}, {"CONTA", "Energia"}}),
        row({{"COD", 7}, {"NOME", "Sete"}, {"CONTA", "Água"}}),
    });
    r.setPipeline(&f.main);
    r.detail()->setHeight(4);
    // A value is hidden only when it equals the line just above. COD 7, 7, 8, 7 prints as 7,
    // blank, 8, 7: two sevens, and the same for NOME.
    field(r.detail(), "dbCod", "COD", 0, 0.25, 8, Qt::AlignRight)->setSuppressRepeatedValues(true);
    field(r.detail(), "dbNome", "NOME", 10, 0.25, 30)->setSuppressRepeatedValues(true);
    // CONTA is not suppressed, so "Energia" prints on both rows that hold it.
    field(r.detail(), "dbConta", "CONTA", 45, 0.25, 40);
    f.check = [](const ReportDocument& doc) {
        const QStringList t = texts(doc, 0);
        QCOMPARE(t.count("7"), 2);
        QCOMPARE(t.count("Sete"), 2);
        QCOMPARE(t.count("Energia"), 2);
    };
}

// An expense list in a region of the whole-report group's footer, with the
// result block below it: the list runs onto page 2, where the region's
// captions are repeated but the group header (hidden by the list's lines)
// is not; the result block follows the list and shows the header again.
void buildSubReport(Fixture& f) {
    Report& r = f.report;
    smallPage(r);
    f.main.setRows({row({{"NOME", "Grupo 1"}, {"VALOR", 100.0}}),
                    row({{"NOME", "Grupo 2"}, {"VALOR", 250.0}})});
    QList<QVariantMap> expenses;
    for (int i = 1; i <= 17; ++i)
        expenses << row({{"CONTA", QString("Despesa %1").arg(i)}, {"VALOR", i * 1.25}});
    f.second.setRows(expenses);
    r.setPipeline(&f.main);

    // A group with no field name covers the whole report, so its header and footer print once.
    ReportGroup* g = r.addGroup("ppGroup2");
    g->setKeepTogether(true);
    ReportBand* header = g->header();
    // The band is named so that findBand can find it in findsComponentsByName.
    header->setName("ppGroupHeaderBand2");
    header->setHeight(5);
    label(header, "lbGrupos", "Grupos", 0, 0.5, 40, 8, true);
    label(header, "lbValor", "Valor", 60, 0.5, 30, 8, true)->setAlignment(Qt::AlignRight);
    r.detail()->setHeight(4);
    field(r.detail(), "dbNome", "NOME", 0, 0.25, 40);
    field(r.detail(), "dbValor", "VALOR", 60, 0.25, 30, Qt::AlignRight, "##,#0.00");

    ReportBand* footer = g->footer();
    footer->setHeight(30);
    footer->setCanGrow(true);
    label(footer, "lbTotal", "TOTAL", 0, 0.5, 20, 8, true);
    auto* total = footer->add<ReportCalc>("dcTotal");
    total->setGeometry(60, 0.5, 30, 3.5);
    total->setFieldName("VALOR");
    total->setDisplayFormat("##,#0.00");
    total->setFont(8, true);

    auto* region = footer->add<ReportRegion>("ppRegion1");
    // The region runs from 5 to 19 mm in the footer; the result block at 20 mm starts 1 mm below
    // it.
    region->setGeometry(0, 5, 110, 14);
    region->setCanGrow(true);
    region->setKeepTogether(true);
    // When the list runs past the page, the region's captions print again at the top of the next
    // page.
    region->setReprintOnOverflow(true);
    rule(region, "lnCaption", 0.5, 110);
    label(region, "lbConta", "Conta Contábil", 0, 1, 40, 8, true);
    label(region, "lbValorDespesa", "Valor Despesa", 60, 1, 30, 8, true)
        ->setAlignment(Qt::AlignRight);
    auto* sub = region->add<ReportSubReport>("ppSubReport1");
    // The sub-report reads the second pipeline, 17 rows of 4 mm, 68 mm in all, which cannot fit
    // under the footer's start on page 1.
    sub->setGeometry(0, 5, 110, 8);
    ReportSection& s = sub->section();
    s.setPipeline(&f.second);
    s.detail()->setName("ppDetailBand2");
    s.detail()->setHeight(4);
    field(s.detail(), "dbConta", "CONTA", 0, 0.25, 50);
    field(s.detail(), "dbValorDespesa", "VALOR", 60, 0.25, 30, Qt::AlignRight, "##,#0.00");
    s.summary()->setHeight(5);
    rule(s.summary(), "lnSoma", 0.5, 110);
    label(s.summary(), "lbTotalDespesa", "TOTAL", 0, 1, 20, 8, true);
    auto* expenseSum = s.summary()->add<ReportCalc>("dcDespesas");
    expenseSum->setGeometry(60, 1, 30, 3.5);
    expenseSum->setFieldName("VALOR");
    expenseSum->setDisplayFormat("##,#0.00");
    expenseSum->setFont(8, true);

    auto* result = footer->add<ReportRegion>("ppRegion2");
    result->setGeometry(50, 20, 60, 8);
    result->setKeepTogether(true);
    result->setShiftRelativeTo(region);
    label(result, "lbLucro", "LUCRO LIQUIDO NO PERÍODO", 0, 0.3, 35, 8, true)
        ->setAlignment(Qt::AlignRight);
    label(result, "lbLucroValor", "327,50", 40, 0.3, 20, 8, true)->setAlignment(Qt::AlignRight);

    // Once an expense line has printed, the group header is hidden, so a page break inside the
    // list does not repeat it.
    s.detail()->afterPrint = [header] { header->setVisible(false); };
    // The result block shows the header again once it prints.
    result->onPrint = [header] { header->setVisible(true); };

    f.check = [](const ReportDocument& doc) {
        QCOMPARE(doc.pageCount(), 2);
        const QStringList page2 = texts(doc, 1);
        QCOMPARE(page2.mid(0, 4), (QStringList{"Relatório de teste", "Página 2 de 2",
                                               "Conta Contábil", "Valor Despesa"}));
        QVERIFY(!page2.contains("Grupos"));
        QVERIFY(page2.contains("Despesa 17"));
        const ReportDrawItem* sum = findText(doc, 1, "TOTAL");
        const ReportDrawItem* last = findText(doc, 1, "Despesa 17");
        const ReportDrawItem* profit = findText(doc, 1, "LUCRO LIQUIDO NO PERÍODO");
        QVERIFY(sum && last && profit);
        QVERIFY(sum->rect.top() > last->rect.top());
        // The result block keeps its design distance (20 - 19 = 1 mm) below the region.
        QVERIFY(profit->rect.top() > sum->rect.bottom());
        // 1 + … + 17 = 153, and 1.25 × 153 = 191.25.
        QVERIFY(findText(doc, 1, "191,25")); // 1.25 × (1 + ... + 17)
    };
}

// A region hidden at design time, shown by the detail band's event for rows
// that have a note; the rule tied to it moves up when it stays hidden.
void buildRegionShownByEvent(Fixture& f) {
    Report& r = f.report;
    smallPage(r);
    f.main.setRows({row({{"NOME", "Sem nota"}, {"NOTA", QVariant()}}),
                    row({{"NOME", "Com nota"}, {"NOTA", "Conferir o saldo"}}),
                    row({{"NOME", "Outra"}, {"NOTA", QVariant()}})});
    r.setPipeline(&f.main);
    ReportBand* d = r.detail();
    d->setHeight(10);
    d->setCanGrow(true);
    field(d, "dbNome", "NOME", 0, 0.25, 40);
    auto* region = d->add<ReportRegion>("rgNota");
    region->setGeometry(5, 4, 100, 5);
    region->setCanGrow(true);
    // Hidden at design time, the region appears only when the event below finds a note.
    region->setVisible(false);
    auto* shade = region->add<ReportShape>("shNota");
    shade->setGeometry(0, 0, 100, 4.5);
    shade->setFillColor(QColor(201, 201, 201));
    shade->setPenWeight(0);
    auto* note = label(region, "lbNota", QString(), 1, 0.5, 90);
    auto* below = rule(d, "lnFim", 9.5, 110);
    // Tied to the region, the rule moves up by the region's 5 mm when the region stays hidden, so
    // the band shrinks from 10 to 5 mm.
    below->setShiftRelativeTo(region);
    MemoryPipeline* p = &f.main;
    // The event runs before each detail band and sets both the visibility and the text for the
    // current row.
    d->beforePrint = [p, region, note] {
        const QString text = p->fieldValue("NOTA").toString();
        region->setVisible(!text.isEmpty());
        note->setText(text);
    };
    f.check = [](const ReportDocument& doc) {
        const ReportDrawItem* a = findText(doc, 0, "Sem nota");
        const ReportDrawItem* b = findText(doc, 0, "Com nota");
        const ReportDrawItem* c = findText(doc, 0, "Outra");
        QVERIFY(a && b && c && findText(doc, 0, "Conferir o saldo"));
        QCOMPARE(b->rect.top() - a->rect.top(), 5.0);  // 10 - the hidden region's 5
        QCOMPARE(c->rect.top() - b->rect.top(), 10.0); // shown: the design height
    };
}

// No rows: page header, title, summary and page footer still print.
void buildNoRows(Fixture& f) {
    Report& r = f.report;
    smallPage(r);
    // The pipeline is never given rows, so the detail and the group header never print.
    r.setPipeline(&f.main);
    r.title()->setHeight(6);
    label(r.title(), "lbParametros", "Período: 01/01/2024 a 31/01/2024", 0, 1, 100, 8);
    ReportGroup* g = r.addGroup("grGrupo", "GRUPO");
    g->header()->setHeight(5);
    label(g->header(), "lbGrupo", "não deve aparecer", 0, 0, 40);
    r.detail()->setHeight(4);
    field(r.detail(), "dbNome", "NOME", 0, 0, 40);
    r.summary()->setHeight(5);
    label(r.summary(), "lbFim", "Nenhum registro", 0, 1, 40, 8, true);
    auto* count = r.summary()->add<ReportCalc>("dcQuantidade");
    // Count over no rows gives 0, formatted as "0".
    count->setFunction(ReportCalc::Function::Count);
    count->setGeometry(60, 1, 30, 3.5);
    count->setDisplayFormat("#,0");
    f.check = [](const ReportDocument& doc) {
        QCOMPARE(doc.pageCount(), 1);
        // The whole page in order: the page header's two texts, the title, the summary's label and
        // count, and the footer's print date.
        QCOMPARE(texts(doc, 0), (QStringList{"Relatório de teste", "Página 1 de 1",
                                             "Período: 01/01/2024 a 31/01/2024", "Nenhum registro",
                                             "0", "15/03/2023 12:00"}));
    };
}

// A kept-together region holding a short sub-report does not start at the
// bottom of page 1: it moves to page 2 as a whole.
void buildRegionKeepTogether(Fixture& f) {
    Report& r = f.report;
    smallPage(r);
    QList<QVariantMap> rows;
    // Fifteen 4 mm rows leave too little of the 77 mm body for the whole region, so it cannot
    // start on page 1.
    for (int i = 1; i <= 15; ++i)
        rows << row({{"ITEM", i}});
    f.main.setRows(rows);
    f.second.setRows(
        {row({{"CONTA", "Aluguel"}}), row({{"CONTA", "Energia"}}), row({{"CONTA", "Telefone"}})});
    r.setPipeline(&f.main);
    r.detail()->setHeight(4);
    field(r.detail(), "dbItem", "ITEM", 0, 0.25, 10, Qt::AlignRight);
    r.summary()->setHeight(12);
    r.summary()->setCanGrow(true);
    auto* region = r.summary()->add<ReportRegion>("rgDespesas");
    region->setGeometry(0, 1, 110, 10);
    region->setKeepTogether(true);
    region->setCanGrow(true);
    // Moved whole to the next page, its captions print once, not again as a
    // continuation.
    region->setReprintOnOverflow(true);
    label(region, "lbDespesas", "Despesas", 0, 0, 40, 8, true);
    auto* sub = region->add<ReportSubReport>("srDespesas");
    sub->setGeometry(0, 4, 110, 4);
    sub->section().setPipeline(&f.second);
    sub->section().detail()->setHeight(4);
    field(sub->section().detail(), "dbConta", "CONTA", 5, 0.25, 40);
    f.check = [](const ReportDocument& doc) {
        QCOMPARE(doc.pageCount(), 2);
        QVERIFY(findText(doc, 0, "15")); // the rows end on page 1 with room for part of the region
        QVERIFY(!findText(doc, 0, "Despesas"));
        // The first two texts are the page header's title and page number; after them the region
        // appears once, whole, then the footer.
        QCOMPARE(texts(doc, 1).mid(2),
                 (QStringList{"Despesas", "Aluguel", "Energia", "Telefone", "15/03/2023 12:00"}));
    };
}

// Pictures, shapes and check boxes as a header shows them.
void buildGraphics(Fixture& f) {
    Report& r = f.report;
    smallPage(r);
    r.setPipeline(&f.main);
    r.title()->setHeight(24);
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    auto* image = r.title()->add<ReportImage>("ppImage1");
    // The image is stretched to its box, without the proportional option.
    image->setGeometry(2.646, 0, 51.858, 20.373);
    image->setPicture(logo);
    auto* proportional = r.title()->add<ReportImage>("imProporcional");
    proportional->setGeometry(60, 0, 20, 20);
    proportional->setPicture(logo);
    // A 40 × 20 picture (2:1) in a 20 mm square becomes 20 × 10 mm, centred vertically. With the 5
    // mm margin it lands at x 65, and at y 5 + 8 (page header) + 5 (centring) = 18.
    proportional->setMaintainAspectRatio(true);
    auto* box = r.title()->add<ReportShape>("shCodigo");
    box->setGeometry(85, 15, 14.552, 5.027);
    box->setFillColor(QColor(201, 201, 201));
    box->setPenWeight(0);
    label(box->container(), "lbCodigo", "CTB003", 85.5, 15.5, 14, 10, true);
    auto* on = r.title()->add<ReportCheckBox>("chkMarcado");
    on->setGeometry(60, 21, 3, 3);
    on->setChecked(true);
    auto* off = r.title()->add<ReportCheckBox>("chkDesmarcado");
    off->setGeometry(70, 21, 3, 3);
    auto* vertical = r.title()->add<ReportLine>("lnVertical");
    vertical->setGeometry(57, 0, 0.3, 20);
    // The line is vertical, with a 1.5 weight.
    vertical->setOrientation(ReportLine::Orientation::Vertical);
    vertical->setWeight(1.5);
    f.check = [](const ReportDocument& doc) {
        int images = 0;
        for (const ReportDrawItem& i : doc.page(0).items) {
            if (i.kind == ReportDrawItem::Kind::Image) {
                ++images;
                if (images == 2) // 2:1 picture in a square box: full width, centred
                    QCOMPARE(i.rect, QRectF(65, 18, 20, 10));
            }
        }
        QCOMPARE(images, 2);
    };
}

// Figures wider than their boxes, beside each other: the widest a company's
// figures reach (15 significant digits, negative), unformatted and with
// thousands separators. Each is printed smaller, inside its own box, on the
// line's baseline; a name wider than its box keeps its face.
void buildWideFigures(Fixture& f) {
    Report& r = f.report;
    smallPage(r);
    f.main.setRows({
        row({{"NOME", "Curto"}, {"QUANTIDADE", 12.5}, {"PESO", 100.0}}),
        row({{"NOME", "Bobinas Laminadas a Quente"},
             {"QUANTIDADE", -123456789012.345},
             {"PESO", -123456789012.345}}),
    });
    r.setPipeline(&f.main);
    ReportBand* d = r.detail();
    d->setHeight(4.5);
    field(d, "dbNome", "NOME", 0, 0.5, 20);
    field(d, "dbQuantidade", "QUANTIDADE", 22, 0.5, 18, Qt::AlignRight);
    // The weight field has a format with three decimals; the quantity beside it has none.
    field(d, "dbPeso", "PESO", 40, 0.5, 22, Qt::AlignRight, "#,##0.000");
    // The running sum of PESO in the detail band is the third wide figure on the second row.
    auto* sum = d->add<ReportCalc>("calcPeso");
    sum->setGeometry(62, 0.5, 20, 3.5);
    sum->setAlignment(Qt::AlignRight);
    sum->setDisplayFormat("#,##0.00");
    sum->setFont(8);
    sum->setFieldName("PESO");
    f.check = [](const ReportDocument& doc) {
        const ReportDrawItem* small = findText(doc, 0, "12,5");
        QVERIFY(small);
        // The first row's baseline is its top plus the font's ascent, in millimetres.
        const double baseline =
            small->rect.top() + ReportTextMetrics::ascentMm(doc.font(small->font));
        // The second row's three figures (two fields, the running sum).
        int smaller = 0;
        for (const ReportDrawItem& item : doc.page(0).items) {
            if (item.kind != ReportDrawItem::Kind::Text || !item.text.startsWith('-'))
                continue;
            ++smaller;
            const ReportFontStyle& font = doc.font(item.font);
            // Each wide negative figure is set in a smaller size, narrow enough to fit its box.
            QVERIFY2(font.pointSize < 8, qPrintable(item.text));
            QVERIFY2(ReportTextMetrics::widthMm(font, item.text) <= item.rect.width() + 1e-6,
                     qPrintable(item.text));
            const double own = item.rect.top() + ReportTextMetrics::ascentMm(font);
            // A shrunk figure keeps the line's baseline: exactly one 4.5 mm row below the first
            // row's.
            QVERIFY2(qAbs(own - (baseline + 4.5)) < 0.01, qPrintable(item.text));
        }
        QCOMPARE(smaller, 3);
        const ReportDrawItem* name = findText(doc, 0, "Bobinas Laminadas a Quente");
        QVERIFY(name);
        // The name wider than its box keeps its 8 pt face.
        QCOMPARE(doc.font(name->font).pointSize, 8.0);
    };
}

const std::map<QString, Builder>& builders() {
    // Built once; std::map keeps the names sorted, which sets the order of golden's data rows.
    static const std::map<QString, Builder> all = {
        {"stretch", buildStretch},
        {"group_reprint", buildGroupReprint},
        {"footer_height_event", buildFooterHeightEvent},
        {"suppressed_values", buildSuppressed},
        {"subreport_overflow", buildSubReport},
        {"region_shown_by_event", buildRegionShownByEvent},
        {"no_rows", buildNoRows},
        {"region_keep_together", buildRegionKeepTogether},
        {"graphics", buildGraphics},
        {"wide_figures", buildWideFigures},
    };
    return all;
}

QString goldenPath(const QString& name) {
    // KARVE_TEST_DATA, when set, replaces the source directory given at build time as the place
    // holding golden/.
    return QDir(qEnvironmentVariable("KARVE_TEST_DATA", QStringLiteral(KARVE_SOURCE_DIR)))
        .filePath(QStringLiteral("golden/%1.txt").arg(name));
}

} // namespace

class TstReportLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // Set before every test function because the golden files hold decimal commas and dots as
        // thousands separators; cleanup restores the system's settings.
        FormatSettings::setDecimalSeparator(QLatin1Char(','));
        FormatSettings::setThousandSeparator(QLatin1Char('.'));
    }
    void cleanup() { FormatSettings::resetToSystem(); }

    void golden_data() {
        QTest::addColumn<QString>("name");
        for (const auto& [name, builder] : builders())
            QTest::newRow(qPrintable(name)) << name;
    }
    void golden() {
        QFETCH(QString, name);
        Fixture f;
        // map::at throws for a name with no builder.
        builders().at(name)(f);
        const std::shared_ptr<ReportDocument> doc = f.report.generate();
        QVERIFY(doc->isComplete());
        const QString dump = ReportTextDevice::toText(*doc);
        const QString path = goldenPath(name);
        // The file is rewritten before it is read, so an update run then compares the dump with
        // what it has just written.
        if (qEnvironmentVariableIntValue("KARVE_UPDATE_GOLDEN") == 1) {
            ReportTextDevice::writeFile(*doc, path);
            qInfo("rewrote %s", qPrintable(path));
        }
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QString expected = QString::fromUtf8(file.readAll());
        // Comparing line by line reports the first line that differs. QStringList::value gives an
        // empty string past the end, so a longer or shorter dump also fails at its first extra
        // line.
        if (dump != expected) {
            const QStringList a = dump.split('\n');
            const QStringList b = expected.split('\n');
            for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
                const QString got = a.value(i);
                const QString want = b.value(i);
                QVERIFY2(got == want,
                         qPrintable(
                             QString("line %1\n  got:  %2\n  want: %3").arg(i + 1).arg(got, want)));
            }
        }
        f.check(*doc);
    }

    // Pages past the resident ones go to the spool file and come back as they
    // were written, page count included, in any order of reading.
    void spooledPagesReadBackAsWritten() {
        ReportDocument doc;
        // With one resident page, page 0 stays in memory and later pages go to the spool file.
        doc.setResidentPages(1);
        const int pages = 9;
        auto itemsOf = [](int page) {
            std::vector<ReportDrawItem> items;
            for (int k = 0; k < 5; ++k) {
                ReportDrawItem i;
                // k runs 0 to 4, so each page holds one item of each of the first five kinds.
                i.kind = static_cast<ReportDrawItem::Kind>(k);
                i.checked = k % 2 == 1;
                i.alignment = static_cast<quint16>(Qt::AlignRight);
                i.font = page + k;
                // Only the item with k = 3 refers to an image, index 0; the others hold -1.
                i.image = k == 3 ? 0 : -1;
                i.color = 0xff102030u + static_cast<QRgb>(page);
                i.fill = 0x80ffffffu;
                i.penPoints = 0.75f * k;
                i.figure = k == 0 ? page : -1;
                i.rect = QRectF(1.125 * page, 2.5 + k, 30.0625, 3.5);
                i.text = QStringLiteral("Página %1 · ação %2").arg(page).arg(k);
                items.push_back(i);
            }
            ReportDrawItem count;
            // The last item waits for the page count. QString::arg fills "%1" first, then replaces
            // "%2" with "%2" itself, so page 0 holds "1 de %2" until setFinalPageCount(9) turns it
            // into "1 de 9".
            count.pending = ReportDrawItem::Pending::PageCount;
            count.text = QStringLiteral("%1 de %2").arg(page + 1).arg(QStringLiteral("%2"));
            items.push_back(count);
            return items;
        };
        for (int p = 0; p < pages; ++p)
            doc.appendPage(100 + p, 200).items = itemsOf(p);
        doc.setFinalPageCount(pages);
        // All but the first (resident) and the last (still open) went to the file.
        QCOMPARE(doc.spooledPages(), pages - 2);
        // Reading out of order and twice (5 and 1) shows that a page can be reread from the spool
        // file at any time.
        for (const int p : {5, 1, 2, 3, 4, 6, 7, 8, 0, 5, 1}) {
            const ReportPage& page = doc.page(p);
            QCOMPARE(page.widthMm, 100.0 + p);
            QCOMPARE(page.heightMm, 200.0);
            const auto want = itemsOf(p);
            QCOMPARE(page.items.size(), want.size());
            // k + 1 < size skips the pending item, which is checked below in its filled-in form.
            for (size_t k = 0; k + 1 < want.size(); ++k) {
                const ReportDrawItem& got = page.items[k];
                QCOMPARE(got.kind, want[k].kind);
                QCOMPARE(got.pending, want[k].pending);
                QCOMPARE(got.checked, want[k].checked);
                QCOMPARE(got.alignment, want[k].alignment);
                QCOMPARE(got.font, want[k].font);
                QCOMPARE(got.image, want[k].image);
                QCOMPARE(got.color, want[k].color);
                QCOMPARE(got.fill, want[k].fill);
                QCOMPARE(got.penPoints, want[k].penPoints);
                QCOMPARE(got.figure, want[k].figure);
                QCOMPARE(got.rect, want[k].rect);
                QCOMPARE(got.text, want[k].text);
            }
            QCOMPARE(page.items.back().text, QStringLiteral("%1 de 9").arg(p + 1));
            QCOMPARE(page.items.back().pending, ReportDrawItem::Pending::None);
        }
    }

    // A report longer than the resident pages prints the same text either way
    // and fills the page count in on every page.
    void longReportSpoolsItsPages() {
        Fixture f;
        Report& r = f.report;
        smallPage(r);
        QList<QVariantMap> rows;
        // 600 rows of 4 mm in the 77 mm body run to many pages, well past the resident ones.
        for (int i = 1; i <= 600; ++i)
            rows << row({{"ITEM", i}, {"NOME", QStringLiteral("Linha %1").arg(i)}});
        f.main.setRows(rows);
        r.setPipeline(&f.main);
        r.detail()->setHeight(4);
        field(r.detail(), "dbItem", "ITEM", 0, 0.25, 10, Qt::AlignRight);
        field(r.detail(), "dbNome", "NOME", 12, 0.25, 40);
        const std::shared_ptr<ReportDocument> doc = r.generate();
        const int pages = doc->pageCount();
        QVERIFY(pages > ReportDocument::kDefaultResidentPages + 4);
        // Every page past the resident ones is spooled except the last, which is still open.
        QCOMPARE(doc->spooledPages(), pages - ReportDocument::kDefaultResidentPages - 1);
        const QString dump = ReportTextDevice::toText(*doc);
        for (int p = 1; p <= pages; ++p)
            QVERIFY2(dump.contains(QStringLiteral("Página %1 de %2").arg(p).arg(pages)),
                     qPrintable(QString::number(p)));
        QVERIFY(texts(*doc, pages - 1).contains(QStringLiteral("Linha 600")));
        // No "%2" is left: the page count was filled in on spooled pages too.
        QVERIFY(!dump.contains(QStringLiteral("%2")));
    }

    // The same report generated twice gives the same pages: state such as
    // sums and suppressed values starts again with every run.
    void generatingTwiceGivesTheSameReport() {
        Fixture f;
        // This builder has a resizing footer event, suppressed values and group sums, so any state
        // carried over between runs would change the second dump.
        buildFooterHeightEvent(f);
        const QString first = ReportTextDevice::toText(*f.report.generate());
        const QString second = ReportTextDevice::toText(*f.report.generate());
        QCOMPARE(second, first);
    }

    void eventExceptionLeavesGenerate_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("report before print") << "report";
        QTest::newRow("band before print") << "band";
        QTest::newRow("page footer, at a page break") << "footer";
    }
    void eventExceptionLeavesGenerate() {
        QFETCH(QString, where);
        Fixture f;
        buildGroupReprint(f);
        // The exception must leave generate with its message unchanged, wherever the event runs.
        auto fail = [] { throw EDatabaseError(QStringLiteral("ORA-01013: operação cancelada")); };
        if (where == "report")
            f.report.beforePrint = fail;
        else if (where == "band")
            f.report.detail()->beforePrint = fail;
        else
            f.report.pageFooter()->beforePrint = fail;
        try {
            f.report.generate();
            QFAIL("no exception");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.message(), QStringLiteral("ORA-01013: operação cancelada"));
        }
    }

    void findsComponentsByName() {
        Fixture f;
        buildSubReport(f);
        Report& r = f.report;
        QVERIFY(r.find<ReportSubReport>("ppSubReport1"));
        QVERIFY(r.find<ReportCalc>("dcDespesas"));           // inside the sub-report
        QVERIFY(r.find<ReportLabel>("lbLucro"));             // inside a region
        // svPagina exists but is a system variable, so looking it up as a label gives nullptr.
        QVERIFY(r.find<ReportLabel>("svPagina") == nullptr); // wrong type
        QVERIFY(r.findComponent("nada") == nullptr);
        QVERIFY(r.findBand("ppDetailBand2"));
        // findBand and the group's header reach the same band object.
        QCOMPARE(r.findBand("ppGroupHeaderBand2"), r.findGroup("ppGroup2")->header());
    }

    void paperNames_data() {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("A4") << "A4" << false << 210.0 << 297.0;
        // "Carta" names the same sheet as "Letter"; landscape swaps the sides to 279.4 × 215.9 mm.
        QTest::newRow("Carta landscape") << "Carta" << true << 279.4 << 215.9;
        QTest::newRow("Letter") << "Letter" << false << 215.9 << 279.4;
    }
    void paperNames() {
        QFETCH(QString, paper);
        QFETCH(bool, landscape);
        QFETCH(double, width);
        QFETCH(double, height);
        ReportPageSetup s;
        s.setOrientation(landscape ? ReportPageSetup::Orientation::Landscape
                                   : ReportPageSetup::Orientation::Portrait);
        s.setPaperName(paper);
        QCOMPARE(s.pageWidth(), width);
        QCOMPARE(s.pageHeight(), height);
        // An unknown paper name throws.
        QVERIFY_THROWS_EXCEPTION(Exception, s.setPaperName("Tabloide"));
    }
};

QTEST_MAIN(TstReportLayout)
#include "tst_reportlayout.moc"

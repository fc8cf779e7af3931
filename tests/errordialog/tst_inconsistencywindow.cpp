/*
 * Tests the accounting inconsistency window against a fresh TestDatabase holding three rows for
 * company 7. init sets the short date format, selects company 7 through SET_EMPRESA and inserts
 * the rows out of order; each test then builds the window and finds them loaded. One test checks
 * the grid's titles, footer and order, and the 250-character cut of the description in the query.
 * The other replaces printing with a handler that renders the report to text, then checks the
 * title, company, period and full description.
 */
#include "DataGrid.h"
#include "FormatSettings.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "Report.h"
#include "ReportDocument.h"
#include "ReportPrintJob.h"
#include "ReportTextDevice.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"
#include "TestDatabase.h"

#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace karve;
using karve::plugin::TF_ProcessarContabilizacaoInconsistencia;

namespace {
// Repeats a phrase until the text reaches at least 300 characters, then appends a marker, so a
// 250-character cut loses the marker and a full print keeps it.
QString longDescription() {
    QString text;
    while (text.size() < 300)
        text += QStringLiteral("conta contabil sem contrapartida ");
    return text + QStringLiteral("FIMDOTEXTO");
}
} // namespace

class TstInconsistencyWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> db;

private Q_SLOTS:
    void init() {
        // Fixes the date format that the period pattern in the print test expects.
        FormatSettings::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
        db = std::make_unique<test::TestDatabase>();
        db->exec(QStringLiteral("insert into karve_fis.empresa (codigo_empresa, razao_social) "
                                "values (7, 'distribuidora são joão')"));
        db::Query q;
        q.setSqlText(QStringLiteral("BEGIN KARVE.PKG_KARVE.SET_EMPRESA(:e); END;"));
        q.paramByName(QStringLiteral("e")).setAsFloat(7);
        q.execSql();
        // Inserted out of order: the list comes by date, then kind.
        const QString insert = QStringLiteral(
            "insert into karve_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, "
            "especie, documento, descricao_erro) values (7, %1, %2, '%3', 'D%2', '%4')");
        // Key 3 gets the later date and the long description, so it must come last.
        db->exec(insert.arg(46001).arg(3).arg("NFE").arg(longDescription()));
        db->exec(insert.arg(46000).arg(2).arg("NFS").arg("curta"));
        db->exec(insert.arg(46000).arg(1).arg("DUP").arg("outra"));
    }
    void cleanup() { db.reset(); }

    void gridListsTheRecordedRows() {
        TF_ProcessarContabilizacaoInconsistencia w;
        QCOMPARE(w.windowTitle(), QString("Inconsistências Contábeis"));
        QCOMPARE(w.cxGrid1->queryModel()->rowCount(), 3);
        QCOMPARE(w.footerText(), QString("Total:3"));
        QCOMPARE(w.cxGrid1Footer->text(), QString("Total:3"));
        QCOMPARE(w.cxGrid1->visibleColumns().size(), 6);
        QStringList headers;
        QHeaderView* header = w.cxGrid1->horizontalHeader();
        // Walks the sections in visual order and skips hidden ones, so the titles match what the
        // user sees rather than the model's order.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                headers << w.cxGrid1->model()
                               ->headerData(logical, Qt::Horizontal, Qt::DisplayRole)
                               .toString();
        }
        QCOMPARE(headers,
                 (QStringList{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
        // Date, then kind: DUP and NFS on the first day, the long one last.
        db::Query* q = w.Q_Inconsistencia;
        q->first();
        QCOMPARE(q->fieldByName("ESPECIE")->asString(), QString("DUP"));
        q->last();
        // The query cuts the description to 250 characters; the printed report is checked for the
        // full text below.
        QCOMPARE(q->fieldByName("DESCRICAO")->asString().size(), 250);
        QCOMPARE(q->fieldByName("DESCRICAO")->asString(), longDescription().left(250));
        QVERIFY(!q->fieldByName("DESCRICAO")->asString().contains("FIMDOTEXTO"));
    }

    void printedReportHoldsTheWholeDescription() {
        TF_ProcessarContabilizacaoInconsistencia w;
        // The name comes upper-cased while the accented ã stays lower-case, so the expected value
        // keeps it.
        QCOMPARE(w.sEmpresaContabil, QString("DISTRIBUIDORA SãO JOãO"));
        // \1 requires the period to start and end on the same date.
        const QRegularExpression period(QStringLiteral("^(\\d\\d/\\d\\d/\\d{4}) a \\1$"));
        QVERIFY2(period.match(w.sPeriodoContabil).hasMatch(), qPrintable(w.sPeriodoContabil));
        QString printed;
        // Replaces real printing with a text dump; the previous handler goes back right after the
        // click.
        const auto previous = printing::ReportPrintJob::setHandler(
            [&](Report& report) { printed = ReportTextDevice::toText(*report.generate()); });
        w.B_Imprime->click();
        printing::ReportPrintJob::setHandler(previous);
        QVERIFY(printed.contains("Relação Inconsistências Contabilização"));
        QVERIFY(printed.contains(w.sEmpresaContabil));
        QVERIFY(printed.contains(w.sPeriodoContabil));
        QVERIFY(printed.contains("FIMDOTEXTO")); // the band grew to the full text
        QVERIFY(printed.contains("Karve - Sistemas Corporativos - RB"));
    }
};

QTEST_MAIN(TstInconsistencyWindow)
#include "tst_inconsistencywindow.moc"

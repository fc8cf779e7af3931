/*
 * Qt Test cases drive a PageViewer over a report generated from an in-memory pipeline. They check
 * that page 1 is shown while the document is still incomplete, that navigation clamps to the page
 * range, and that the zoom modes show up in the scroll bar ranges. They also cover printing
 * through a handler and how ReportPrintDialog::setUp prepares a QPrintDialog. Each case builds its
 * own Fixture, and setReport is always called before generate; with no report, generate throws.
 */
#include "Exception.h"
#include "MemoryPipeline.h"
#include "PageViewer.h"
#include "Report.h"
#include "ReportDBText.h"
#include "ReportDocument.h"
#include "ReportPrintDialog.h"

#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace karve;

namespace {

// 100 rows of 10 mm on A4: a few pages.
struct Fixture {
    Report report;
    MemoryPipeline rows;
    Fixture() {
        QList<QVariantMap> list;
        for (int i = 0; i < 100; ++i)
            list << QVariantMap{{"N", i}};
        rows.setRows(list);
        // setPipeline is given a pointer, so the fixture keeps the pipeline beside the report for
        // as long as the report is used.
        report.setPipeline(&rows);
        // 100 rows of a 10 mm band make about 1000 mm of detail, several A4 pages, which the check
        // that there are more than three pages relies on.
        report.detail()->setHeight(10);
        auto* n = report.detail()->add<ReportDBText>("dbN");
        n->setGeometry(0, 0, 20, 4);
        n->setFieldName("N");
    }
};

} // namespace

class TstPageViewer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsPageOneBeforeTheRestIsGenerated() {
        Fixture f;
        PageViewer v;
        v.resize(800, 600);
        v.show();
        v.setReport(&f.report);
        bool incompleteAtFirstPage = false;
        int firstPageNo = 0;
        // Only the first pageChanged is recorded, while firstPageNo is still 0. Capturing whether
        // the document was then incomplete proves that page 1 appeared before generation finished.
        connect(&v, &PageViewer::pageChanged, &v, [&] {
            if (!firstPageNo) {
                firstPageNo = v.absolutePageNo();
                incompleteAtFirstPage = v.document() && !v.document()->isComplete();
            }
        });
        QSignalSpy status(&v, &PageViewer::statusChanged);
        v.generate();
        QCOMPARE(firstPageNo, 1);
        QVERIFY(incompleteAtFirstPage);
        // A separate, fresh generation of the same report gives the reference count, so after
        // generate returns the viewer's document holds every page.
        QCOMPARE(v.pageCount(), f.report.generate()->pageCount());
        QVERIFY(v.pageCount() > 3);
        QCOMPARE(v.absolutePageNo(), 1);
        QCOMPARE(v.statusText(), QString("Página 1 de %1").arg(v.pageCount()));
        QVERIFY(status.count() >= 1);
    }

    void navigation() {
        Fixture f;
        PageViewer v;
        v.resize(800, 600);
        v.setReport(&f.report);
        v.generate();
        // The spy is created after generate, so only the navigation calls below are counted.
        QSignalSpy changed(&v, &PageViewer::pageChanged);
        v.nextPage();
        QCOMPARE(v.absolutePageNo(), 2);
        v.lastPage();
        QCOMPARE(v.absolutePageNo(), v.pageCount());
        v.nextPage(); // stays on the last page, no signal
        v.priorPage();
        QCOMPARE(v.absolutePageNo(), v.pageCount() - 1);
        // Out-of-range requests clamp: 999 goes to the last page and -3 to the first.
        v.gotoPage(999);
        QCOMPARE(v.absolutePageNo(), v.pageCount());
        v.gotoPage(-3);
        QCOMPARE(v.absolutePageNo(), 1);
        v.firstPage();
        // Trace from page 1: next to 2, last to N, next (no change), prior to N-1, goto 999 to N,
        // goto -3 to 1, first (no change). That is five changes, so calls that leave the page
        // unchanged emit nothing.
        QCOMPARE(changed.count(), 5);
        QCOMPARE(v.statusText(), QString("Página 1 de %1").arg(v.pageCount()));
    }

    void zoomModes() {
        Fixture f;
        PageViewer v;
        v.resize(800, 600);
        v.setReport(&f.report);
        v.generate();
        // Page width: no horizontal scrolling, the page is taller than the window.
        QCOMPARE(v.horizontalScrollBar()->maximum(), 0);
        QVERIFY(v.verticalScrollBar()->maximum() > 0);
        // Whole page fits the page into the viewport, so the vertical range drops to 0.
        v.setZoomMode(PageViewer::ZoomMode::WholePage);
        QCOMPARE(v.verticalScrollBar()->maximum(), 0);
        // Setting a percentage switches the mode to Percentage by itself.
        v.setZoomPercentage(150);
        QCOMPARE(v.zoomMode(), PageViewer::ZoomMode::Percentage);
        const int at150 = v.verticalScrollBar()->maximum();
        v.setZoomPercentage(100);
        // At 100 % the page is smaller than at 150 %, so less of it lies outside the viewport.
        QVERIFY(v.verticalScrollBar()->maximum() < at150);
        QCOMPARE(v.clientHeight(), v.viewport()->height());
    }

    void printGoesThroughTheHandler() {
        PageViewer v;
        int calls = 0;
        // With a handler set, print only calls it; no printer or dialog is involved.
        v.setPrintHandler([&] { ++calls; });
        v.print();
        QCOMPARE(calls, 1);
    }

    void printDialogOffersTheReportsFile_data() {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("allowed") << true << true;
        QTest::newRow("not allowed") << false << true;
        QTest::newRow("in a folder that does not exist") << true << false;
    }
    // The file is offered where the report names it; when that folder does
    // not exist (no documents folder), in the home folder, where the dialog
    // accepts it as it stands.
    void printDialogOffersTheReportsFile() {
        QFETCH(bool, allowed);
        QFETCH(bool, folderExists);
        // QTemporaryDir is removed when the test ends; the Documents folder inside it is created
        // only for rows where the folder should exist.
        QTemporaryDir dir;
        if (folderExists)
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Documents")));
        Report report;
        report.setAllowPrintToFile(allowed);
        // The report always names a file under Documents, even in the row where that folder was
        // not created.
        const QString file = QDir(dir.path()).filePath(QStringLiteral("Documents/Report.pdf"));
        report.setPrintFileName(file);
        QPrinter printer;
        QPrintDialog dialog(&printer);
        // The 3 passed here becomes the dialog's maximum page, and page ranges are enabled
        // whatever the print-to-file setting.
        ReportPrintDialog::setUp(dialog, &report, 3);
        QCOMPARE(dialog.testOption(QAbstractPrintDialog::PrintToFile), allowed);
        QVERIFY(dialog.testOption(QAbstractPrintDialog::PrintPageRange));
        QCOMPARE(dialog.maxPage(), 3);
        // When printing to a file is not allowed, there is no file name to check.
        if (!allowed)
            return;
        const QString offered =
            folderExists ? file : QDir::home().filePath(QStringLiteral("Report.pdf"));
        // When the dialog has a child line edit named "filename", its text is checked; otherwise
        // the name set on the printer is compared.
        if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
            QCOMPARE(field->text(), offered);
        else
            QCOMPARE(printer.outputFileName(), offered);
    }

    void generateWithoutReportThrows() {
        PageViewer v;
        // A viewer without a report cannot generate and throws Exception.
        QVERIFY_THROWS_EXCEPTION(Exception, v.generate());
    }
};

QTEST_MAIN(TstPageViewer)
#include "tst_pageviewer.moc"

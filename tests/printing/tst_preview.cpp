/*
 * Drives the print-preview window TF_Preview over a three-page sample report and checks its
 * paging, zoom, keyboard, figure and failure behaviour. Most tests go through runPreview, which
 * swaps ModalRunner's handler so that Execute shows the form without a nested loop. runPreview
 * then waits until the viewer holds pages, runs the test body against the live form, closes it and
 * restores the previous handler. SampleReport counts report-level beforePrint calls, so tests can
 * assert that zooming or closing does not generate the report again. tagRows and failOnSecondPage
 * replace the detail band's beforePrint, either to give each row a figure or to throw partway
 * through generation.
 */
#include "Exception.h"
#include "Form.h"
#include "MemoryPipeline.h"
#include "ModalRunner.h"
#include "ModuleApplication.h"
#include "PageViewer.h"
#include "Report.h"
#include "ReportDBText.h"
#include "ReportDocument.h"
#include "TF_Preview.h"
#include "TNumEdit.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace karve;
using karve::printing::ModalRunner;
using karve::printing::TF_Preview;

namespace {

// 40 rows of 20 mm on A4: three pages, each taller than the window at page width.
struct SampleReport {
    Report report;
    MemoryPipeline rows;
    // Incremented by report.beforePrint once per generation, so a value of 1 after a test means
    // the report was built exactly once.
    int generations = 0;
    SampleReport() {
        // Row i carries a single field N holding i, so N runs from 0 to 39.
        QList<QVariantMap> list;
        for (int i = 0; i < 40; ++i)
            list << QVariantMap{{"N", i}};
        rows.setRows(list);
        // The report reads rows through this pointer, so the pipeline is kept in the same object
        // as the report.
        report.setPipeline(&rows);
        report.detail()->setHeight(20);
        // One text component, dbN, 20 by 4 at the band's top left and bound to field N; tagRows
        // looks it up by this name.
        auto* n = report.detail()->add<ReportDBText>("dbN");
        n->setGeometry(0, 0, 20, 4);
        n->setFieldName("N");
        // The lambda captures this, so a SampleReport must stay where it was built; a copy would
        // still count into the original's field.
        report.beforePrint = [this] { ++generations; };
    }
};

// Every row's number is a figure named after it.
void tagRows(SampleReport& sample) {
    // Looked up once here, and the lambda below reuses the pointer for each detail band printed.
    auto* n = sample.report.detail()->findComponent(QStringLiteral("dbN"));
    sample.report.detail()->beforePrint = [&sample, n] {
        // Reads N from the pipeline's current row at print time, so row 7 gets figure "n:7";
        // sample is captured by reference and must outlive generation.
        n->setFigure(QStringLiteral("n:") + sample.rows.fieldValue(QStringLiteral("N")).toString());
    };
}

// Generation fails on the second page, after the first one was shown.
void failOnSecondPage(SampleReport& sample) {
    // Only the detail band's callback is replaced, so report.beforePrint keeps counting
    // generations.
    sample.report.detail()->beforePrint = [&sample] {
        // Rows 0 to 19 print normally; the throw comes when the detail for N = 20 is about to
        // print.
        if (sample.rows.fieldValue(QStringLiteral("N")).toInt() == 20)
            throw Exception(QStringLiteral("falha na geração"));
    };
}

// Shows the preview without a nested loop, runs the body once the report is
// generated, then closes the window.
void runPreview(SampleReport& sample, const std::function<void(TF_Preview*)>& body) {
    // setHandler returns the handler it replaces, which is put back once Execute returns; the new
    // handler captures body by reference.
    const auto previous = ModalRunner::setHandler([&](ui::Form* form) {
        auto* preview = qobject_cast<TF_Preview*>(form);
        // A fixed 900 by 650 size keeps stable the scroll ranges that the keyboard tests rely on.
        form->resize(900, 650);
        form->show();
        // qWaitFor gives up after its default timeout and the body is then skipped, which is why
        // some tests set a ran flag and verify it afterwards.
        if (QTest::qWaitFor([&] { return preview->ppViewer1->pageCount() > 0; }))
            body(preview);
        form->close();
        // Cancel is what Execute receives as the modal result.
        return ui::ModalResult::Cancel;
    });
    TF_Preview preview;
    // Execute reaches the handler above through ModalRunner, so the body runs while Execute is
    // still on the stack.
    preview.Execute(&sample.report);
    // Restored so that later tests get the handler that was active before this one.
    ModalRunner::setHandler(previous);
}

} // namespace

// Qt Test fixture: each private slot is one test, and each _data slot feeds the test of the same
// name row by row.
class TstPreview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Checks the state right after generation: page 1 of 3, page-width zoom at combo index 0, the
    // page-number edit on 1, and a status label matching the viewer's status text.
    void opensOnPageOneAtPageWidth() {
        SampleReport sample;
        runPreview(sample, [&](TF_Preview* p) {
            QCOMPARE(p->ppViewer1->absolutePageNo(), 1);
            QCOMPARE(p->ppViewer1->pageCount(), 3);
            QCOMPARE(p->ppViewer1->zoomMode(), PageViewer::ZoomMode::PageWidth);
            QCOMPARE(p->AdrockComboBox1->currentIndex(), 0);
            QCOMPARE(p->NumEdit1->value(), 1.0);
            QCOMPARE(p->L_Status->text(), p->ppViewer1->statusText());
            QVERIFY(!p->L_Status->text().isEmpty());
            QCOMPARE(sample.generations, 1);
        });
        // Checked again after the window has closed, so closing does not start another generation.
        QCOMPARE(sample.generations, 1);
    }

    // Columns: the combo index to pick, the expected ZoomMode as an int, and the expected
    // percentage, which is compared only when the mode is Percentage.
    void zoomEntries_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("percent");
        const int pct = int(PageViewer::ZoomMode::Percentage);
        QTest::newRow("Página Inteira") << 1 << int(PageViewer::ZoomMode::WholePage) << 100;
        // Index 2 and index 7 both end at 100 percent in Percentage mode.
        QTest::newRow("Tamanho Normal") << 2 << pct << 100;
        QTest::newRow("10%") << 3 << pct << 10;
        QTest::newRow("100% as normal size") << 7 << pct << 100;
        QTest::newRow("150%") << 8 << pct << 150;
        // Index 0 goes back to page width, the mode the preview opens in.
        QTest::newRow("back to page width") << 0 << int(PageViewer::ZoomMode::PageWidth) << 100;
    }
    void zoomEntries() {
        QFETCH(int, entry);
        QFETCH(int, mode);
        QFETCH(int, percent);
        SampleReport sample;
        runPreview(sample, [&](TF_Preview* p) {
            // Focus starts on the combo so the check below can see it move to the page-number
            // edit.
            p->AdrockComboBox1->setFocus();
            if (entry == 0)
                p->AdrockComboBox1->setCurrentIndex(4); // leave page width first
            // QComboBox signals only a change of index, so without the detour above, picking index
            // 0 while 0 is current would do nothing.
            p->AdrockComboBox1->setCurrentIndex(entry);
            QCOMPARE(int(p->ppViewer1->zoomMode()), mode);
            if (mode == int(PageViewer::ZoomMode::Percentage))
                QCOMPARE(p->ppViewer1->zoomPercentage(), percent);
            // Focus cannot be observed when the window is not active, so the check also passes if
            // no widget has focus or the window is inactive.
            QVERIFY(p->NumEdit1->hasFocus() || QApplication::focusWidget() == nullptr ||
                    !p->isActiveWindow());
        });
        // Zooming moves the focus back to the page number without generating again.
        QCOMPARE(sample.generations, 1);
    }

    // Positions are vertical scroll-bar values within the current page: "top" is 0, "bottom" is
    // the maximum and a number is used as is; "any" in the expected column skips the position
    // check.
    void keyboard_data() {
        QTest::addColumn<int>("startPage");
        QTest::addColumn<QString>("startAt"); // top, bottom or a position
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("at"); // top, bottom, any or a position
        // Modifiers are stored as ints because the data columns are declared int.
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("page down at the bottom: next page, top")
            << 1 << "bottom" << int(Qt::Key_PageDown) << none << 2 << "top";
        // One arrow step is 20 (the Down row goes from 0 to 20), so PageDown moves 10 × 20 = 200
        // while staying inside the page.
        QTest::newRow("page down inside the page scrolls ten steps")
            << 1 << "top" << int(Qt::Key_PageDown) << none << 1 << "200";
        QTest::newRow("page up at the top: previous page, bottom")
            << 2 << "top" << int(Qt::Key_PageUp) << none << 1 << "bottom";
        // From 250, PageUp goes back 200 to 50 on the same page.
        QTest::newRow("page up inside the page scrolls back")
            << 2 << "250" << int(Qt::Key_PageUp) << none << 2 << "50";
        QTest::newRow("ctrl+end: last page")
            << 1 << "top" << int(Qt::Key_End) << ctrl << 3 << "any";
        QTest::newRow("ctrl+shift+end: bottom of the same page")
            << 1 << "top" << int(Qt::Key_End) << ctrlShift << 1 << "bottom";
        QTest::newRow("end: bottom") << 2 << "top" << int(Qt::Key_End) << none << 2 << "bottom";
        QTest::newRow("ctrl+home: first page")
            << 3 << "100" << int(Qt::Key_Home) << ctrl << 1 << "any";
        QTest::newRow("shift+home: top of the same page")
            << 3 << "bottom" << int(Qt::Key_Home) << int(Qt::ShiftModifier) << 3 << "top";
        QTest::newRow("down: one step") << 1 << "top" << int(Qt::Key_Down) << none << 1 << "20";
        QTest::newRow("up: one step back") << 1 << "60" << int(Qt::Key_Up) << none << 1 << "40";
    }
    void keyboard() {
        QFETCH(int, startPage);
        QFETCH(QString, startAt);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, page);
        QFETCH(QString, at);
        SampleReport sample;
        bool ran = false;
        runPreview(sample, [&](TF_Preview* p) {
            ran = true;
            QScrollBar* v = p->ppViewer1->verticalScrollBar();
            p->ppViewer1->gotoPage(startPage);
            // The page must scroll further than 300, so starting points such as 250 and targets
            // such as 200 are not clamped by the maximum.
            QVERIFY(v->maximum() > 300);
            v->setValue(startAt == "top"      ? 0
                        : startAt == "bottom" ? v->maximum()
                                              : startAt.toInt());
            // Keys go to the page-number edit, not to the viewer; the asserts below show that the
            // preview passes navigation from the edit on to the viewer.
            QTest::keyClick(p->NumEdit1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCOMPARE(p->ppViewer1->absolutePageNo(), page);
            // The edit follows the viewer's page after each key.
            QCOMPARE(p->NumEdit1->value(), double(page));
            if (at == "top")
                QCOMPARE(v->value(), 0);
            else if (at == "bottom")
                QCOMPARE(v->value(), v->maximum());
            else if (at != "any")
                QCOMPARE(v->value(), at.toInt());
        });
        // Fails the row if runPreview skipped the body because no page appeared.
        QVERIFY(ran);
    }

    // Select-all replaces the shown number; Return then jumps to page 3 and must not close the
    // window.
    void typedPageNumber() {
        SampleReport sample;
        runPreview(sample, [&](TF_Preview* p) {
            p->NumEdit1->setFocus();
            p->NumEdit1->selectAll();
            QTest::keyClicks(p->NumEdit1, "3");
            QTest::keyClick(p->NumEdit1, Qt::Key_Return);
            QCOMPARE(p->ppViewer1->absolutePageNo(), 3);
            QVERIFY(p->isVisible());
        });
    }

    // 992 is beyond the three pages, so the viewer ends on page 3, the last, and both the edit and
    // the status label are rewritten to match.
    void typedPageOutsideTheReportShowsThePageShown() {
        SampleReport sample;
        runPreview(sample, [&](TF_Preview* p) {
            p->NumEdit1->setFocus();
            p->NumEdit1->selectAll();
            QTest::keyClicks(p->NumEdit1, "992");
            QTest::keyClick(p->NumEdit1, Qt::Key_Return);
            QCOMPARE(p->ppViewer1->absolutePageNo(), 3);
            QCOMPARE(p->NumEdit1->value(), 3.0);
            QCOMPARE(p->L_Status->text(), QStringLiteral("Página 3 de 3"));
        });
    }

    // Needs no report and no show; it measures the static zoom entries against the combo's font
    // and width.
    void zoomEntriesFitTheirBox() {
        TF_Preview preview;
        const QComboBox* zoom = preview.AdrockComboBox1;
        for (const QString& entry : TF_Preview::zoomEntries()) {
            // The text area is the box less the arrow and the frame.
            QVERIFY2(zoom->fontMetrics().horizontalAdvance(entry) + 30 <= zoom->width(),
                     qPrintable(entry));
        }
        // Compares the combo's right edge with Panel3's width, then Panel3's with Panel4's, so
        // neither box is cut off at the right.
        QVERIFY(zoom->geometry().right() < preview.Panel3->width());
        QVERIFY(preview.Panel3->geometry().right() < preview.Panel4->width());
    }

    // Same paging rules as the keyboard rows, but with keys sent straight to the viewer once it
    // has focus.
    void pageKeysTurnPagesOnThePageArea() {
        SampleReport sample;
        runPreview(sample, [&](TF_Preview* p) {
            QScrollBar* v = p->ppViewer1->verticalScrollBar();
            p->ppViewer1->setFocus();
            // Focus may arrive only after events are processed, so QTRY_VERIFY polls instead of
            // checking once.
            QTRY_VERIFY(p->ppViewer1->hasFocus());
            v->setValue(v->maximum());
            // At the bottom of a page, PageDown goes to the top of the next page, and the
            // page-number edit follows.
            QTest::keyClick(p->ppViewer1, Qt::Key_PageDown);
            QCOMPARE(p->ppViewer1->absolutePageNo(), 2);
            QCOMPARE(v->value(), 0);
            QCOMPARE(p->NumEdit1->value(), 2.0);
            // At the top of a page, PageUp returns to the bottom of the previous page.
            QTest::keyClick(p->ppViewer1, Qt::Key_PageUp);
            QCOMPARE(p->ppViewer1->absolutePageNo(), 1);
            QCOMPARE(v->value(), v->maximum());
            // Ctrl+End jumps to the last page.
            QTest::keyClick(p->ppViewer1, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(p->ppViewer1->absolutePageNo(), 3);
        });
    }

    // Generation that fails on the second page, in the real modal showing:
    // the pages made so far are dropped and the window closes.
    void failedGenerationClosesThePreview() {
        SampleReport sample;
        failOnSecondPage(sample);
        QStringList reported;
        // The hook collects the messages the application would report; it is cleared again once
        // Execute returns.
        ui::ModuleApplication::instance().setExceptionHook(
            [&](QObject*, const Exception& e) { reported << e.message(); });
        TF_Preview preview;
        bool leftOpen = false;
        // Fires every 2 seconds, but it closes a window that is still showing, and marks leftOpen,
        // only after a failure has been reported.
        QTimer watchdog;
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            // Still open a while after the failure: close it so the test ends.
            if (preview.isVisible() && !reported.isEmpty()) {
                leftOpen = true;
                preview.close();
            }
        });
        watchdog.start(2000);
        try {
            // Runs the real modal showing; the watchdog is the only way out if the failure leaves
            // the window open.
            preview.Execute(&sample.report);
        } catch (const Exception& e) {
            reported << e.message(); // the show handler's path hands it to the caller
        }
        watchdog.stop();
        ui::ModuleApplication::instance().clearExceptionHook();
        // Exactly one report is expected: the message arrives once, either through the hook or
        // through the catch above, not both.
        QCOMPARE(reported, QStringList{QStringLiteral("falha na geração")});
        QVERIFY(!leftOpen);
        QVERIFY(!preview.isVisible());
        QCOMPARE(preview.ppViewer1->pageCount(), 0); // nothing left to print
    }

    // Builds the partial document directly, without a window, and checks that the viewer refuses
    // to print it.
    void incompleteDocumentIsNotPrinted() {
        SampleReport sample;
        failOnSecondPage(sample);
        std::shared_ptr<ReportDocument> partial;
        Report::GenerateOptions options;
        // Keeps the latest document handed out per page; the int argument is ignored.
        options.pageReady = [&](const std::shared_ptr<ReportDocument>& doc, int) { partial = doc; };
        // Throws at row 20, after page one has already been passed to pageReady.
        QVERIFY_THROWS_EXCEPTION(Exception, sample.report.generate(options));
        QVERIFY(partial && !partial->isComplete());
        PageViewer viewer;
        viewer.setReport(&sample.report);
        int printed = 0;
        viewer.setPrintHandler([&] { ++printed; });
        viewer.setDocument(partial);
        // Printing an incomplete document throws before the print handler runs, so printed stays
        // 0.
        QVERIFY_THROWS_EXCEPTION(Exception, viewer.print());
        QCOMPARE(printed, 0);
    }

    // On a report with figures the arrows pick figures, from the page-number
    // edit or the page area, and Enter opens the one picked; a page number
    // typed in the edit still goes to its page.
    void arrowsPickFiguresAndEnterOpensThem_data() {
        // Runs the figure test once with the keys on the page-number edit and once on the page
        // area.
        QTest::addColumn<bool>("onPageArea");
        QTest::newRow("page-number edit") << false;
        QTest::newRow("page area") << true;
    }
    void arrowsPickFiguresAndEnterOpensThem() {
        QFETCH(bool, onPageArea);
        SampleReport sample;
        tagRows(sample);
        bool ran = false;
        runPreview(sample, [&](TF_Preview* p) {
            ran = true;
            // The cast gives both branches the common type QWidget*.
            QWidget* target = onPageArea ? static_cast<QWidget*>(p->ppViewer1) : p->NumEdit1;
            // Records figureActivated emissions; the first argument carries the figure's name.
            QSignalSpy opened(p, &TF_Preview::figureActivated);
            QScrollBar* v = p->ppViewer1->verticalScrollBar();
            // Two Downs land on n:1, and one Up goes back to n:0, the figure that Return then
            // opens.
            QTest::keyClick(target, Qt::Key_Down);
            QTest::keyClick(target, Qt::Key_Down);
            QCOMPARE(p->ppViewer1->selectedFigure(), QStringLiteral("n:1"));
            QCOMPARE(v->value(), 0); // the arrows did not scroll
            QTest::keyClick(target, Qt::Key_Up);
            QTest::keyClick(target, Qt::Key_Return);
            QCOMPARE(opened.count(), 1);
            // The first argument of the first emission names the opened figure.
            QCOMPARE(opened.at(0).at(0).toString(), QStringLiteral("n:0"));
            // Left of the first figure: nowhere to go, the selection stays.
            QTest::keyClick(target, Qt::Key_Left);
            QCOMPARE(p->ppViewer1->selectedFigure(), QStringLiteral("n:0"));
            // Only the edit takes a typed page: Return there goes to page 2 without opening a
            // figure, so the count stays at 1.
            if (!onPageArea) {
                p->NumEdit1->selectAll();
                QTest::keyClicks(p->NumEdit1, "2");
                QTest::keyClick(p->NumEdit1, Qt::Key_Return);
                QCOMPARE(p->ppViewer1->absolutePageNo(), 2);
                QCOMPARE(opened.count(), 1);
            }
            QVERIFY(p->isVisible());
        });
        QVERIFY(ran);
    }

    // Ctrl+P prints through the viewer's print handler, Ctrl+Z moves focus to the zoom combo and
    // Escape closes the window.
    void shortcuts() {
        SampleReport sample;
        runPreview(sample, [&](TF_Preview* p) {
            int printed = 0;
            p->ppViewer1->setPrintHandler([&] { ++printed; });
            // One key event for Ctrl+P (QTest's separate Ctrl press would come first).
            QKeyEvent ctrlP(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier,
                            QStringLiteral("\x10"));
            QApplication::sendEvent(p->NumEdit1, &ctrlP);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_P, Qt::ControlModifier);
            QApplication::sendEvent(p->NumEdit1, &release);
            // One print for the press and release pair.
            QCOMPARE(printed, 1);
            QKeyEvent ctrlZ(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
            QApplication::sendEvent(p->NumEdit1, &ctrlZ);
            // If the window is active, the combo must now have focus; if it is not, the combo must
            // not be the focus widget.
            QCOMPARE(QApplication::focusWidget() == p->AdrockComboBox1, p->isActiveWindow());
            QTest::keyClick(p->NumEdit1, Qt::Key_Escape);
            // Escape closes the window while still inside the handler, before runPreview closes
            // it.
            QVERIFY(!p->isVisible());
        });
    }
};

// QTEST_MAIN builds the QApplication that these widget tests need.
QTEST_MAIN(TstPreview)
#include "tst_preview.moc"

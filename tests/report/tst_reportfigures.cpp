/*
 * Tests cover ReportPageFigures, which gathers the texts tagged with a figure key on one generated
 * page into boxes in reading order, hit-tests points and steps from box to box in four directions.
 * They also cover the PageViewer selection and activation built on it. The Fixture's detail event
 * tags each row's fields from the pipeline's current row, giving keys "a:N" and "b:N" and a
 * "total" on the summary. Fixture(false) builds the same layout without tags, so printed output
 * can be compared and the viewer shown to have nothing to pick.
 */
#include "MemoryPipeline.h"
#include "PageViewer.h"
#include "Report.h"
#include "ReportCalc.h"
#include "ReportDBText.h"
#include "ReportDocument.h"
#include "ReportPageFigures.h"
#include "ReportTextDevice.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace karve;
using Direction = ReportPageFigures::Direction;

namespace {

// 120 rows of 10 mm: per row a code (no figure), a quantity and a value of one
// figure, and a second figure further right; a tagged total at the end.
struct Fixture {
    Report report;
    MemoryPipeline rows;
    // Tagging is on by default; false leaves every field without a figure key.
    explicit Fixture(bool tagged = true) {
        QList<QVariantMap> list;
        for (int i = 0; i < 120; ++i)
            list << QVariantMap{{"N", i}, {"Q", i * 2}, {"V", i * 1.5}, {"W", i * 3}};
        rows.setRows(list);
        report.setPipeline(&rows);
        ReportBand* d = report.detail();
        d->setHeight(10);
        // Adds a right-aligned field 20 mm wide and 4 mm tall, 1 mm below the band's top, at the
        // given left edge in millimetres.
        auto text = [&](const char* name, const char* field, double left) {
            auto* t = d->add<ReportDBText>(QString::fromLatin1(name));
            t->setGeometry(left, 1, 20, 4);
            t->setFieldName(QString::fromLatin1(field));
            t->setAlignment(Qt::AlignRight);
            return t;
        };
        text("dbN", "N", 0);
        // The quantity (30 to 50 mm) and the value (55 to 75 mm) get the same key on each row, so
        // they merge into one box from 30 to 75 mm, 45 mm wide.
        ReportDBText* q = text("dbQ", "Q", 30);
        ReportDBText* v = text("dbV", "V", 55);
        // The second figure at 100 mm has its own key prefix, so each row yields two figures.
        ReportDBText* w = text("dbW", "W", 100);
        auto* total = report.summary()->add<ReportCalc>(QStringLiteral("sumV"));
        report.summary()->setHeight(8);
        total->setGeometry(55, 1, 20, 4);
        total->setFieldName(QStringLiteral("V"));
        if (!tagged)
            return;
        // Only the summary total gets a fixed key; it lands on the last page.
        total->setFigure(QStringLiteral("total"));
        // The event reads N from the pipeline's current row, so each printed row gets its own
        // keys. It captures this to reach rows, so the fixture must stay where it was built while
        // the report generates.
        d->beforePrint = [this, q, v, w] {
            const QString n = rows.fieldValue(QStringLiteral("N")).toString();
            q->setFigure(QStringLiteral("a:") + n);
            v->setFigure(QStringLiteral("a:") + n);
            w->setFigure(QStringLiteral("b:") + n);
        };
    }
};

// The viewer on screen with the fixture's pages.
void show(PageViewer& v, Fixture& f) {
    v.resize(900, 700);
    v.show();
    v.setReport(&f.report);
    v.generate();
}

// Returns the figure keys in the order figures() holds them, which is reading order.
QStringList keys(const ReportPageFigures& figures) {
    QStringList out;
    for (const auto& f : figures.figures())
        out << f.key;
    return out;
}

} // namespace

class TstReportFigures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Figures come in reading order; texts of one key on one line are one figure.
    void pageFiguresInReadingOrder() {
        Fixture f;
        const auto doc = f.report.generate();
        QVERIFY(doc->pageCount() > 2);
        QVERIFY(doc->hasFigures());
        const ReportPageFigures first(*doc, doc->page(0));
        // Row 0 gives "a:0" then "b:0", and row 1 follows; this shows left-to-right order within a
        // row and top-to-bottom order between rows.
        QCOMPARE(keys(first).mid(0, 4), QStringList({"a:0", "b:0", "a:1", "b:1"}));
        // With the total on a later page, every row on page 1 adds exactly two figures, so the
        // count is even.
        QCOMPARE(first.count() % 2, 0);
        // The quantity (from 30 mm) and the value (to 75 mm) make one box.
        const double margin = first.at(0).rect.left() - 30;
        QCOMPARE(first.at(0).rect.width(), 45.0);
        QCOMPARE(first.at(1).rect.left(), 100.0 + margin);
        QCOMPARE(first.at(0).row, 0);
        QCOMPARE(first.at(2).row, 1);
        const int last = doc->pageCount() - 1;
        QCOMPARE(keys(ReportPageFigures(*doc, doc->page(last))).last(), QStringLiteral("total"));
        // hit returns the index of the box holding the point: the centre of figure 2 gives 2.
        QCOMPARE(first.hit(first.at(2).rect.center()), 2);
        QCOMPARE(first.hit(QPointF(5, first.at(2).rect.center().y())), -1); // the untagged code
    }

    void walkingThroughAPage_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("to");
        // On page 1, index 0 is "a:0", 1 is "b:0", 2 is "a:1" and 3 is "b:1"; the rows below walk
        // this grid.
        QTest::newRow("right within a row") << 0 << int(Direction::Right) << 1;
        QTest::newRow("right at a row's end goes on to the next row")
            << 1 << int(Direction::Right) << 2;
        QTest::newRow("left at a row's start goes back a row") << 2 << int(Direction::Left) << 1;
        QTest::newRow("left at the first figure: off the page") << 0 << int(Direction::Left) << -1;
        // Down from "b:0" lands on "b:1", index 3, rather than on the next index, 2.
        QTest::newRow("down keeps the column") << 1 << int(Direction::Down) << 3;
        QTest::newRow("up keeps the column") << 2 << int(Direction::Up) << 0;
        QTest::newRow("up on the first row: off the page") << 1 << int(Direction::Up) << -1;
        // With nothing selected (-1), Down starts at the first figure; the check below shows that
        // Up starts at the last.
        QTest::newRow("nothing selected, down: the first") << -1 << int(Direction::Down) << 0;
    }
    void walkingThroughAPage() {
        QFETCH(int, from);
        QFETCH(int, direction);
        QFETCH(int, to);
        Fixture f;
        const auto doc = f.report.generate();
        const ReportPageFigures figures(*doc, doc->page(0));
        QCOMPARE(figures.next(from, Direction(direction)), to);
        const int lastIndex = figures.count() - 1;
        // From the last figure, Down and Right have nowhere to go on this page and return -1.
        QCOMPARE(figures.next(lastIndex, Direction::Down), -1);
        QCOMPARE(figures.next(lastIndex, Direction::Right), -1);
        QCOMPARE(figures.next(-1, Direction::Up), lastIndex);
    }

    // Tags are for the screen: the pages print exactly as without them, and
    // keep their figures through the spool file.
    void tagsChangeNothingPrinted() {
        Fixture tagged;
        Fixture plain(false);
        const auto a = tagged.report.generate();
        const auto b = plain.report.generate();
        QVERIFY(a->spooledPages() == 0 || a->pageCount() > 2);
        // The text dumps of the tagged and the untagged report must be identical.
        QCOMPARE(ReportTextDevice::toText(*a), ReportTextDevice::toText(*b));
        QCOMPARE(a->pageCount(), b->pageCount());
        QVERIFY(!b->hasFigures());
        for (int p = 0; p < a->pageCount(); ++p) {
            const ReportPage& x = a->page(p);
            const ReportPage& y = b->page(p);
            // Item count, rect, font and text are compared one by one; the figure link is the only
            // field left out.
            QCOMPARE(x.items.size(), y.items.size());
            for (size_t i = 0; i < x.items.size(); ++i) {
                QCOMPARE(x.items[i].rect, y.items[i].rect);
                QCOMPARE(x.items[i].font, y.items[i].font);
                QCOMPARE(x.items[i].text, y.items[i].text);
            }
        }
    }

    void spooledPagesKeepTheirFigures() {
        Fixture f;
        Report::GenerateOptions options;
        // With no resident pages, pages are written to the spool file, so page(1) is read back
        // from it with its figures.
        options.residentPages = 0;
        const auto doc = f.report.generate(options);
        QVERIFY(doc->spooledPages() > 0);
        const ReportPageFigures second(*doc, doc->page(1));
        QVERIFY(!second.isEmpty());
        QVERIFY(second.at(0).key.startsWith(QStringLiteral("a:")));
    }

    // A click selects, a double-click hands the key on; the arrows walk on to
    // the next page at a page's end.
    void viewerPicksAndWalks() {
        Fixture f;
        PageViewer v;
        show(v, f);
        QVERIFY(v.hasFigures());
        QSignalSpy activated(&v, &PageViewer::figureActivated);
        // figureViewportRect maps figure 1 ("b:0") into viewport pixels; clicking its centre
        // selects it.
        const QPoint second = v.figureViewportRect(1).center().toPoint();
        QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(v.selectedFigure(), QStringLiteral("b:0"));
        // A single click only selects; activation needs the double-click below.
        QCOMPARE(activated.count(), 0);
        QTest::mouseDClick(v.viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toString(), QStringLiteral("b:0"));
        // Down keeps the column, so "b:0" moves to "b:1".
        QVERIFY(v.moveFigureSelection(Direction::Down));
        QCOMPARE(v.selectedFigure(), QStringLiteral("b:1"));
        // Down to the page's last row, then once more: the next page's first figure.
        const int lastRow = v.pageFigures().at(v.pageFigures().count() - 1).row;
        // Each step must succeed until the selection reaches that bottom row, still in the b
        // column.
        while (v.pageFigures().at(v.selectedFigureIndex()).row < lastRow)
            QVERIFY(v.moveFigureSelection(Direction::Down));
        // The selection stays in view as it goes down.
        QVERIFY(v.viewport()->rect().contains(
            v.figureViewportRect(v.selectedFigureIndex()).toAlignedRect()));
        const QString lastOnPageOne = v.selectedFigure();
        // One more Down past the bottom row moves the viewer to page 2 and selects its first
        // figure.
        QVERIFY(v.moveFigureSelection(Direction::Down));
        QCOMPARE(v.absolutePageNo(), 2);
        QCOMPARE(v.selectedFigureIndex(), 0);
        // Left from the first figure of page 2 goes back to page 1's last figure. Down kept the b
        // column, so that is the same figure left before the page change.
        QVERIFY(v.moveFigureSelection(Direction::Left));
        QCOMPARE(v.absolutePageNo(), 1);
        QCOMPARE(v.selectedFigure(), lastOnPageOne);
        QVERIFY(v.activateSelectedFigure());
        QCOMPARE(activated.last().at(0).toString(), lastOnPageOne);
        // A click beside every figure drops the selection.
        QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(v.selectedFigureIndex(), -1);
        QVERIFY(!v.activateSelectedFigure());
    }

    // The highlight is drawn on the screen only.
    void selectionIsDrawn() {
        Fixture f;
        PageViewer v;
        show(v, f);
        // Grabbing the viewport before and after selecting figure 0 shows the highlight. A pixel
        // just inside the box's top-left corner must change colour.
        const QImage before = v.viewport()->grab().toImage();
        v.selectFigure(0);
        const QImage after = v.viewport()->grab().toImage();
        QVERIFY(before != after);
        const QPoint inside = v.figureViewportRect(0).topLeft().toPoint() + QPoint(1, 1);
        QVERIFY(after.pixelColor(inside) != before.pixelColor(inside));
    }

    void untaggedReportHasNothingToPick() {
        Fixture f(false);
        PageViewer v;
        v.resize(900, 700);
        v.setReport(&f.report);
        v.generate();
        QVERIFY(!v.hasFigures());
        // With no figures, moving the selection fails, nothing is selected and the view is not
        // scrolled.
        QVERIFY(!v.moveFigureSelection(Direction::Down));
        QCOMPARE(v.selectedFigureIndex(), -1);
        QCOMPARE(v.verticalScrollBar()->value(), 0);
    }
};

QTEST_MAIN(TstReportFigures)
#include "tst_reportfigures.moc"

// PDF output read back with pdftotext -bbox: texts land where the layout put
// them, as text (not outlines), on pages of the report's size.
#include "Exception.h"
#include "MemoryPipeline.h"
#include "Report.h"
#include "ReportDBText.h"
#include "ReportDocument.h"
#include "ReportLabel.h"
#include "ReportPdfDevice.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace karve;

namespace {

// Bounding box of one word as pdftotext -bbox reports it, in PDF points; the checks below treat y
// as growing down from the page's top edge.
struct Word {
    double xMin, yMin, xMax, yMax;
};

// Report geometry is in millimetres and pdftotext reports points: 72 pt per inch over 25.4 mm per
// inch, so 10 mm is about 28.35 pt.
constexpr double kPtPerMm = 72.0 / 25.4;

// Scans the -bbox HTML with a regex and keys each box by the word's text. Groups 1 to 4 are the
// coordinates and group 5 is the text. A multimap keeps repeated words such as detail values. A
// word tag whose attributes come in another order is not matched.
QMultiMap<QString, Word> readWords(const QString& html) {
    QMultiMap<QString, Word> words;
    static const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.insert(m.captured(5), {m.captured(1).toDouble(), m.captured(2).toDouble(),
                                     m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

} // namespace

class TstReportPdf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Skips every test in the class when pdftotext is not on the PATH, because each position check
    // reads its output.
    void initTestCase() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
    }

    // Builds a landscape page with one right-aligned title, one italic label and a detail band
    // printed once per pipeline row. It then compares the word boxes in the PDF with the layout's
    // millimetre geometry plus the 6.35 mm margin.
    void textPositions() {
        Report r;
        r.page().setOrientation(ReportPageSetup::Orientation::Landscape);
        r.page().setPaperName("Carta");
        r.page().setMargins(6.35, 6.35, 6.35, 6.35);
        r.pageHeader()->setHeight(20);
        auto* title = r.pageHeader()->add<ReportLabel>("ppLabel3");
        // The right edge is 6.35 + 164.571 + 101.6 = 272.521 mm, about 772.5 pt, and the title's
        // xMax must land there.
        title->setGeometry(164.571, 14.552, 101.6, 5);
        title->setText("Demonstrativo");
        title->setFont(14, true);
        title->setAlignment(Qt::AlignRight);
        auto* left = r.pageHeader()->add<ReportLabel>("lbEsquerda");
        // The left edge is 6.35 + 41.253 = 47.603 mm, about 134.9 pt.
        left->setGeometry(41.253, 2, 40, 4);
        left->setText("Empresa");
        left->setFont(8, false, true);
        // Two rows print the detail band twice, so "1" and "2" each appear once, 4 mm apart.
        MemoryPipeline rows({{{"N", 1}}, {{"N", 2}}});
        r.setPipeline(&rows);
        r.detail()->setHeight(4);
        auto* n = r.detail()->add<ReportDBText>("dbN");
        // This box spans 10 to 30 mm, so centred text sits at 6.35 + 20 = 26.35 mm, about 74.7 pt.
        n->setGeometry(10, 0, 20, 4);
        n->setFieldName("N");
        n->setFont(7);
        n->setAlignment(Qt::AlignHCenter);

        const auto doc = r.generate();
        QTemporaryDir dir;
        const QString pdf = dir.filePath("Report.pdf");
        ReportPdfDevice::write(*doc, pdf);

        QProcess p;
        p.start("pdftotext", {"-bbox", pdf, dir.filePath("out.html")});
        // Waits up to 30 s for pdftotext; a timeout fails the test instead of hanging it.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QFile f(dir.filePath("out.html"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        static const QRegularExpression pageRe(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
        const auto page = pageRe.match(html);
        QVERIFY(page.hasMatch());
        // Landscape puts the long side across: 792 pt by 612 pt is 11 by 8.5 inches, with half a
        // point of slack.
        QVERIFY2(qAbs(page.captured(1).toDouble() - 792) < 0.5, qPrintable(page.captured(0)));
        QVERIFY2(qAbs(page.captured(2).toDouble() - 612) < 0.5, qPrintable(page.captured(0)));
        const auto words = readWords(html);

        // Right-aligned title ends at the box's right edge.
        QVERIFY(words.contains("Demonstrativo"));
        const Word t = words.value("Demonstrativo");
        // The 1.5 pt tolerance allows for the glyph's side bearing at the right edge.
        QVERIFY2(qAbs(t.xMax - (6.35 + 164.571 + 101.6) * kPtPerMm) < 1.5,
                 qPrintable(QString::number(t.xMax)));
        // Its glyphs sit within the line below the box's top.
        QVERIFY(t.yMin >= (6.35 + 14.552) * kPtPerMm - 0.5);
        // The bottom bound is loose, 7 mm below the box top, so only the line placement is checked
        // and not the exact glyph height.
        QVERIFY(t.yMax <= (6.35 + 14.552 + 7) * kPtPerMm);
        // Left-aligned text starts at the box's left edge.
        const Word e = words.value("Empresa");
        QVERIFY2(qAbs(e.xMin - (6.35 + 41.253) * kPtPerMm) < 1.0,
                 qPrintable(QString::number(e.xMin)));
        // Detail rows 4 mm apart below the 20 mm header, centred in their box.
        const QList<Word> ones = words.values("1");
        const QList<Word> twos = words.values("2");
        // Exactly one match each also shows that no other text on the page reads "1" or "2".
        QCOMPARE(ones.size(), 1);
        QCOMPARE(twos.size(), 1);
        // The row pitch is 4 mm, about 11.34 pt, measured between the two rows' yMin with 0.2 pt
        // of slack.
        QVERIFY(qAbs((twos[0].yMin - ones[0].yMin) - 4 * kPtPerMm) < 0.2);
        QVERIFY(qAbs((ones[0].xMin + ones[0].xMax) / 2 - (6.35 + 20) * kPtPerMm) < 1.0);
    }

    // Every font of the file is embedded (as a subset), so the PDF prints the
    // same on a machine without Arial.
    void fontsAreEmbedded() {
        // Skips only this test when pdffonts is missing.
        if (QStandardPaths::findExecutable("pdffonts").isEmpty())
            QSKIP("pdffonts is not installed");
        Report r;
        r.detail()->setHeight(5);
        MemoryPipeline rows({{{"N", "texto"}}});
        r.setPipeline(&rows);
        auto* n = r.detail()->add<ReportDBText>("dbN");
        n->setGeometry(10, 0, 20, 4);
        n->setFieldName("N");
        // Bold italic makes the PDF carry a styled face, which must be embedded as well.
        n->setFont(9, true, true);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("f.pdf");
        ReportPdfDevice::write(*r.generate(), pdf);
        QProcess p;
        p.start("pdffonts", {pdf});
        QVERIFY(p.waitForFinished(30000));
        const QStringList lines =
            QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // pdffonts prints a column header and a dashed rule before the font rows, so at least
        // three lines mean at least one font.
        QVERIFY(lines.size() >= 3); // two header lines, then one per font
        for (const QString& line : lines.mid(2)) {
            // Columns are counted from the end because the name and type fields can contain
            // spaces. The emb column is fifth from last, before sub, uni, object and ID.
            const QStringList cols = line.simplified().split(' ');
            // name type... encoding emb sub uni object ID
            QVERIFY2(cols.size() >= 7 && cols.at(cols.size() - 5) == "yes", qPrintable(line));
        }
    }

    void unwritablePathThrows() {
        // A document with one empty 210 by 297 page is enough, because the write fails on the path
        // before any content matters.
        ReportDocument doc;
        doc.appendPage(210, 297);
        QVERIFY_THROWS_EXCEPTION(Exception, ReportPdfDevice::write(doc, "/nonexistent/dir/x.pdf"));
    }
};

QTEST_MAIN(TstReportPdf)
#include "tst_reportpdf.moc"

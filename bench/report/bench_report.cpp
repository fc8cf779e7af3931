// A dense tabular report of about 1,000 Letter landscape pages (14 columns of
// 7 pt figures, as the income statement's detail) generated and written to
// PDF, against the same texts drawn with QPdfWriter directly; also the time
// the page viewer takes to show page 1 and the peak memory once the pages are
// generated and written. Rows are computed as they are read, so the memory
// is the engine's own.
//
//   QT_QPA_PLATFORM=offscreen bench_report [pages] [--all-pages-in-memory]
//                                          [--generate-only]
#include "DisplayFormat.h"
#include "PageViewer.h"
#include "Report.h"
#include "ReportDBText.h"
#include "ReportDocument.h"
#include "ReportLabel.h"
#include "ReportLine.h"
#include "ReportPdfDevice.h"
#include "ReportPipeline.h"
#include "ReportSystemVariable.h"

#include "PeakMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <climits>
#include <cstdio>

using namespace karve;
using karve::bench::peakMb;

namespace {

// One detail column: the field name serves as both the pipeline field and the component name, left
// and width are millimetres from the left margin, and an empty format means the value's plain
// text.
struct Column {
    const char* field;
    double left;
    double width;
    const char* format;
};

// The rightmost column ends at 248.626 + 17.45 = 266.076 mm, inside the 266.7 mm rule, which is
// the Letter landscape width of 279.4 less two 6.35 mm margins.
const Column kColumns[] = {
    {"CODIGO_GRUPO", 1.118, 5.862, ""},
    {"NOME_GRUPO", 7.664, 46.068, ""},
    {"QUANTIDADE_ESTOQUE_INICIAL", 54.491, 13.874, ""},
    {"PESO_ESTOQUE_INICIAL", 69.075, 15.598, "##,#0.000"},
    {"VALOR_ESTOQUE_INICIAL", 88.312, 17.449, "##,#0.00"},
    {"COMPRA_QUANTIDADE", 109.769, 13.758, ""},
    {"COMPRA_PESO", 124.862, 15.598, "##,#0.000"},
    {"COMPRA_VALOR", 141.985, 17.45, "##,#0.00"},
    {"VENDA_QUANTIDADE", 162.454, 13.758, ""},
    {"VENDA_PESO", 177.283, 15.598, "##,#0.000"},
    {"VENDA_VALOR", 194.873, 17.45, "##,#0.00"},
    {"QUANTIDADE_ESTOQUE_FINAL", 215.18, 14.214, ""},
    {"PESO_ESTOQUE_FINAL", 230.465, 15.598, "##,#0.000"},
    {"VALOR_ESTOQUE_FINAL", 248.626, 17.45, "##,#0.00"},
};

// Band heights and margin in millimetres; in main they give (215.9 - 12.7 - 12 - 4.498) / 3.704 =
// 50.4, so 50 rows per page.
constexpr double kRow = 3.704;
constexpr double kHeader = 12.0;
constexpr double kFooter = 4.498;
constexpr double kMargin = 6.35;

// Each value depends only on the row index and field, so the engine and the hand-drawn baseline
// draw the same texts. Row 1234 gives code 234, name "GRUPO DE PRODUTOS 70", every QUANTIDADE
// field 3638 (8638 % 5000), and every other field 234 * 1234.567 + 0.125 = 288888.803.
QVariant valueOf(int i, const QString& f) {
    if (f == QLatin1String("CODIGO_GRUPO"))
        return i % 1000;
    if (f == QLatin1String("NOME_GRUPO"))
        return QStringLiteral("GRUPO DE PRODUTOS %1").arg(i % 97);
    if (f.contains(QLatin1String("QUANTIDADE")))
        return (i * 7) % 5000;
    return (i % 1000) * 1234.567 + 0.125;
}

// Rows computed from their index, none kept.
class GeneratedPipeline : public ReportPipeline {
public:
    explicit GeneratedPipeline(int rows) : m_rows(rows) {}
    int rowCount() const { return m_rows; }
    void first() override { m_index = 0; }
    void next() override { ++m_index; }
    bool eof() const override { return m_index >= m_rows; }
    bool isEmpty() const override { return m_rows == 0; }
    // Past the last row every field reads as a null QVariant.
    QVariant fieldValue(const QString& name) const override {
        return eof() ? QVariant() : valueOf(m_index, name);
    }
    // The bookmark is just the row index, so gotoBookmark returns to any row by recomputing it.
    QVariant bookmark() const override { return m_index; }
    void gotoBookmark(const QVariant& bookmark) override { m_index = bookmark.toInt(); }

private:
    int m_rows;
    int m_index = 0;
};

// Header band with a right-aligned bold title and a rule under it, a detail band with one 7 pt
// field per column (right-aligned but for the name), and a footer with the page number through
// "Página: %1".
void buildReport(Report& r, ReportPipeline& rows) {
    r.page().setOrientation(ReportPageSetup::Orientation::Landscape);
    r.page().setPaperName(QStringLiteral("Carta"));
    r.page().setMargins(kMargin, kMargin, kMargin, kMargin);
    r.setPipeline(&rows);
    r.pageHeader()->setHeight(kHeader);
    auto* title = r.pageHeader()->add<ReportLabel>(QStringLiteral("ppLabel3"));
    title->setGeometry(164.571, 0, 101.6, 6);
    title->setText(QStringLiteral("Demonstrativo do Resultado do Exercício"));
    title->setFont(14, true);
    title->setAlignment(Qt::AlignRight);
    auto* rule = r.pageHeader()->add<ReportLine>(QStringLiteral("lnTopo"));
    rule->setGeometry(0, 7, 266.7, 0.3);
    r.detail()->setHeight(kRow);
    for (const Column& c : kColumns) {
        auto* t = r.detail()->add<ReportDBText>(QString::fromLatin1(c.field));
        t->setGeometry(c.left, 0, c.width, kRow);
        t->setFieldName(QString::fromLatin1(c.field));
        t->setDisplayFormat(QString::fromLatin1(c.format));
        t->setFont(7);
        t->setAlignment(QByteArray(c.field) == "NOME_GRUPO" ? Qt::AlignLeft : Qt::AlignRight);
    }
    r.pageFooter()->setHeight(kFooter);
    auto* page = r.pageFooter()->add<ReportSystemVariable>(QStringLiteral("ppPagina"));
    page->setGeometry(252.679, 0.5, 14, 3.5);
    page->setFont(8);
    page->setDisplayFormat(QStringLiteral("Página: %1"));
}

// The same texts placed by hand, without the engine.
void writeBaseline(const QString& fileName, int rows, int rowsPerPage) {
    QPdfWriter w(fileName);
    w.setResolution(1200);
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter p(&w);
    // Dots per millimetre, about 47.24.
    const double px = 1200 / 25.4;
    // Scales point sizes to the device's logical resolution; when logicalDpiY equals the 1200 set
    // above, scale is 1.
    const double scale = 25.4 * px / w.logicalDpiY();
    QFont body(QStringLiteral("Arial"));
    body.setPointSizeF(7 * scale);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSizeF(14 * scale);
    titleFont.setBold(true);
    QFont footFont(QStringLiteral("Arial"));
    footFont.setPointSizeF(8 * scale);
    int page = 0;
    for (int i = 0; i < rows; ++i) {
        const int inPage = i % rowsPerPage;
        // Each page's title, rule and page number are drawn before its first row, and the body
        // font is restored for the rows.
        if (inPage == 0) {
            if (page > 0)
                w.newPage();
            ++page;
            p.setFont(titleFont);
            p.drawText(QRectF((kMargin + 164.571) * px, kMargin * px, 101.6 * px, 6 * px),
                       Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip,
                       QStringLiteral("Demonstrativo do Resultado do Exercício"));
            p.drawLine(QPointF(kMargin * px, (kMargin + 7) * px),
                       QPointF((kMargin + 266.7) * px, (kMargin + 7) * px));
            p.setFont(footFont);
            // The footer sits 0.5 mm into its band above the bottom margin of the 215.9 mm page
            // height, matching the engine's label at y 0.5.
            p.drawText(QRectF((kMargin + 252.679) * px, (215.9 - kMargin - kFooter + 0.5) * px,
                              14 * px, 3.5 * px),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                       QStringLiteral("Página: %1").arg(page));
            p.setFont(body);
        }
        // The first row of a page is at 6.35 + 12 = 18.35 mm, each next one 3.704 mm lower.
        const double y = kMargin + kHeader + inPage * kRow;
        for (const Column& c : kColumns) {
            const QVariant v = valueOf(i, QString::fromLatin1(c.field));
            // Formatted columns go through the same DisplayFormat call for numbers; the others
            // print as plain text, code 234 as "234".
            const QString text =
                *c.format ? DisplayFormat::formatFloat(QString::fromLatin1(c.format), v.toDouble())
                          : v.toString();
            const bool left = QByteArray(c.field) == "NOME_GRUPO";
            p.drawText(QRectF((kMargin + c.left) * px, y * px, c.width * px, kRow * px),
                       (left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop | Qt::TextDontClip,
                       text);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // atoi turns a non-number into 0 pages; the flags are read from the second argument on, so
    // they work only after a page count.
    const int pages = argc > 1 ? std::atoi(argv[1]) : 1000;
    bool allInMemory = false;
    bool generateOnly = false;
    for (int i = 2; i < argc; ++i) {
        allInMemory = allInMemory || QByteArray(argv[i]) == "--all-pages-in-memory";
        generateOnly = generateOnly || QByteArray(argv[i]) == "--generate-only";
    }
    const double body = 215.9 - 2 * kMargin - kHeader - kFooter;
    // The 1e-9 keeps a quotient that is whole in theory from dropping a row through rounding; the
    // default 1000 pages give 50,000 rows.
    const int rowsPerPage = static_cast<int>(body / kRow + 1e-9);
    GeneratedPipeline rows(rowsPerPage * pages);
    Report report;
    buildReport(report, rows);
    QTemporaryDir dir;
    Report::GenerateOptions options;
    // INT_MAX keeps every page resident; otherwise the engine's default applies and the spooled
    // count shows how many it wrote out.
    if (allInMemory)
        options.residentPages = INT_MAX;

    // Peak before generation, printed as the starting figure.
    const double startPeak = peakMb();
    QElapsedTimer t;
    t.start();
    auto doc = report.generate(options);
    const double generateMs = t.nsecsElapsed() / 1e6;
    const int pageCount = doc->pageCount();
    const int spooled = doc->spooledPages();
    if (generateOnly) {
        std::printf("pages %d (%d spooled), generate %.0f ms (%.3f ms/page), peak memory %.0f MB "
                    "(%.0f MB at start)\n",
                    pageCount, spooled, generateMs, generateMs / pageCount, peakMb(), startPeak);
        return 0;
    }
    t.restart();
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    ReportPdfDevice::write(*doc, pdf);
    const double pdfMs = t.nsecsElapsed() / 1e6;
    // Taken before the document is released and before the baseline and viewer run, so it reflects
    // generating and writing alone.
    const double enginePeak = peakMb();
    doc.reset();

    t.restart();
    const QString base = dir.filePath(QStringLiteral("baseline.pdf"));
    writeBaseline(base, rows.rowCount(), rowsPerPage);
    const double baseMs = t.nsecsElapsed() / 1e6;

    PageViewer viewer;
    viewer.resize(1280, 900);
    viewer.show();
    viewer.setReport(&report);
    // Stays -1 until the first pageChanged, and the lambda records only that first signal.
    double firstPageMs = -1;
    QElapsedTimer v;
    QObject::connect(&viewer, &PageViewer::pageChanged, &viewer, [&] {
        if (firstPageMs < 0)
            firstPageMs = v.nsecsElapsed() / 1e6;
    });
    v.start();
    viewer.generate();
    // Time until generate() returns, against the first page's time above.
    const double viewerAllMs = v.nsecsElapsed() / 1e6;

    // Engine time is generation plus PDF writing; pages/s divides the page count by it in seconds.
    const double totalMs = generateMs + pdfMs;
    const qint64 size = QFileInfo(pdf).size();
    const qint64 baseSize = QFileInfo(base).size();
    std::printf("pages                      %d (%d rows, %d per page, %d spooled)\n", pageCount,
                rows.rowCount(), rowsPerPage, spooled);
    std::printf("generate                   %.0f ms (%.3f ms/page)\n", generateMs,
                generateMs / pageCount);
    std::printf("write PDF                  %.0f ms (%.3f ms/page)\n", pdfMs, pdfMs / pageCount);
    std::printf("engine total               %.0f ms (%.0f pages/s)\n", totalMs,
                pageCount / (totalMs / 1000));
    std::printf("QPdfWriter direct          %.0f ms\n", baseMs);
    // Targets here and for the PDF size are printed beside the results, not checked.
    std::printf("ratio engine / direct      %.2f (target <= 2)\n", totalMs / baseMs);
    std::printf("PDF size                   %.1f KB/page (direct %.1f KB/page; target < 50)\n",
                size / 1024.0 / pageCount, baseSize / 1024.0 / pageCount);
    std::printf("viewer: page 1 shown after %.0f ms (all pages %.0f ms)\n", firstPageMs,
                viewerAllMs);
    std::printf("peak memory                %.0f MB after generating and writing (%.0f MB at "
                "start)\n",
                enginePeak, startPeak);
    return 0;
}

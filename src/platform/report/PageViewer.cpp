/*
 * Shows one page of a report document in a scroll area, scaled from millimetres to pixels by the
 * zoom mode, and lets the user pick tagged figures on it. generate() runs the report and installs
 * the growing document from the page-ready callback at page 0, so page 1 is shown while the rest
 * is still being laid out. pixelsPerMm, pageOrigin and the scroll bar values together decide where
 * the page lands. Painting, hit testing and figure boxes all read these same three, so they stay
 * in step. The selection is an index into the figures of the page shown, and it is dropped
 * whenever that page changes.
 */
#include "PageViewer.h"

#include "Exception.h"
#include "Report.h"
#include "ReportDocument.h"
#include "ReportPagePainter.h"
#include "ReportPdfDevice.h"
#include "ReportPrintDialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace karve {

namespace {
// Pixels of dark margin on each side of the page; also the extra room kept when a selected figure
// is scrolled into view.
constexpr int kGap = 30;
// The selected figure: a translucent yellow over the page, on screen only.
const QColor kSelectionFill(255, 214, 0, 90);
const QColor kSelectionPen(200, 120, 0);
} // namespace

PageViewer::PageViewer(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Dark);
    // paintEvent fills the background itself with the same dark colour.
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    setFocusPolicy(Qt::StrongFocus);
}

PageViewer::~PageViewer() = default;

void PageViewer::generate() {
    if (!m_report)
        throw Exception(QStringLiteral("Nenhum relatório para visualizar."));
    // Cleared first, so painting and page calls see no old pages until page 0 of the new run
    // arrives.
    m_doc.reset();
    m_painter.reset();
    m_page = 0;
    setStatus(QStringLiteral("Gerando página 1"));
    Report::GenerateOptions options;
    // Called inside generation for each finished page. Only page 0 installs the document, which
    // then keeps growing behind the viewer.
    options.pageReady = [this](const std::shared_ptr<ReportDocument>& doc, int index) {
        if (index == 0) {
            m_doc = doc;
            m_painter = std::make_unique<ReportPagePainter>(*m_doc);
            loadFigures();
            updateScrollBars();
            if (isVisible())
                viewport()->repaint();
            Q_EMIT pageChanged();
        }
        // The status changes every 25 pages: after index 24 (page 25) it names page 26, the next
        // one to be generated.
        if ((index + 1) % 25 == 0)
            setStatus(QStringLiteral("Gerando página %1").arg(index + 2));
    };
    std::shared_ptr<ReportDocument> doc;
    try {
        doc = m_report->generate(options);
    } catch (...) {
        // The pages shown so far are not the report: nothing of them stays
        // to be read or printed.
        setDocument(nullptr);
        setStatus(QString());
        throw;
    }
    // The finished document replaces the partial one, returning to page 1 at the top.
    setDocument(std::move(doc));
}

void PageViewer::setDocument(std::shared_ptr<ReportDocument> document) {
    m_doc = std::move(document);
    m_painter = m_doc ? std::make_unique<ReportPagePainter>(*m_doc) : nullptr;
    m_page = 0;
    loadFigures();
    // The scroll bar is moved to the top before the range is recomputed for the new first page.
    verticalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    Q_EMIT pageChanged();
    setStatus(m_doc ? QStringLiteral("Página %1 de %2").arg(1).arg(m_doc->pageCount()) : QString());
}

int PageViewer::pageCount() const {
    return m_doc ? m_doc->pageCount() : 0;
}

void PageViewer::setZoomMode(ZoomMode mode) {
    m_mode = mode;
    updateScrollBars();
    viewport()->update();
}

void PageViewer::setZoomPercentage(int percent) {
    // For example, 1000 becomes 800 and 2 becomes 5; any call also leaves fit-to-page modes.
    m_percent = std::clamp(percent, 5, 800);
    m_mode = ZoomMode::Percentage;
    updateScrollBars();
    viewport()->update();
}

void PageViewer::firstPage() {
    showPage(0);
}
void PageViewer::priorPage() {
    // On page 0 this asks for -1, which showPage bounds to 0 and then ignores as unchanged.
    showPage(m_page - 1);
}
void PageViewer::nextPage() {
    showPage(m_page + 1);
}
void PageViewer::lastPage() {
    showPage(pageCount() - 1);
}
void PageViewer::gotoPage(int absolutePageNo) {
    showPage(absolutePageNo - 1);
}

void PageViewer::showPage(int index) {
    if (!m_doc || m_doc->pageCount() == 0)
        return;
    // For example, gotoPage(0) gives -1 and lands on the first page; a number past the end lands
    // on the last page.
    index = std::clamp(index, 0, m_doc->pageCount() - 1);
    // An unchanged page emits nothing and keeps the scroll position.
    if (index == m_page)
        return;
    m_page = index;
    loadFigures();
    updateScrollBars();
    viewport()->update();
    Q_EMIT pageChanged();
    // While generation is still running the count is not final, so the status keeps its progress
    // text.
    if (m_doc->isComplete())
        setStatus(QStringLiteral("Página %1 de %2").arg(m_page + 1).arg(m_doc->pageCount()));
}

int PageViewer::clientHeight() const {
    return viewport()->height();
}

void PageViewer::print() {
    // Without any document nothing is refused here; the handler still runs, and otherwise
    // printWithDialog returns without printing.
    if (m_doc && !m_doc->isComplete())
        throw Exception(QStringLiteral("O relatório não foi gerado por completo e não pode ser "
                                       "impresso."));
    if (m_printHandler) {
        m_printHandler();
        return;
    }
    printWithDialog();
}

void PageViewer::printWithDialog() {
    if (!m_doc || m_doc->pageCount() == 0)
        return;
    // The pages go where the report is set to send them.
    if (m_report && m_report->deviceType() == QLatin1String(Report::kPdfFileDevice)) {
        ReportPdfDevice::write(*m_doc, m_report->outputFileName());
        return;
    }
    ReportPrintDialog::print(*m_doc, m_report, this);
}

double PageViewer::pixelsPerMm() const {
    // With no page to fit, the scale is that of 100 %: screen dots per inch over 25.4 mm.
    if (!m_doc || m_doc->pageCount() == 0)
        return logicalDpiX() / 25.4;
    const ReportPage& page = m_doc->page(m_page);
    // The area excludes the gap on both sides and is floored at 10 pixels. For example, a
    // 600-pixel viewport leaves 540, so a 210 mm page gets about 2.57 pixels per mm in PageWidth.
    const double availW = std::max(10, viewport()->width() - 2 * kGap);
    const double availH = std::max(10, viewport()->height() - 2 * kGap);
    switch (m_mode) {
    case ZoomMode::PageWidth:
        return availW / page.widthMm;
    case ZoomMode::WholePage:
        // The smaller of the two ratios makes both the width and the height fit.
        return std::min(availW / page.widthMm, availH / page.heightMm);
    case ZoomMode::Percentage:
        break;
    }
    // For example, 150 % at 96 dpi gives 1.5 × 96 / 25.4 ≈ 5.67 pixels per mm.
    return m_percent / 100.0 * logicalDpiX() / 25.4;
}

void PageViewer::updateScrollBars() {
    if (!m_doc || m_doc->pageCount() == 0) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    const ReportPage& page = m_doc->page(m_page);
    const double scale = pixelsPerMm();
    // Content is the scaled page plus both gaps. The range is whatever exceeds the viewport: a
    // 540-pixel page plus 60 in a 600-pixel viewport gives range 0.
    const int contentW = static_cast<int>(page.widthMm * scale) + 2 * kGap;
    const int contentH = static_cast<int>(page.heightMm * scale) + 2 * kGap;
    horizontalScrollBar()->setRange(0, std::max(0, contentW - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, contentH - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void PageViewer::setStatus(const QString& status) {
    // pageChanged and showPage call this often, so listeners hear only real changes.
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void PageViewer::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    // Guards against a page index beyond a document that has not yet grown that far.
    if (!m_doc || !m_painter || m_page >= m_doc->pageCount())
        return;
    const ReportPage& page = m_doc->page(m_page);
    const double scale = pixelsPerMm();
    const QPointF origin = pageOrigin();
    // The page is filled with the palette's base colour before its contents are painted over it.
    painter.fillRect(QRectF(origin, QSizeF(page.widthMm * scale, page.heightMm * scale)),
                     palette().color(QPalette::Base));
    m_painter->paint(painter, m_page, origin, scale);
    if (m_selected >= 0) {
        // The highlight is a little wider than the figure's box, by 2 pixels left and right and 1
        // pixel up and down.
        const QRectF box = figureViewportRect(m_selected).adjusted(-2, -1, 2, 1);
        painter.fillRect(box, kSelectionFill);
        painter.setPen(QPen(kSelectionPen, 1));
        painter.drawRect(box);
    }
}

QPointF PageViewer::pageOrigin() const {
    if (!m_doc || m_page >= m_doc->pageCount())
        return QPointF(kGap, kGap);
    // A page narrower than the viewport less both gaps is centred, and the horizontal scroll is
    // ignored. For example, an 800-pixel viewport with a 500-pixel page gives x = 150. Vertically
    // the page always starts one gap down, moved by the scroll bar.
    const double w = m_doc->page(m_page).widthMm * pixelsPerMm();
    double x = kGap - horizontalScrollBar()->value();
    if (w + 2 * kGap < viewport()->width())
        x = (viewport()->width() - w) / 2.0;
    return QPointF(x, kGap - verticalScrollBar()->value());
}

bool PageViewer::hasFigures() const {
    return m_doc && m_doc->hasFigures();
}

void PageViewer::loadFigures() {
    // Any old index would point into the previous page's list, so the selection is dropped.
    m_selected = -1;
    m_figures = hasFigures() && m_page < m_doc->pageCount()
                    ? ReportPageFigures(*m_doc, m_doc->page(m_page))
                    : ReportPageFigures();
}

QString PageViewer::selectedFigure() const {
    // m_selected is either -1 or was checked against m_figures when set, so at() stays in range.
    return m_selected >= 0 ? m_figures.at(m_selected).key : QString();
}

QRectF PageViewer::figureViewportRect(int index) const {
    if (index < 0 || index >= m_figures.count())
        return QRectF();
    const double scale = pixelsPerMm();
    const QRectF& mm = m_figures.at(index).rect;
    // Millimetres on the page are scaled and then shifted by where the page is currently drawn.
    return QRectF(pageOrigin() + mm.topLeft() * scale, mm.size() * scale);
}

int PageViewer::figureAt(const QPointF& viewportPoint) const {
    if (m_figures.isEmpty())
        return -1;
    // This is the inverse of figureViewportRect: viewport pixels are turned back into page
    // millimetres before the hit test.
    return m_figures.hit((viewportPoint - pageOrigin()) / pixelsPerMm());
}

void PageViewer::selectFigure(int index) {
    // An out-of-range index, such as -1 from a click on empty space, clears the selection.
    m_selected = index >= 0 && index < m_figures.count() ? index : -1;
    if (m_selected >= 0) {
        // Scrolled just enough for the whole box to be in view.
        const QRectF box = figureViewportRect(m_selected).adjusted(-kGap, -kGap, kGap, kGap);
        const QRect view = viewport()->rect();
        QScrollBar* v = verticalScrollBar();
        QScrollBar* h = horizontalScrollBar();
        // Boxes are in viewport coordinates with the view's top at 0, so a top of -40 scrolls up
        // by 40. A bottom 51 pixels past the view scrolls down by 51.
        if (box.top() < view.top())
            v->setValue(v->value() + static_cast<int>(std::floor(box.top())));
        else if (box.bottom() > view.bottom())
            v->setValue(v->value() + static_cast<int>(std::ceil(box.bottom() - view.bottom())));
        // When the page is centred the horizontal range is 0, and the scroll bar keeps the value
        // inside it.
        if (box.left() < view.left())
            h->setValue(h->value() + static_cast<int>(std::floor(box.left())));
        else if (box.right() > view.right())
            h->setValue(h->value() + static_cast<int>(std::ceil(box.right() - view.right())));
    }
    viewport()->update();
}

bool PageViewer::moveFigureSelection(ReportPageFigures::Direction direction) {
    if (!hasFigures())
        return false;
    // The selection first tries to move within the page shown.
    const int here = m_figures.next(m_selected, direction);
    if (here >= 0) {
        selectFigure(here);
        return true;
    }
    // Right and Down go to later pages; Left and Up go to earlier ones.
    const bool forward = direction == ReportPageFigures::Direction::Right ||
                         direction == ReportPageFigures::Direction::Down;
    // Figures are built for each page in turn, so pages without any are skipped.
    for (int p = m_page + (forward ? 1 : -1); p >= 0 && p < m_doc->pageCount();
         p += forward ? 1 : -1) {
        const ReportPageFigures figures(*m_doc, m_doc->page(p));
        if (figures.isEmpty())
            continue;
        showPage(p);
        // maximum() is read after showPage, so it is the new page's range. Moving backward
        // therefore lands at the bottom, on the last figure.
        verticalScrollBar()->setValue(forward ? 0 : verticalScrollBar()->maximum());
        selectFigure(forward ? 0 : m_figures.count() - 1);
        return true;
    }
    return false;
}

bool PageViewer::activateSelectedFigure() {
    if (m_selected < 0)
        return false;
    Q_EMIT figureActivated(selectedFigure());
    return true;
}

void PageViewer::mousePressEvent(QMouseEvent* event) {
    // With figures, a left click selects what is under it or clears the selection; other clicks go
    // to the scroll area.
    if (event->button() == Qt::LeftButton && hasFigures()) {
        selectFigure(figureAt(event->position()));
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void PageViewer::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && hasFigures()) {
        selectFigure(figureAt(event->position()));
        // A double click on empty space clears the selection and falls through to the base class.
        if (activateSelectedFigure()) {
            event->accept();
            return;
        }
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void PageViewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The fit modes depend on the viewport size, so the ranges are recomputed after every resize.
    updateScrollBars();
}

void PageViewer::scrollContentsBy(int, int) {
    // Nothing is scrolled pixel by pixel: pageOrigin reads the scroll values, so the whole
    // viewport is repainted.
    viewport()->update();
}

} // namespace karve

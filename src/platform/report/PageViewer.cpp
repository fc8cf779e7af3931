#include "PageViewer.h"

#include "Exception.h"
#include "Report.h"
#include "ReportDocument.h"
#include "ReportPagePainter.h"
#include "ReportPdfDevice.h"
#include "ReportPrintDialog.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace karve {

namespace {
constexpr int kGap = 30;
}

PageViewer::PageViewer(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    setFocusPolicy(Qt::StrongFocus);
}

PageViewer::~PageViewer() = default;

void PageViewer::generate() {
    if (!m_report)
        throw Exception(QStringLiteral("Nenhum relatório para visualizar."));
    m_doc.reset();
    m_painter.reset();
    m_page = 0;
    setStatus(QStringLiteral("Gerando página 1"));
    Report::GenerateOptions options;
    options.pageReady = [this](const std::shared_ptr<ReportDocument>& doc, int index) {
        if (index == 0) {
            m_doc = doc;
            m_painter = std::make_unique<ReportPagePainter>(*m_doc);
            updateScrollBars();
            if (isVisible())
                viewport()->repaint();
            Q_EMIT pageChanged();
        }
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
    setDocument(std::move(doc));
}

void PageViewer::setDocument(std::shared_ptr<ReportDocument> document) {
    m_doc = std::move(document);
    m_painter = m_doc ? std::make_unique<ReportPagePainter>(*m_doc) : nullptr;
    m_page = 0;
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
    m_percent = std::clamp(percent, 5, 800);
    m_mode = ZoomMode::Percentage;
    updateScrollBars();
    viewport()->update();
}

void PageViewer::firstPage() {
    showPage(0);
}
void PageViewer::priorPage() {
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
    index = std::clamp(index, 0, m_doc->pageCount() - 1);
    if (index == m_page)
        return;
    m_page = index;
    updateScrollBars();
    viewport()->update();
    Q_EMIT pageChanged();
    if (m_doc->isComplete())
        setStatus(QStringLiteral("Página %1 de %2").arg(m_page + 1).arg(m_doc->pageCount()));
}

int PageViewer::clientHeight() const {
    return viewport()->height();
}

void PageViewer::print() {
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
    if (!m_doc || m_doc->pageCount() == 0)
        return logicalDpiX() / 25.4;
    const ReportPage& page = m_doc->page(m_page);
    const double availW = std::max(10, viewport()->width() - 2 * kGap);
    const double availH = std::max(10, viewport()->height() - 2 * kGap);
    switch (m_mode) {
    case ZoomMode::PageWidth:
        return availW / page.widthMm;
    case ZoomMode::WholePage:
        return std::min(availW / page.widthMm, availH / page.heightMm);
    case ZoomMode::Percentage:
        break;
    }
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
    const int contentW = static_cast<int>(page.widthMm * scale) + 2 * kGap;
    const int contentH = static_cast<int>(page.heightMm * scale) + 2 * kGap;
    horizontalScrollBar()->setRange(0, std::max(0, contentW - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, contentH - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void PageViewer::setStatus(const QString& status) {
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void PageViewer::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (!m_doc || !m_painter || m_page >= m_doc->pageCount())
        return;
    const ReportPage& page = m_doc->page(m_page);
    const double scale = pixelsPerMm();
    const double w = page.widthMm * scale;
    const double h = page.heightMm * scale;
    double x = kGap - horizontalScrollBar()->value();
    if (w + 2 * kGap < viewport()->width())
        x = (viewport()->width() - w) / 2.0;
    const double y = kGap - verticalScrollBar()->value();
    painter.fillRect(QRectF(x, y, w, h), palette().color(QPalette::Base));
    m_painter->paint(painter, m_page, QPointF(x, y), scale);
}

void PageViewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PageViewer::scrollContentsBy(int, int) {
    viewport()->update();
}

} // namespace karve

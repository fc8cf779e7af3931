#pragma once

#include "ReportPageFigures.h"

#include <QAbstractScrollArea>
#include <functional>
#include <memory>

namespace karve {

class Report;
class ReportDocument;
class ReportPagePainter;

// Shows a generated report one page at a time, zoomed to the page width, the
// whole page or a percentage, with 30 pixels of room around the page.
// Figures the report tagged (ReportComponent::figure) can be picked: a click
// selects one (highlighted on screen only), the arrow keys walk through them
// across pages, a double-click or activateSelectedFigure() hands its key on.
class PageViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percentage };

    explicit PageViewer(QWidget* parent = nullptr);
    ~PageViewer() override;

    void setReport(Report* report) { m_report = report; }
    Report* report() const { return m_report; }
    // Generates the report set with setReport. Page 1 is shown as soon as it
    // is complete, before the rest is laid out. Exceptions of the report's
    // events leave as they are; the viewer then drops the pages it had.
    void generate();
    // Shows pages generated elsewhere.
    void setDocument(std::shared_ptr<ReportDocument> document);
    std::shared_ptr<ReportDocument> document() const { return m_doc; }

    ZoomMode zoomMode() const { return m_mode; }
    void setZoomMode(ZoomMode mode);
    int zoomPercentage() const { return m_percent; }
    // Switches to ZoomMode::Percentage.
    void setZoomPercentage(int percent);

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // 1-based; numbers outside the report go to its first or last page.
    void gotoPage(int absolutePageNo);
    int absolutePageNo() const { return m_doc ? m_page + 1 : 0; }
    int pageCount() const;

    QString statusText() const { return m_status; }
    // Height of the visible part of the page area, in pixels.
    int clientHeight() const;

    // Prints what is shown: through the handler set with setPrintHandler, else
    // through a print dialog (page range, copies) with a cancel dialog. A
    // document still incomplete is refused (Exception).
    void print();
    void setPrintHandler(std::function<void()> handler) { m_printHandler = std::move(handler); }

    // True when the document names any figure; otherwise the viewer behaves
    // as it always has.
    bool hasFigures() const;
    const ReportPageFigures& pageFigures() const { return m_figures; }
    // Index into pageFigures(), or -1.
    int selectedFigureIndex() const { return m_selected; }
    QString selectedFigure() const;
    // Selects a figure of the page shown (-1: none) and scrolls it into view.
    void selectFigure(int index);
    // Moves the selection; at the page's ends it goes on to the nearest page
    // with figures. False when there is nowhere to go.
    bool moveFigureSelection(ReportPageFigures::Direction direction);
    // Emits figureActivated for the selected figure; false without one.
    bool activateSelectedFigure();
    // Where a figure of the page shown is drawn now, in viewport pixels.
    QRectF figureViewportRect(int index) const;

Q_SIGNALS:
    void pageChanged();
    void statusChanged();
    void figureActivated(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    double pixelsPerMm() const;
    void updateScrollBars();
    void setStatus(const QString& status);
    void showPage(int index);
    void printWithDialog();
    QPointF pageOrigin() const;
    // Reads the figures of the page shown; the selection is dropped.
    void loadFigures();
    int figureAt(const QPointF& viewportPoint) const;

    Report* m_report = nullptr;
    std::shared_ptr<ReportDocument> m_doc;
    std::unique_ptr<ReportPagePainter> m_painter;
    int m_page = 0;
    ZoomMode m_mode = ZoomMode::PageWidth;
    int m_percent = 100;
    QString m_status;
    std::function<void()> m_printHandler;
    ReportPageFigures m_figures;
    int m_selected = -1;
};

} // namespace karve

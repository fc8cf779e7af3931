/*
 * Turns a Report into a ReportDocument by laying out bands into chunks of draw items and handing
 * them to a ReportPaginator, which breaks them into pages. run creates the document and paginator
 * and walks the body section. runSection steps through a pipeline's rows, printing group headers
 * and footers, details and the summary. printBand lays out a band's components, and print draws
 * each one by kind. closeSegment cuts the items gathered so far into a chunk at a given height.
 * While m_collect is set (page header and footer rendering), chunks go to a local list and page
 * breaks, keeps and reprints are ignored. m_emitted totals emitted chunk heights so a sub-report's
 * printed height can be measured.
 */
#include "ReportGenerator.h"

#include "DisplayFormat.h"
#include "FormatSettings.h"
#include "Report.h"
#include "ReportCalc.h"
#include "ReportCheckBox.h"
#include "ReportDBText.h"
#include "ReportDocument.h"
#include "ReportImage.h"
#include "ReportLabel.h"
#include "ReportLine.h"
#include "ReportPipeline.h"
#include "ReportRegion.h"
#include "ReportShape.h"
#include "ReportSubReport.h"
#include "ReportSystemVariable.h"
#include "ReportTextMetrics.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace karve {

namespace {

// Numbers, as opposed to names and other texts a field may hold.
bool isFigure(const QVariant& value) {
    // Decides whether a DBText value counts as a figure, which printText shrinks to fit its box.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// The face, in tenths of a point smaller, in which text fits width; nothing
// when it fits as it is. Every character stays: a figure cut short would lie.
std::optional<ReportFontStyle> fittingFont(const ReportFontStyle& font, const QString& text,
                                           double width) {
    // Returns nothing when the text already fits or the width is not positive.
    const double natural = ReportTextMetrics::widthMm(font, text);
    if (natural <= width + 1e-6 || width <= 0)
        return std::nullopt;
    ReportFontStyle smaller = font;
    // Widths are nearly proportional to the size; the loop takes up what
    // rounding and hinting leave.
    smaller.pointSize = std::floor(font.pointSize * width / natural * 10.0) / 10.0;
    while (smaller.pointSize > 0.1 && ReportTextMetrics::widthMm(smaller, text) > width + 1e-6)
        smaller.pointSize = std::round((smaller.pointSize - 0.1) * 10.0) / 10.0;
    smaller.pointSize = std::max(smaller.pointSize, 0.1);
    return smaller;
}

constexpr double kEpsilon = 1e-6;

// A component's actual bottom after growth, used by shiftFor to move what lies below it.
struct Placed {
    const ReportComponent* component;
    double bottom; // actual, in container coordinates
};

// Recurses into regions only; a sub-report's calcs and texts are collected when its own section
// runs.
void collect(const ReportContainer& container, std::vector<ReportCalc*>& calcs,
             std::vector<ReportDBText*>& texts) {
    for (const auto& c : container.components()) {
        switch (c->kind()) {
        case ReportComponent::Kind::Calc:
            calcs.push_back(static_cast<ReportCalc*>(c.get()));
            break;
        case ReportComponent::Kind::DBText:
            texts.push_back(static_cast<ReportDBText*>(c.get()));
            break;
        case ReportComponent::Kind::Region:
            collect(*static_cast<ReportRegion*>(c.get()), calcs, texts);
            break;
        default:
            break; // a sub-report's components belong to its own section
        }
    }
}

QVariant breakValue(ReportPipeline* p, const ReportGroup* g) {
    // Without a break field, the value is the same for every row. Such a group then breaks only
    // when an outer group does, or at the last row.
    if (g->breakField().isEmpty())
        return QVariant(true);
    return p->fieldValue(g->breakField());
}

QRgb rgbOf(const QColor& c) {
    // An invalid colour becomes 0, which draw items treat as fully transparent.
    return c.isValid() ? c.rgba() : 0;
}

} // namespace

ReportGenerator::ReportGenerator(Report& report, double printDateTime, PageReady pageReady)
    : m_report(report), m_printDateTime(printDateTime), m_pageReady(std::move(pageReady)) {}

ReportGenerator::~ReportGenerator() = default;

std::shared_ptr<ReportDocument> ReportGenerator::run() {
    m_doc = std::make_shared<ReportDocument>();
    m_doc->setTitle(m_report.documentTitle());
    // A negative m_residentPages leaves the document's default.
    if (m_residentPages >= 0)
        m_doc->setResidentPages(m_residentPages);
    const ReportPageSetup& setup = m_report.page();
    const double ox = setup.marginLeft();

    ReportPaginator::Hooks hooks;
    hooks.header = [this, ox](int) {
        return renderAlone(m_report.pageHeader(), m_report.body(), ox);
    };
    hooks.footer = [this, ox](int) {
        return renderAlone(m_report.pageFooter(), m_report.body(), ox);
    };
    // The footer's room is reserved on every page at the height it has when printing starts.
    hooks.footerHeight = m_report.pageFooter()->isVisible() ? m_report.pageFooter()->height() : 0;
    hooks.pageDone = [this](int index) {
        if (m_pageReady)
            m_pageReady(m_doc, index);
    };
    m_pager = std::make_unique<ReportPaginator>(*m_doc, setup, std::move(hooks));
    // The paginator must be started before anything is placed and finished after the body, before
    // the document is marked complete.
    m_pager->start();
    runSection(m_report.body(), ox);
    m_pager->finish();
    m_doc->setComplete(true);
    return m_doc;
}

// Each section's calcs and field texts are collected once and cached by section address.
ReportGenerator::SectionInfo& ReportGenerator::info(ReportSection& section) {
    auto it = m_sections.find(&section);
    if (it != m_sections.end())
        return it->second;
    SectionInfo si;
    for (ReportBand* b : section.bands())
        collect(*b, si.calcs, si.texts);
    return m_sections.emplace(&section, std::move(si)).first->second;
}

void ReportGenerator::runSection(ReportSection& section, double originX) {
    SectionInfo& si = info(section);
    // A section that runs again starts with fresh totals and forgets the last texts of its
    // suppressed fields. This happens, for example, when a sub-report runs for another master row.
    for (ReportCalc* c : si.calcs)
        c->reset();
    for (ReportDBText* t : si.texts)
        m_lastText.remove(t);

    printBand(section.title(), section, originX);
    ReportPipeline* p = section.pipeline();
    bool summaryDone = false;
    if (p) {
        p->first();
        const auto& groups = section.groups();
        const size_t n = groups.size();
        std::vector<QVariant> current(n);
        size_t startLevel = 0;
        while (!p->isEmpty() && !p->eof()) {
            int keeps = 0;
            // Only groups from startLevel inward open again. With groups A and B, a change in B
            // alone sets level 1, so only B's header prints.
            for (size_t g = startLevel; g < n; ++g) {
                ReportGroup* group = groups[g].get();
                current[g] = breakValue(p, group);
                for (ReportCalc* c : si.calcs) {
                    if (c->resetGroup() == group)
                        c->reset();
                }
                // A new page is forced only for a group that has started before, so the first
                // group does not begin with an empty page.
                if (group->newPage() && !m_collect && m_groupStarted.contains(group))
                    m_pager->newPage();
                m_groupStarted.insert(group);
                // The keep opened here is closed after the detail band, so the group header stays
                // with its first detail row.
                if (group->keepTogether()) {
                    beginKeep();
                    ++keeps;
                }
                printBand(group->header(), section, originX);
                ReportPaginator::Reprint reprint;
                if (group->reprintHeaderOnNewPage()) {
                    reprint = [this, group, &section, originX] {
                        return ReportPaginator::Chunks{
                            renderAlone(group->header(), section, originX)};
                    };
                }
                // A reprint is pushed even when it is empty, so that every footer's popReprint
                // below has a matching entry.
                pushReprint(std::move(reprint));
            }
            for (ReportCalc* c : si.calcs) {
                // A calc reads from its own pipeline when it has one, else from the section's.
                ReportPipeline* source = c->pipeline() ? c->pipeline() : p;
                c->accumulate(c->fieldName().isEmpty() ? QVariant()
                                                       : source->fieldValue(c->fieldName()));
            }
            printBand(section.detail(), section, originX);
            for (; keeps > 0; --keeps)
                endKeep();

            // The generator moves one row ahead to detect breaks, then goes back to this row so
            // footers and the summary show the group's last values, and then moves ahead again.
            const QVariant mark = p->bookmark();
            p->next();
            size_t level = n;
            const bool last = p->eof();
            if (last) {
                level = 0;
            } else {
                // The level is the outermost group whose value changed, and every group inside it
                // closes too. With two groups, a change in A gives level 0 and prints B's footer,
                // then A's.
                for (size_t g = 0; g < n; ++g) {
                    if (breakValue(p, groups[g].get()) != current[g]) {
                        level = g;
                        break;
                    }
                }
            }
            if (level < n || last) {
                // Footers (and the summary) see the group's last row.
                p->gotoBookmark(mark);
                for (size_t g = n; g-- > level;) {
                    printBand(groups[g]->footer(), section, originX);
                    popReprint();
                }
                if (last) {
                    printBand(section.summary(), section, originX);
                    summaryDone = true;
                }
                p->next();
            }
            startLevel = level;
        }
    }
    // Covers a section with no pipeline or an empty one, where the loop never reaches its last
    // row.
    if (!summaryDone)
        printBand(section.summary(), section, originX);
}

void ReportGenerator::printBand(ReportBand* band, ReportSection& section, double originX) {
    if (!band->isVisible())
        return;
    if (band->beforePrint)
        band->beforePrint();
    // Checked again because beforePrint may hide the band.
    if (!band->isVisible())
        return;
    Writer w;
    const double h =
        layout(*band, band->height(), band->canGrow(), originX, 0, w, section, nullptr);
    // Emits whatever the layout left after its last segment, down to the band's height.
    closeSegment(w, h);
    if (band->afterPrint)
        band->afterPrint();
}

// Renders a band into a local chunk list instead of the paginator, and restores m_emitted so the
// rendering does not count toward a running sub-report's measured height. The chunks are stacked
// into one, each shifted down by the heights before it.
ReportPaginator::Chunk ReportGenerator::renderAlone(ReportBand* band, ReportSection& section,
                                                    double originX) {
    ReportPaginator::Chunks chunks;
    ReportPaginator::Chunks* saved = m_collect;
    const double savedEmitted = m_emitted;
    m_collect = &chunks;
    try {
        printBand(band, section, originX);
    } catch (...) {
        m_collect = saved;
        throw;
    }
    m_collect = saved;
    m_emitted = savedEmitted;
    ReportPaginator::Chunk merged;
    for (ReportPaginator::Chunk& c : chunks) {
        for (ReportDrawItem& item : c.items) {
            item.rect.translate(0, merged.height);
            merged.items.push_back(std::move(item));
        }
        merged.height += c.height;
    }
    return merged;
}

double ReportGenerator::layout(const ReportContainer& container, double designHeight, bool canGrow,
                               double ox, double oy, Writer& w, ReportSection& section,
                               RegionContext* region) {
    std::vector<ReportComponent*> order;
    order.reserve(container.components().size());
    for (const auto& c : container.components())
        order.push_back(c.get());
    // A stable sort keeps the design order of components that share a top.
    std::stable_sort(
        order.begin(), order.end(),
        [](const ReportComponent* a, const ReportComponent* b) { return a->top() < b->top(); });

    std::vector<Placed> placed;
    bool anyStretch = false;
    double maxBottom = 0;
    // How far a component designed at `designTop` moves: with the component it
    // is tied to, else with the nearest growing component above it.
    auto shiftFor = [&](const ReportComponent* c, double designTop) {
        // The last placed entry for the tied component is used. Without one, the nearest
        // stretching component that ends above designTop is used. Example: a component designed to
        // end at 20 that actually ends at 35 moves one designed at 25 down to 40.
        const Placed* best = nullptr;
        if (c && c->shiftRelativeTo()) {
            for (const Placed& p : placed) {
                if (p.component == c->shiftRelativeTo())
                    best = &p;
            }
        }
        if (!best) {
            for (const Placed& p : placed) {
                if (p.component->stretches() && p.component->bottom() <= designTop + kEpsilon &&
                    (!best || p.component->bottom() > best->component->bottom()))
                    best = &p;
            }
        }
        return best ? best->bottom - best->component->bottom() : 0.0;
    };
    auto process = [&](ReportComponent* c) {
        const double top = c->top() + shiftFor(c, c->top());
        if (c->stretches())
            anyStretch = true;
        if (c->isVisible() && c->kind() == ReportComponent::Kind::Region) {
            auto* r = static_cast<ReportRegion*>(c);
            if (r->onPrint)
                r->onPrint();
        }
        if (!c->isVisible()) {
            // A hidden growing component takes no room: what is below it moves up.
            if (c->stretches())
                placed.push_back({c, top});
            return;
        }
        const double h = print(c, ox + c->left(), oy + top, w, section, region);
        placed.push_back({c, top + h});
        maxBottom = std::max(maxBottom, top + h);
    };

    std::vector<char> done(order.size(), 0);
    for (size_t i = 0; i < order.size(); ++i) {
        if (done[i])
            continue;
        ReportComponent* c = order[i];
        // Components beside a visible flowing component that start above its bottom print first at
        // their own positions. Those tied to it wait, since they move with it.
        if (c->flows() && c->isVisible()) {
            // What stands beside a sub-report prints before it, at its own height.
            for (size_t j = i + 1; j < order.size(); ++j) {
                ReportComponent* d = order[j];
                if (!done[j] && !d->flows() && d->top() < c->bottom() - kEpsilon &&
                    d->shiftRelativeTo() != c) {
                    process(d);
                    done[j] = 1;
                }
            }
        }
        process(c);
        done[i] = 1;
    }
    // Neither growth nor stretching can change the height, so the designed height stands.
    if (!canGrow && !anyStretch)
        return designHeight;
    // The band's bottom moves like a component placed there. It is then extended to the lowest
    // printed bottom when it can grow, and clamped at zero because hidden components can pull it
    // up.
    double height = designHeight + shiftFor(nullptr, designHeight);
    if (canGrow)
        height = std::max(height, maxBottom);
    return std::max(0.0, height);
}

double ReportGenerator::print(ReportComponent* c, double x, double y, Writer& w,
                              ReportSection& section, RegionContext* region) {
    switch (c->kind()) {
    case ReportComponent::Kind::Label: {
        auto* t = static_cast<ReportLabel*>(c);
        return printText(*t, t->text(), x, y, w);
    }
    case ReportComponent::Kind::DBText: {
        auto* t = static_cast<ReportDBText*>(c);
        // Without its own pipeline, the text reads the section's pipeline; with neither, it prints
        // the null text.
        ReportPipeline* p = t->pipeline() ? t->pipeline() : section.pipeline();
        const QVariant value = p ? p->fieldValue(t->fieldName()) : QVariant();
        QString text = value.isNull() || !value.isValid()
                           ? t->nullText()
                           : ReportDBText::valueText(value, t->displayFormat());
        // When the text equals the last one this component printed, an empty text is drawn, which
        // still takes the design height.
        if (t->suppressRepeatedValues()) {
            auto it = m_lastText.find(t);
            if (it != m_lastText.end() && *it == text)
                text.clear();
            else
                m_lastText.insert(t, text);
        }
        return printText(*t, text, x, y, w, ReportDrawItem::Pending::None, isFigure(value));
    }
    case ReportComponent::Kind::Calc: {
        auto* t = static_cast<ReportCalc*>(c);
        // Calc values are always fitted to their box.
        return printText(*t, DisplayFormat::formatFloat(t->displayFormat(), t->value()), x, y, w,
                         ReportDrawItem::Pending::None, true);
    }
    case ReportComponent::Kind::SystemVariable: {
        auto* t = static_cast<ReportSystemVariable*>(c);
        const QString fmt = t->displayFormat();
        switch (t->variable()) {
        case ReportSystemVariable::Variable::PrintDateTime:
            return printText(*t,
                             fmt.isEmpty()
                                 ? FormatSettings::formatDateTime(m_printDateTime)
                                 : FormatSettings::formatDateTimePattern(fmt, m_printDateTime),
                             x, y, w);
        case ReportSystemVariable::Variable::PrintDate:
            return printText(
                *t,
                FormatSettings::formatDateTimePattern(
                    fmt.isEmpty() ? FormatSettings::shortDateFormat() : fmt, m_printDateTime),
                x, y, w);
        case ReportSystemVariable::Variable::PrintTime:
            return printText(*t,
                             FormatSettings::formatDateTimePattern(
                                 fmt.isEmpty() ? QStringLiteral("hh:nn:ss") : fmt, m_printDateTime),
                             x, y, w);
        default:
            // The remaining variables print a template that waits for the page number.
            return printText(*t, t->pageTemplate(), x, y, w, ReportDrawItem::Pending::PageNumber);
        }
    }
    case ReportComponent::Kind::Image: {
        auto* img = static_cast<ReportImage*>(c);
        if (!img->picture().isNull()) {
            const QImage& pic = img->picture();
            QRectF box(x, y, img->width(), img->height());
            QRectF target = box;
            if (!img->stretch() || img->maintainAspectRatio()) {
                // A picture without a resolution is given 3780 dots per metre. Size in mm is
                // pixels·1000/dpm, so 378 pixels become 100 mm.
                const double dpmX = pic.dotsPerMeterX() > 0 ? pic.dotsPerMeterX() : 3780;
                const double dpmY = pic.dotsPerMeterY() > 0 ? pic.dotsPerMeterY() : 3780;
                QSizeF size(pic.width() * 1000.0 / dpmX, pic.height() * 1000.0 / dpmY);
                if (img->stretch())
                    size.scale(box.size(), Qt::KeepAspectRatio);
                target = QRectF(box.topLeft(), size);
                if (img->center())
                    target.moveCenter(box.center());
            }
            ReportDrawItem item;
            item.kind = ReportDrawItem::Kind::Image;
            item.rect = target;
            item.image = m_doc->addImage(pic);
            w.items.push_back(std::move(item));
        }
        // The component's design height is returned whether or not a picture was drawn.
        return c->height();
    }
    case ReportComponent::Kind::Line: {
        auto* l = static_cast<ReportLine*>(c);
        ReportDrawItem item;
        item.kind = ReportDrawItem::Kind::Line;
        item.color = rgbOf(l->color());
        item.penPoints = static_cast<float>(l->weight());
        if (l->orientation() == ReportLine::Orientation::Horizontal)
            item.rect = QRectF(QPointF(x, y), QPointF(x + l->width(), y));
        else
            item.rect = QRectF(QPointF(x, y), QPointF(x, y + l->height()));
        w.items.push_back(std::move(item));
        return c->height();
    }
    case ReportComponent::Kind::Shape: {
        auto* s = static_cast<ReportShape*>(c);
        ReportDrawItem item;
        item.kind = ReportDrawItem::Kind::Rect;
        item.rect = QRectF(x, y, s->width(), s->height());
        item.fill = rgbOf(s->fillColor());
        item.color = rgbOf(s->penColor());
        item.penPoints = static_cast<float>(s->penWeight());
        w.items.push_back(std::move(item));
        return c->height();
    }
    case ReportComponent::Kind::CheckBox: {
        auto* b = static_cast<ReportCheckBox*>(c);
        // The box is square, using the smaller side, or 3 mm when that side is not positive.
        double side = std::min(b->width(), b->height());
        if (side <= 0)
            side = 3.0;
        ReportDrawItem item;
        item.kind = ReportDrawItem::Kind::CheckBox;
        item.rect = QRectF(x, y, side, side);
        item.checked = b->isChecked();
        w.items.push_back(std::move(item));
        return c->height();
    }
    case ReportComponent::Kind::Region:
        return printRegion(static_cast<ReportRegion*>(c), x, y, w, section, region);
    case ReportComponent::Kind::SubReport:
        return printSubReport(static_cast<ReportSubReport*>(c), x, y, w, region);
    }
    return c->height();
}

double ReportGenerator::printText(const ReportText& t, const QString& text, double x, double y,
                                  Writer& w, ReportDrawItem::Pending pending, bool fitToBox) {
    // An empty text draws nothing but still takes its design height.
    if (text.isEmpty())
        return t.height();
    const int font = fontIndex(t);
    const qint32 figure = t.figure().isEmpty() ? -1 : m_doc->figureIndex(t.figure());
    const quint16 align = static_cast<quint16>(t.alignment() & Qt::AlignHorizontal_Mask);
    if (t.wordWrap()) {
        const QStringList lines = ReportTextMetrics::wrap(t.font(), text, t.width());
        const double lh = ReportTextMetrics::lineHeightMm(t.font());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Blank lines draw nothing but keep their space, because each line is placed at its
            // own index times the line height.
            if (lines.at(i).isEmpty())
                continue;
            ReportDrawItem item;
            item.font = font;
            item.alignment = align;
            item.color = t.color().rgba();
            item.rect = QRectF(x, y + static_cast<double>(i) * lh, t.width(), lh);
            item.text = lines.at(i);
            item.figure = figure;
            w.items.push_back(std::move(item));
        }
        return std::max(t.height(), static_cast<double>(lines.size()) * lh);
    }
    double left = x;
    double width = t.width();
    // The box shrinks to the text width and moves according to alignment. With a 40 mm box, 10 mm
    // of text and right alignment, the left edge becomes x + 30. Pending texts keep their box,
    // since their final text is not known yet.
    if (t.autoSize() && pending == ReportDrawItem::Pending::None) {
        const double tw = ReportTextMetrics::widthMm(t.font(), text);
        if (align & Qt::AlignRight)
            left = x + width - tw;
        else if (align & Qt::AlignHCenter)
            left = x + (width - tw) / 2;
        width = tw;
    }
    ReportDrawItem item;
    item.font = font;
    item.alignment = align;
    item.color = t.color().rgba();
    item.rect = QRectF(left, y, width, t.height());
    item.text = text;
    item.pending = pending;
    item.figure = figure;
    // An auto-sized box already fits its text, so shrinking only applies to fixed boxes.
    if ((fitToBox || t.shrinkToFit()) && !t.autoSize() &&
        pending == ReportDrawItem::Pending::None) {
        const std::optional<ReportFontStyle> smaller = fittingFont(t.font(), text, width);
        if (smaller) {
            item.font = m_doc->fontIndex(*smaller);
            // Texts are drawn from their box's top: lowered by the difference
            // of ascents, the smaller figure keeps its neighbours' baseline.
            item.rect.translate(0, ReportTextMetrics::ascentMm(t.font()) -
                                       ReportTextMetrics::ascentMm(*smaller));
        }
    }
    w.items.push_back(std::move(item));
    return t.height();
}

double ReportGenerator::printRegion(ReportRegion* r, double x, double y, Writer& w,
                                    ReportSection& section, RegionContext* region) {
    // A keep only applies to a flowing region outside header and footer rendering. Content above
    // the region is closed first, so it stays outside the keep.
    const bool keep = r->keepTogether() && r->flows() && !m_collect;
    if (keep) {
        closeSegment(w, y);
        beginKeep();
    }
    // Records where the region starts and which item is its first, so a sub-report inside it can
    // repeat the content above it on continued pages.
    RegionContext own{y, w.items.size()};
    RegionContext* context = r->reprintOnOverflow() ? &own : region;
    const double h = layout(*r, r->height(), r->canGrow(), x, y, w, section, context);
    if (keep) {
        closeSegment(w, y + h);
        endKeep();
    }
    return h;
}

double ReportGenerator::printSubReport(ReportSubReport* sub, double x, double y, Writer& w,
                                       RegionContext* region) {
    bool reprint = false;
    if (region && !m_collect) {
        // The region's content above the sub-report, repeated on continued pages.
        ReportPaginator::Chunk fixed;
        // The fixed chunk is shifted so that the region's top is at its zero.
        fixed.height = std::max(0.0, y - region->top);
        for (size_t i = region->firstItem; i < w.items.size(); ++i) {
            ReportDrawItem item = w.items[i];
            item.rect.translate(0, -region->top);
            fixed.items.push_back(std::move(item));
        }
        // The fixed content itself goes out before the reprint is in force,
        // so a page break that moves the whole region does not print it twice.
        closeSegment(w, y);
        pushReprint([fixed] { return ReportPaginator::Chunks{fixed}; });
        reprint = true;
    }
    closeSegment(w, y);
    // The closed segment emptied w.items, so item indexes start again from zero.
    if (region)
        region->firstItem = 0;
    const double before = m_emitted;
    try {
        runSection(sub->section(), x);
    } catch (...) {
        if (reprint)
            popReprint();
        throw;
    }
    // The sub-report's height is what it emitted, including chunks that spilled across pages.
    const double h = m_emitted - before;
    if (reprint)
        popReprint();
    // The next segment starts below the sub-report, so the content after it is measured from
    // there.
    w.segmentStart = y + h;
    return h;
}

void ReportGenerator::closeSegment(Writer& w, double y) {
    ReportPaginator::Chunk chunk;
    // Items are moved to coordinates relative to the segment's start. A segment with no height and
    // no items is dropped.
    chunk.height = std::max(0.0, y - w.segmentStart);
    for (ReportDrawItem& item : w.items)
        item.rect.translate(0, -w.segmentStart);
    chunk.items = std::move(w.items);
    w.items.clear();
    w.segmentStart = y;
    if (chunk.height > 0 || !chunk.items.empty())
        emitChunk(std::move(chunk));
}

void ReportGenerator::emitChunk(ReportPaginator::Chunk&& chunk) {
    // Counted before the chunk is routed, so measured heights include collected chunks too.
    m_emitted += chunk.height;
    if (m_collect)
        m_collect->push_back(std::move(chunk));
    else
        m_pager->place(std::move(chunk));
}

int ReportGenerator::fontIndex(const ReportText& t) {
    const ReportFontStyle& f = t.font();
    // The cache is keyed by component address. The stored hash and an equality check against the
    // document font catch a style changed since the last print, which then gets a fresh lookup.
    const int hash = static_cast<int>(qHash(f.family) ^ qHash(f.pointSize) ^ (f.bold ? 1 : 0) ^
                                      (f.italic ? 2 : 0) ^ (f.underline ? 4 : 0));
    auto it = m_fonts.find(&t);
    if (it != m_fonts.end() && it->first == hash && m_doc->font(it->second) == f)
        return it->second;
    const int index = m_doc->fontIndex(f);
    m_fonts.insert(&t, qMakePair(hash, index));
    return index;
}

void ReportGenerator::pushReprint(ReportPaginator::Reprint reprint) {
    // Reprint, keep and page-break state belongs to the body flow, so header and footer rendering
    // leaves it untouched.
    if (!m_collect)
        m_pager->pushReprint(std::move(reprint));
}

void ReportGenerator::popReprint() {
    if (!m_collect)
        m_pager->popReprint();
}

void ReportGenerator::beginKeep() {
    if (!m_collect)
        m_pager->beginKeep();
}

void ReportGenerator::endKeep() {
    if (!m_collect)
        m_pager->endKeep();
}

} // namespace karve

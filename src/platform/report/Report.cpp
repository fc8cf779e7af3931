/*
 * Holds the report's name lookups and its entry point into generation. Group lookup searches the
 * body first, then the page header and footer, going down through regions and into sub-report
 * sections, and returns the first match. Component and band lookups ask the header, the footer and
 * then the body. generate fires beforePrint, fixes the print time once, and hands the work to a
 * ReportGenerator.
 */
#include "Report.h"

#include "DateTimeValue.h"
#include "ReportDocument.h"
#include "ReportGenerator.h"
#include "ReportRegion.h"
#include "ReportSubReport.h"

namespace karve {

namespace {

// Declared ahead because the container search and the section search call each other.
ReportGroup* findGroupIn(ReportSection& section, const QString& name);

ReportGroup* findGroupInContainer(const ReportContainer& container, const QString& name) {
    for (const auto& c : container.components()) {
        ReportGroup* g = nullptr;
        // Only regions and sub-reports can hold groups below a band; other components are skipped.
        if (c->kind() == ReportComponent::Kind::Region)
            g = findGroupInContainer(*static_cast<ReportRegion*>(c.get()), name);
        else if (c->kind() == ReportComponent::Kind::SubReport)
            g = findGroupIn(static_cast<ReportSubReport*>(c.get())->section(), name);
        if (g)
            return g;
    }
    return nullptr;
}

ReportGroup* findGroupIn(ReportSection& section, const QString& name) {
    // A section's own groups are found before those nested inside its bands.
    if (ReportGroup* g = section.findGroup(name))
        return g;
    for (ReportBand* b : section.bands()) {
        if (ReportGroup* g = findGroupInContainer(*b, name))
            return g;
    }
    return nullptr;
}

} // namespace

Report::Report()
    : m_pageHeader(ReportBand::Kind::PageHeader, QStringLiteral("PageHeader")),
      m_pageFooter(ReportBand::Kind::PageFooter, QStringLiteral("PageFooter")) {}

Report::~Report() = default;

ReportComponent* Report::findComponent(const QString& name) {
    if (ReportComponent* c = m_pageHeader.findComponent(name))
        return c;
    if (ReportComponent* c = m_pageFooter.findComponent(name))
        return c;
    return m_body.findComponent(name);
}

ReportBand* Report::findBand(const QString& name) {
    // The header and footer bands match on their own names before any bands nested in them.
    if (m_pageHeader.name() == name)
        return &m_pageHeader;
    if (m_pageFooter.name() == name)
        return &m_pageFooter;
    if (ReportBand* b = m_pageHeader.findBand(name))
        return b;
    if (ReportBand* b = m_pageFooter.findBand(name))
        return b;
    return m_body.findBand(name);
}

ReportGroup* Report::findGroup(const QString& name) {
    if (ReportGroup* g = findGroupIn(m_body, name))
        return g;
    if (ReportGroup* g = findGroupInContainer(m_pageHeader, name))
        return g;
    return findGroupInContainer(m_pageFooter, name);
}

std::shared_ptr<ReportDocument> Report::generate() {
    return generate(GenerateOptions());
}

std::shared_ptr<ReportDocument> Report::generate(const GenerateOptions& options) {
    if (beforePrint)
        beforePrint();
    // The time is taken once, so every page of the run prints the same moment.
    const double printTime = m_printDateTime ? *m_printDateTime : DateTimeValue::now();
    ReportGenerator generator(*this, printTime, options.pageReady);
    generator.setResidentPages(options.residentPages);
    return generator.run();
}

} // namespace karve

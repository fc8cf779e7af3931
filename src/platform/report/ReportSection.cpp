/*
 * Owns a section's fixed title, detail and summary bands and its groups. It lists the bands in
 * printing order, and the lookups search them in that order.
 */
#include "ReportSection.h"

namespace karve {

ReportSection::ReportSection()
    : m_title(ReportBand::Kind::Title, QStringLiteral("Title")),
      m_detail(ReportBand::Kind::Detail, QStringLiteral("Detail")),
      m_summary(ReportBand::Kind::Summary, QStringLiteral("Summary")) {}

ReportSection::~ReportSection() = default;

ReportGroup* ReportSection::addGroup(const QString& name, const QString& breakField) {
    // Groups keep the order they are added in, outermost first. The returned pointer stays valid
    // while the section holds the group.
    m_groups.push_back(std::make_unique<ReportGroup>(name, breakField));
    return m_groups.back().get();
}

ReportGroup* ReportSection::findGroup(const QString& name) const {
    // The first group with the name wins; a later duplicate is never found.
    for (const auto& g : m_groups) {
        if (g->name() == name)
            return g.get();
    }
    return nullptr;
}

std::vector<ReportBand*> ReportSection::bands() {
    std::vector<ReportBand*> out{&m_title};
    for (auto& g : m_groups)
        out.push_back(g->header());
    out.push_back(&m_detail);
    // Footers run innermost first. With groups A then B, the order is title, A header, B header,
    // detail, B footer, A footer, summary.
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
        out.push_back((*it)->footer());
    out.push_back(&m_summary);
    return out;
}

ReportComponent* ReportSection::findComponent(const QString& name) {
    for (ReportBand* b : bands()) {
        if (ReportComponent* c = b->findComponent(name))
            return c;
    }
    return nullptr;
}

ReportBand* ReportSection::findBand(const QString& name) {
    for (ReportBand* b : bands()) {
        if (b->name() == name)
            return b;
        // A band's own name is checked before the bands nested inside it.
        if (ReportBand* inner = b->findBand(name))
            return inner;
    }
    return nullptr;
}

} // namespace karve

/*
 * Keeps a container's owned components in the order they were added. Adoption points each
 * component back at its container. Name searches go depth-first and descend into regions and into
 * the sections of sub-reports.
 */
#include "ReportContainer.h"

#include "ReportRegion.h"
#include "ReportSubReport.h"

namespace karve {

ReportContainer::~ReportContainer() = default;

ReportComponent* ReportContainer::adopt(std::unique_ptr<ReportComponent> component) {
    // The back-pointer is set before ownership moves into the vector. The returned pointer stays
    // valid after later adds, because the vector owns the object rather than storing it inline.
    component->m_container = this;
    m_components.push_back(std::move(component));
    return m_components.back().get();
}

// A component's own name is checked before its contents, and its contents before its later
// siblings. So the first match in design order wins, later duplicates are never returned, and
// nullptr means no match anywhere.
ReportComponent* ReportContainer::findComponent(const QString& name) const {
    for (const auto& c : m_components) {
        if (c->name() == name)
            return c.get();
        if (c->kind() == ReportComponent::Kind::Region) {
            if (ReportComponent* inner = static_cast<ReportRegion*>(c.get())->findComponent(name))
                return inner;
        } else if (c->kind() == ReportComponent::Kind::SubReport) {
            if (ReportComponent* inner =
                    static_cast<ReportSubReport*>(c.get())->section().findComponent(name))
                return inner;
        }
    }
    return nullptr;
}

// Components at this level are never matched themselves. Only regions and sub-report sections are
// searched, and the first band they report is returned.
ReportBand* ReportContainer::findBand(const QString& name) const {
    for (const auto& c : m_components) {
        if (c->kind() == ReportComponent::Kind::Region) {
            if (ReportBand* inner = static_cast<ReportRegion*>(c.get())->findBand(name))
                return inner;
        } else if (c->kind() == ReportComponent::Kind::SubReport) {
            if (ReportBand* inner =
                    static_cast<ReportSubReport*>(c.get())->section().findBand(name))
                return inner;
        }
    }
    return nullptr;
}

} // namespace karve

/*
 * A region flows when any of its direct components flows; a region with no components does not.
 */
#include "ReportRegion.h"

namespace karve {

ReportRegion::ReportRegion(const QString& name) : ReportComponent(Kind::Region, name) {}

bool ReportRegion::flows() const {
    for (const auto& c : components()) {
        if (c->flows())
            return true;
    }
    return false;
}

} // namespace karve

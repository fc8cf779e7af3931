#pragma once

#include "ReportComponent.h"
#include "ReportContainer.h"

#include <functional>

namespace karve {

// A container of components, positioned relative to the region's top left.
// Hidden, it prints nothing and the components below it move up.
class ReportRegion : public ReportComponent, public ReportContainer {
public:
    explicit ReportRegion(const QString& name);

    // Grows (and shrinks) with its content instead of keeping its height.
    bool canGrow() const { return m_canGrow; }
    void setCanGrow(bool canGrow) { m_canGrow = canGrow; }
    // Starts on a new page when it does not fit in what is left of the page
    // but would fit on a page of its own.
    bool keepTogether() const { return m_keepTogether; }
    void setKeepTogether(bool keep) { m_keepTogether = keep; }
    // When a sub-report in it runs over a page, the region's content above the
    // sub-report is printed again at the top of the new page.
    bool reprintOnOverflow() const { return m_reprintOnOverflow; }
    void setReprintOnOverflow(bool reprint) { m_reprintOnOverflow = reprint; }

    // Fired as the region is about to print; may change anything not yet printed.
    std::function<void()> onPrint;

    bool stretches() const override { return m_canGrow || flows(); }
    bool flows() const override;

private:
    bool m_canGrow = false;
    bool m_keepTogether = false;
    bool m_reprintOnOverflow = false;
};

} // namespace karve

#pragma once

#include "ReportComponent.h"
#include "ReportSection.h"

namespace karve {

// A report within a band or region, over a pipeline of its own, printed in
// full each time its band prints. Its bands' components are positioned
// relative to the sub-report's left edge; its output may run over pages.
class ReportSubReport : public ReportComponent {
public:
    explicit ReportSubReport(const QString& name);

    ReportSection& section() { return m_section; }
    const ReportSection& section() const { return m_section; }

    bool stretches() const override { return true; }
    bool flows() const override { return true; }

private:
    ReportSection m_section;
};

} // namespace karve

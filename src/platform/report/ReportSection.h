#pragma once

#include "ReportBand.h"
#include "ReportGroup.h"

#include <memory>
#include <vector>

namespace karve {

class ReportPipeline;

// The data-driven part of a report or sub-report: its pipeline, title,
// groups (outermost first), detail and summary.
class ReportSection {
public:
    ReportSection();
    ~ReportSection();
    ReportSection(const ReportSection&) = delete;
    ReportSection& operator=(const ReportSection&) = delete;

    ReportPipeline* pipeline() const { return m_pipeline; }
    void setPipeline(ReportPipeline* pipeline) { m_pipeline = pipeline; }

    ReportBand* title() { return &m_title; }
    ReportBand* detail() { return &m_detail; }
    ReportBand* summary() { return &m_summary; }

    ReportGroup* addGroup(const QString& name, const QString& breakField = {});
    const std::vector<std::unique_ptr<ReportGroup>>& groups() const { return m_groups; }
    ReportGroup* findGroup(const QString& name) const;

    // Every band of the section in printing order (title, headers, detail, footers, summary).
    std::vector<ReportBand*> bands();

    ReportComponent* findComponent(const QString& name);
    ReportBand* findBand(const QString& name);

private:
    ReportPipeline* m_pipeline = nullptr;
    ReportBand m_title;
    ReportBand m_detail;
    ReportBand m_summary;
    std::vector<std::unique_ptr<ReportGroup>> m_groups;
};

} // namespace karve

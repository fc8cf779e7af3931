/*
 * Constructs a sub-report component of kind SubReport, with its own section of bands.
 */
#include "ReportSubReport.h"

namespace karve {

ReportSubReport::ReportSubReport(const QString& name) : ReportComponent(Kind::SubReport, name) {}

} // namespace karve

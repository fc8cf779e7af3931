/*
 * Constructs a line component of the Line kind under the given name.
 */
#include "ReportLine.h"

namespace karve {

ReportLine::ReportLine(const QString& name) : ReportComponent(Kind::Line, name) {}

} // namespace karve

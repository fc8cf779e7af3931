/*
 * Defines the out-of-line virtual destructor of the abstract row source.
 */
#include "ReportPipeline.h"

namespace karve {

ReportPipeline::~ReportPipeline() = default;

} // namespace karve

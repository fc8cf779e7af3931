/*
 * Constructs a shape component of kind Shape; its fill and outline defaults are set by its
 * members.
 */
#include "ReportShape.h"

namespace karve {

ReportShape::ReportShape(const QString& name) : ReportComponent(Kind::Shape, name) {}

} // namespace karve

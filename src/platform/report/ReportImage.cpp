/*
 * Constructs an image component of the Image kind under the given name.
 */
#include "ReportImage.h"

namespace karve {

ReportImage::ReportImage(const QString& name) : ReportComponent(Kind::Image, name) {}

} // namespace karve

/*
 * Constructs a label as a text component of the Label kind.
 */
#include "ReportLabel.h"

namespace karve {

ReportLabel::ReportLabel(const QString& name) : ReportText(Kind::Label, name) {}

} // namespace karve

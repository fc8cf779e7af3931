/*
 * Creates a check-box component that stays unchecked until setChecked is called.
 */
#include "ReportCheckBox.h"

namespace karve {

ReportCheckBox::ReportCheckBox(const QString& name) : ReportComponent(Kind::CheckBox, name) {}

} // namespace karve

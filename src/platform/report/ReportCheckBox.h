#pragma once

#include "ReportComponent.h"

namespace karve {

// A printed check box, square, at the top left of its box.
class ReportCheckBox : public ReportComponent {
public:
    explicit ReportCheckBox(const QString& name);

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }

private:
    bool m_checked = false;
};

} // namespace karve

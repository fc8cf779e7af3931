#pragma once

#include "ReportText.h"

namespace karve {

// Fixed text, which print-time events may change.
class ReportLabel : public ReportText {
public:
    explicit ReportLabel(const QString& name);

    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

private:
    QString m_text;
};

} // namespace karve

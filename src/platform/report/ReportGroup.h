#pragma once

#include "ReportBand.h"

#include <memory>

namespace karve {

// Rows that share the value of a field (or all rows, without a field), with a
// header before the first and a footer after the last. A pipeline without
// rows prints no group bands (title, summary and page bands still print).
class ReportGroup {
public:
    ReportGroup(const QString& name, const QString& breakField);

    const QString& name() const { return m_name; }
    // Empty: one group over the whole (sub-)report.
    const QString& breakField() const { return m_breakField; }
    void setBreakField(const QString& field) { m_breakField = field; }

    // The header never ends a page alone: it moves on with the first line.
    bool keepTogether() const { return m_keepTogether; }
    void setKeepTogether(bool keep) { m_keepTogether = keep; }
    // The header prints again at the top of each further page the group covers
    // (if it is visible at that moment).
    bool reprintHeaderOnNewPage() const { return m_reprintHeader; }
    void setReprintHeaderOnNewPage(bool reprint) { m_reprintHeader = reprint; }

    // Each group after the first starts on a new page.
    bool newPage() const { return m_newPage; }
    void setNewPage(bool newPage) { m_newPage = newPage; }

    ReportBand* header() { return &m_header; }
    ReportBand* footer() { return &m_footer; }
    const ReportBand* header() const { return &m_header; }
    const ReportBand* footer() const { return &m_footer; }

private:
    QString m_name;
    QString m_breakField;
    bool m_keepTogether = false;
    bool m_reprintHeader = true;
    bool m_newPage = false;
    ReportBand m_header;
    ReportBand m_footer;
};

} // namespace karve

/*
 * Constructs a group, naming its header and footer bands by appending Header and Footer to the
 * group's name.
 */
#include "ReportGroup.h"

namespace karve {

ReportGroup::ReportGroup(const QString& name, const QString& breakField)
    : m_name(name), m_breakField(breakField),
      m_header(ReportBand::Kind::GroupHeader, name + QStringLiteral("Header")),
      m_footer(ReportBand::Kind::GroupFooter, name + QStringLiteral("Footer")) {}

} // namespace karve

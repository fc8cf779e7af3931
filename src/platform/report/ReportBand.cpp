/*
 * Stores the band's kind and name; other settings keep their defaults.
 */
#include "ReportBand.h"

namespace karve {

ReportBand::ReportBand(Kind kind, const QString& name) : m_kind(kind), m_name(name) {}

} // namespace karve

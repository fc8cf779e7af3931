/*
 * Creates a visible, untagged component with zero geometry and no container; setGeometry sets its
 * whole millimetre box at once.
 */
#include "ReportComponent.h"

namespace karve {

ReportComponent::ReportComponent(Kind kind, const QString& name) : m_kind(kind), m_name(name) {}

ReportComponent::~ReportComponent() = default;

void ReportComponent::setGeometry(double left, double top, double width, double height) {
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

} // namespace karve

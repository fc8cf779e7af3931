/*
 * Constructs system-variable text components and picks the template a page variable prints
 * through.
 */
#include "ReportSystemVariable.h"

namespace karve {

ReportSystemVariable::ReportSystemVariable(const QString& name)
    : ReportText(Kind::SystemVariable, name) {}

QString ReportSystemVariable::pageTemplate() const {
    // A format is used only when it holds a '%'. A date pattern falls back to the default, for
    // example "%1 de %2" for PageNumberOfCount.
    if (!m_displayFormat.isEmpty() && m_displayFormat.contains(QLatin1Char('%')))
        return m_displayFormat;
    switch (m_variable) {
    case Variable::PageCount:
        return QStringLiteral("%2");
    case Variable::PageNumberOfCount:
        return QStringLiteral("%1 de %2");
    default:
        return QStringLiteral("%1");
    }
}

} // namespace karve

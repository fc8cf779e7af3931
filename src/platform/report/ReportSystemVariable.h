#pragma once

#include "ReportText.h"

namespace karve {

// Page number, page count or the date and time the report was generated.
class ReportSystemVariable : public ReportText {
public:
    enum class Variable {
        PageNumber,
        PageCount,
        PageNumberOfCount,
        PrintDateTime,
        PrintDate,
        PrintTime
    };

    explicit ReportSystemVariable(const QString& name);

    Variable variable() const { return m_variable; }
    void setVariable(Variable variable) { m_variable = variable; }
    // Date variables: a date pattern ("dd/mm/yyyy hh:nn"). Page variables: a
    // template where %1 is the page number and %2 the page count ("%1 de %2").
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }

    // The template a page variable prints through.
    QString pageTemplate() const;

private:
    Variable m_variable = Variable::PageNumber;
    QString m_displayFormat;
};

} // namespace karve

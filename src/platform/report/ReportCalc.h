#pragma once

#include "ReportText.h"

#include <QVariant>

namespace karve {

class ReportGroup;
class ReportPipeline;

// A sum or a count of a field over the rows of a group or of the whole
// (sub-)report that holds it; it starts again at every break of its group.
class ReportCalc : public ReportText {
public:
    enum class Function { Sum, Count };

    explicit ReportCalc(const QString& name);

    Function function() const { return m_function; }
    void setFunction(Function function) { m_function = function; }
    // Without a pipeline the (sub-)report's own pipeline is used.
    ReportPipeline* pipeline() const { return m_pipeline; }
    void setPipeline(ReportPipeline* pipeline) { m_pipeline = pipeline; }
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& fieldName) { m_fieldName = fieldName; }
    // The group at whose start the value goes back to zero; none = once per run.
    ReportGroup* resetGroup() const { return m_resetGroup; }
    void setResetGroup(ReportGroup* group) { m_resetGroup = group; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }

    // The running value, readable from print-time events.
    double value() const { return m_value; }
    void reset() { m_value = 0; }
    // Counts every row (Count without a field) or every non-null value.
    void accumulate(const QVariant& value);

private:
    Function m_function = Function::Sum;
    ReportPipeline* m_pipeline = nullptr;
    QString m_fieldName;
    ReportGroup* m_resetGroup = nullptr;
    QString m_displayFormat;
    double m_value = 0;
};

} // namespace karve

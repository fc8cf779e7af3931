#pragma once

#include "ReportText.h"

#include <QVariant>

namespace karve {

class ReportPipeline;

// A field of the current row of a pipeline.
class ReportDBText : public ReportText {
public:
    explicit ReportDBText(const QString& name);

    // Without a pipeline the pipeline of the (sub-)report that prints the band is used.
    ReportPipeline* pipeline() const { return m_pipeline; }
    void setPipeline(ReportPipeline* pipeline) { m_pipeline = pipeline; }
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& fieldName) { m_fieldName = fieldName; }
    void setField(ReportPipeline* pipeline, const QString& fieldName);

    // Numeric format for DisplayFormat, or a date pattern for date values.
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }

    // Printed in place of a null field.
    QString nullText() const { return m_nullText; }
    void setNullText(const QString& text) { m_nullText = text; }

    // Prints nothing when the text equals the one printed on the line before.
    bool suppressRepeatedValues() const { return m_suppressRepeated; }
    void setSuppressRepeatedValues(bool suppress) { m_suppressRepeated = suppress; }

    // The text a value prints as with a display format.
    static QString valueText(const QVariant& value, const QString& displayFormat);

private:
    ReportPipeline* m_pipeline = nullptr;
    QString m_fieldName;
    QString m_displayFormat;
    QString m_nullText;
    bool m_suppressRepeated = false;
};

} // namespace karve

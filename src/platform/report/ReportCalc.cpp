/*
 * Adds one row's value into a running total. Count counts every row when it has no field, or else
 * non-null values. Sum adds non-null numbers, converting Currency to a double.
 */
#include "ReportCalc.h"

#include "Currency.h"

namespace karve {

ReportCalc::ReportCalc(const QString& name) : ReportText(Kind::Calc, name) {
    // Figures print right-aligned unless this is changed later.
    setAlignment(Qt::AlignRight);
}

void ReportCalc::accumulate(const QVariant& value) {
    if (m_function == Function::Count) {
        if (m_fieldName.isEmpty() || !value.isNull())
            m_value += 1;
        return;
    }
    if (value.isNull())
        return;
    if (value.typeId() == qMetaTypeId<Currency>())
        m_value += value.value<Currency>().toDouble();
    else
        m_value += value.toDouble();
}

} // namespace karve

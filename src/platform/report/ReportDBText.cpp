/*
 * Holds a field text's binding (pipeline, field name, format, null text, repeat suppression) and
 * turns a field value into its printed text. Money, floating and integer values go through
 * DisplayFormat. Dates and date-times are converted to a DateTimeValue double and formatted by
 * FormatSettings. Booleans become fixed words, and any other type uses QVariant's own text.
 */
#include "ReportDBText.h"

#include "Currency.h"
#include "DateTimeValue.h"
#include "DisplayFormat.h"
#include "FormatSettings.h"

#include <QDate>
#include <QDateTime>

namespace karve {

ReportDBText::ReportDBText(const QString& name) : ReportText(Kind::DBText, name) {}

void ReportDBText::setField(ReportPipeline* pipeline, const QString& fieldName) {
    m_pipeline = pipeline;
    m_fieldName = fieldName;
}

// A null or invalid value gives an empty string; the generator prints the null text instead.
// Currency is tested before the switch because its type id is a registered user type, not a
// built-in case label.
QString ReportDBText::valueText(const QVariant& value, const QString& displayFormat) {
    if (value.isNull() || !value.isValid())
        return {};
    const int type = value.typeId();
    if (type == qMetaTypeId<Currency>())
        return DisplayFormat::formatFloat(displayFormat, value.value<Currency>().toDouble());
    switch (type) {
    case QMetaType::Double:
    case QMetaType::Float:
        return DisplayFormat::formatFloat(displayFormat, value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        // With no format, integers keep their exact text instead of going through a double, which
        // cannot hold every 64-bit value.
        if (displayFormat.isEmpty())
            return value.toString();
        return DisplayFormat::formatFloat(displayFormat, value.toDouble());
    case QMetaType::QDate: {
        const double v = DateTimeValue::fromDate(value.toDate());
        return displayFormat.isEmpty() ? FormatSettings::formatShortDate(v)
                                       : FormatSettings::formatDateTimePattern(displayFormat, v);
    }
    case QMetaType::QDateTime: {
        const double v = DateTimeValue::fromDateTime(value.toDateTime());
        return displayFormat.isEmpty() ? FormatSettings::formatDateTime(v)
                                       : FormatSettings::formatDateTimePattern(displayFormat, v);
    }
    case QMetaType::Bool:
        // Fixed English words, independent of the format settings.
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

} // namespace karve

#include "CsvCell.h"

#include <cmath>

namespace karve {

QString CsvCell::of(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // As the server prints a number: at most 15 significant digits, so
        // the last binary digits of a sum never show, and never "-0".
        return std::isfinite(d) ? QString::number(d + 0.0, 'g', 15) : QString();
    }
    // A whole number is a number too: "-3" must not read as a defused formula.
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
        v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong)
        return QString::number(v.toLongLong());
    QString text = v.toString();
    // A spreadsheet takes a cell starting with these as a formula.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.at(0)))
        text.prepend(QLatin1Char('\''));
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

} // namespace karve

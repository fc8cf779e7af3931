#include "StatementText.h"

#include "CsvCell.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace karve::reports {

namespace {

// The server has no negative zero; 15 significant digits are what it holds.
QString number(double d) {
    return CsvCell::number(d);
}

} // namespace

QString StatementText::jsonString(const QString& text) {
    // QJsonDocument escapes exactly as JSON wants; reuse it for one string.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString StatementText::jsonValue(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return QStringLiteral("null");
        return number(d);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    default:
        return jsonString(v.toString());
    }
}

double StatementText::serverValue(double value) {
    if (!std::isfinite(value))
        return value;
    return number(value).toDouble();
}

QString StatementText::csvCell(const QVariant& v) {
    return CsvCell::of(v);
}

} // namespace karve::reports

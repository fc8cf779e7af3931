/*
 * Writes a comparative statement as UTF-8 JSON or CSV text, assembled by hand with StatementText's
 * escaping and number helpers. The JSON gives each period's dates and raw query rows, then the
 * total column when there is one, then every line with its values and its vertical and horizontal
 * analysis; the CSV gives only the lines. Both read ComparativeStatement::columns() as the periods
 * in order, followed by the total as the last entry when hasTotal() is true.
 */
#include "ComparativeExport.h"

#include "ComparativeStatement.h"
#include "DateTimeValue.h"
#include "StatementText.h"

#include <QStringList>

namespace karve::reports {

namespace {

// DateTimeValue converts the numeric day, which is then printed day first, with a four-digit year.
QString dateText(double day) {
    return DateTimeValue::toDate(day).toString(QStringLiteral("dd/MM/yyyy"));
}

// An empty optional, an analysis with no value, becomes JSON null.
QString number(const std::optional<double>& v) {
    return v ? StatementText::jsonValue(*v) : QStringLiteral("null");
}

// Each query's rows become an array of objects keyed by the query's field names, in field order. A
// query with no rows prints as [] on the same line; any other closes its bracket on a new indented
// line. A row shorter than its field list gets a default QVariant from value() for the missing
// cells.
QString jsonPeriod(const IncomeStatementFigures& f, const QString& indent) {
    QString text = QStringLiteral("{\n") + indent + QStringLiteral("  \"from\": ") +
                   StatementText::jsonString(dateText(f.period.from)) + QStringLiteral(",\n") +
                   indent + QStringLiteral("  \"to\": ") +
                   StatementText::jsonString(dateText(f.period.to));
    for (int q = 0; q < IncomeStatementFigures::QueryCount; ++q) {
        const QueryRows& rows = f.queries[static_cast<size_t>(q)];
        text += QStringLiteral(",\n") + indent + QStringLiteral("  ") +
                StatementText::jsonString(IncomeStatementFigures::queryName(q)) +
                QStringLiteral(": [");
        bool firstRow = true;
        for (const QVariantList& row : rows.rows) {
            QStringList cells;
            for (int c = 0; c < rows.fields.size(); ++c)
                cells << StatementText::jsonString(rows.fields.at(c)) + QStringLiteral(": ") +
                             StatementText::jsonValue(row.value(c));
            text += (firstRow ? QStringLiteral("\n") : QStringLiteral(",\n")) + indent +
                    QStringLiteral("    {") + cells.join(QStringLiteral(", ")) + QLatin1Char('}');
            firstRow = false;
        }
        text +=
            firstRow ? QStringLiteral("]") : QStringLiteral("\n") + indent + QStringLiteral("  ]");
    }
    return text + QStringLiteral("\n") + indent + QLatin1Char('}');
}

// Joins the converted items with ", " inside brackets, so an empty list gives [].
template <typename T, typename F> QString jsonList(const QList<T>& values, F toText) {
    QStringList parts;
    for (const T& v : values)
        parts << toText(v);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

QByteArray ComparativeExport::json(const ComparativeStatement& s) {
    QString text = QStringLiteral("{\n  \"periods\": [");
    // Only the first periodCount() columns are written as periods; the total, if any, is written
    // separately below from columns().last().
    for (int c = 0; c < s.periodCount(); ++c)
        text += (c ? QStringLiteral(",\n    ") : QStringLiteral("\n    ")) +
                jsonPeriod(s.columns().at(c), QStringLiteral("    "));
    text += QStringLiteral("\n  ],\n");
    if (s.hasTotal())
        text += QStringLiteral("  \"total\": ") +
                jsonPeriod(s.columns().last(), QStringLiteral("  ")) + QStringLiteral(",\n");
    text += QStringLiteral("  \"lines\": [");
    bool first = true;
    for (const ComparativeLine& l : s.lines()) {
        text += (first ? QStringLiteral("\n    ") : QStringLiteral(",\n    ")) +
                QStringLiteral("{\"line\": ") + StatementText::jsonString(l.caption) +
                QStringLiteral(", \"values\": ") +
                jsonList(l.values, [](double v) { return StatementText::jsonValue(v); }) +
                QStringLiteral(", \"vertical\": ") + jsonList(l.vertical, number) +
                QStringLiteral(", \"horizontal\": ") + jsonList(l.horizontal, number) +
                QLatin1Char('}');
        first = false;
    }
    text += QStringLiteral("\n  ]\n}\n");
    return text.toUtf8();
}

QByteArray ComparativeExport::csv(const ComparativeStatement& s) {
    const int columns = static_cast<int>(s.columns().size());
    auto label = [&](int c) {
        return s.hasTotal() && c == columns - 1
                   ? QStringLiteral("Total")
                   : ComparativePeriods::text(s.columns().at(c).period);
    };
    // A column gets a horizontal analysis when some line can have one.
    auto compared = [&](int c) { return c > 0 && !(s.hasTotal() && c == columns - 1); };
    // The header order is the caption, a value per column, an AV for every column, then an AH only
    // for compared columns. With three periods and a total (four columns), AH appears for the
    // second and third periods only: the first has nothing to compare with, and the total is
    // excluded.
    QStringList header{QStringLiteral("Linha")};
    for (int c = 0; c < columns; ++c)
        header << label(c);
    for (int c = 0; c < columns; ++c)
        header << QStringLiteral("AV % ") + label(c);
    for (int c = 0; c < columns; ++c) {
        if (compared(c))
            header << QStringLiteral("AH % ") + label(c);
    }
    QString text = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    // An analysis with no value becomes an empty cell rather than 0.
    auto cell = [](const std::optional<double>& v) {
        return v ? StatementText::csvCell(*v) : QString();
    };
    for (const ComparativeLine& l : s.lines()) {
        // The cells follow the header's order exactly: caption, values, vertical analysis, then
        // horizontal analysis for compared columns only.
        QStringList cells{StatementText::csvCell(l.caption)};
        for (int c = 0; c < columns; ++c)
            cells << StatementText::csvCell(l.values.at(c));
        for (int c = 0; c < columns; ++c)
            cells << cell(l.vertical.at(c));
        for (int c = 0; c < columns; ++c) {
            if (compared(c))
                cells << cell(l.horizontal.at(c));
        }
        text += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

} // namespace karve::reports

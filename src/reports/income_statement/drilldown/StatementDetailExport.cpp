/*
 * Writes a DetailRowSource's rows to JSON, CSV or a spreadsheet without holding the whole detail:
 * each format pulls rows from the source 500 at a time inside a callback that the output writer
 * calls again until it returns false. The two text formats share writeText, which puts the head in
 * the first piece and the foot in the last. The workbook gets one row of cells per call. The
 * labels come from optionLines and periodText, the days from dayText, and the foot-line figures
 * from the source's totals or sum, which were read when the rows were opened.
 */
#include "StatementDetailExport.h"

#include "DetailRowSource.h"
#include "StatementText.h"

#include "DateTimeValue.h"
#include "OutputFile.h"
#include "XlsWorkbook.h"

#include <QDate>
#include <QStringList>
#include <functional>

namespace karve::reports {

namespace {

// Rows asked of the source at a time: enough to keep the engine busy, few
// enough that an export holds next to nothing.
constexpr int kChunk = 500;

// A stored day number as dd/MM/yyyy, used for the run's from, to and base dates.
QString dayText(double value) {
    return DateTimeValue::toDate(value).toString(QStringLiteral("dd/MM/yyyy"));
}

// One JSON object per row, keyed by the columns' lower-case names in column order; a cell missing
// from the row is passed on as an invalid QVariant.
QString rowObject(const DetailRowSource& source, const QVariantList& row) {
    QStringList cells;
    for (int c = 0; c < source.columns().size(); ++c)
        cells << StatementText::jsonString(source.columns().at(c).name) + QStringLiteral(": ") +
                     StatementText::jsonValue(row.value(c));
    return QLatin1Char('{') + cells.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace

// Fifteen pairs in a fixed order; the last two are Sim or Não from the parameters, and the rest
// are the header texts.
QList<std::pair<QString, QString>>
StatementDetailExport::optionLines(const DetailRowSource& source) {
    const IncomeStatementHeader& h = source.header();
    return {{QStringLiteral("Empresa"), h.empresa},
            {QStringLiteral("Empresa Local"), h.empresaLocal},
            {QStringLiteral("Período"), h.periodo},
            {QStringLiteral("Relativo a"), h.relativo},
            {QStringLiteral("Data Base"), h.dataBase},
            {QStringLiteral("Conta Contábil"), h.contaContabil},
            {QStringLiteral("Almoxarifado Estoque"), h.almoxarifado},
            {QStringLiteral("Categoria Compra"), h.categoriaCompra},
            {QStringLiteral("Listar Somente Grupos do Tipo"), h.tipoGrupo},
            {QStringLiteral("Família"), h.familia},
            {QStringLiteral("Grupo"), h.grupo},
            {QStringLiteral("Desconsiderar Contas"), h.desconsiderarContas},
            {QStringLiteral("Desconsiderar Grupos"), h.desconsiderarGrupos},
            {QStringLiteral("Imprime Movimentação Bancária"),
             source.parameters().bankMovements ? QStringLiteral("Sim") : QStringLiteral("Não")},
            {QStringLiteral("Quebrar por Objeto de Custo"),
             source.parameters().costObjects ? QStringLiteral("Sim") : QStringLiteral("Não")}};
}

namespace {

// Writes head, then the text of each row as the source gives them, then the
// foot (which may read the source's sums), piece by piece.
void writeText(DetailRowSource& source, const QString& path, const QString& head,
               const std::function<QString(const QVariantList&, bool first)>& rowText,
               const std::function<QString(bool anyRow)>& foot) {
    // This state lasts across callback calls: headDone keeps the head to the first piece, firstRow
    // tells rowText whether a separator is needed, and footDone makes the call after the foot
    // return false, which ends the file.
    bool headDone = false;
    bool footDone = false;
    bool firstRow = true;
    OutputFile::write(path, [&](QByteArray& piece) {
        if (footDone)
            return false;
        QString text = headDone ? QString() : head;
        headDone = true;
        // Each call reads at most kChunk rows. With 1200 rows, piece one is the head and 500 rows,
        // piece two is 500 rows, and piece three is the last 200 plus the foot.
        const QList<QVariantList> rows = source.fetch(kChunk);
        for (const QVariantList& row : rows) {
            text += rowText(row, firstRow);
            firstRow = false;
        }
        // An empty fetch also closes the output, so an empty detail gives the head and the foot in
        // one piece, with anyRow false; the atEnd test lets the foot join the last chunk of rows.
        if (rows.isEmpty() || source.atEnd()) {
            text += foot(!firstRow);
            footDone = true;
        }
        piece = text.toUtf8();
        return true;
    });
}

} // namespace

// Single gives an empty string, Total gives total, and Column gives its 1-based number, such as 2;
// the return after the switch covers a value outside the three kinds.
QString StatementDetailExport::periodText(const DetailRowSource& source) {
    const DetailPeriod& p = source.figure().period;
    switch (p.kind) {
    case DetailPeriod::Kind::Single:
        return QString();
    case DetailPeriod::Kind::Total:
        return QStringLiteral("total");
    case DetailPeriod::Kind::Column:
        return QString::number(p.column);
    }
    return QString();
}

// The head is built before any row is read; its value is figureValue when one is given, else the
// same sum the foot repeats.
void StatementDetailExport::json(DetailRowSource& source, const QString& path,
                                 std::optional<double> figureValue) {
    using T = StatementText;
    const DetailFigure& f = source.figure();
    const IncomeStatementParameters& p = source.parameters();
    const QString period = periodText(source);
    QStringList options;
    for (const auto& [label, value] : optionLines(source))
        options << T::jsonString(label) + QStringLiteral(": ") + T::jsonString(value);
    // A single run's period is written as null, not as an empty string.
    const QString head =
        QStringLiteral("{\n  \"figure\": {\"what\": %1, \"caption\": %2, \"period\": %3, "
                       "\"from\": %4, \"to\": %5, \"base_date\": %6, \"value\": %7},\n"
                       "  \"options\": {%8},\n  \"rows\": [")
            .arg(T::jsonString(f.text()), T::jsonString(f.caption(1)),
                 period.isEmpty() ? QStringLiteral("null") : T::jsonString(period),
                 T::jsonString(dayText(p.from)), T::jsonString(dayText(p.to)),
                 T::jsonString(dayText(p.baseDate)),
                 T::jsonValue(figureValue.value_or(source.sum())),
                 options.join(QStringLiteral(", ")));
    writeText(
        source, path, head,
        [&source](const QVariantList& row, bool first) {
            // The first row opens the array on a new line; each later row follows a comma.
            return (first ? QStringLiteral("\n    ") : QStringLiteral(",\n    ")) +
                   rowObject(source, row);
        },
        [&source](bool anyRow) {
            // With no rows the array closes right after its bracket, giving rows: [] followed by
            // the sum.
            return (anyRow ? QStringLiteral("\n  ],\n") : QStringLiteral("],\n")) +
                   QStringLiteral("  \"sum\": ") + StatementText::jsonValue(source.sum()) +
                   QStringLiteral("\n}\n");
        });
}

// The header line holds the lower-case column names.
void StatementDetailExport::csv(DetailRowSource& source, const QString& path) {
    QStringList names;
    for (const DetailColumn& c : source.columns())
        names << c.name;
    writeText(
        source, path, names.join(QLatin1Char(',')) + QLatin1Char('\n'),
        [](const QVariantList& row, bool) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << StatementText::csvCell(v);
            return cells.join(QLatin1Char(',')) + QLatin1Char('\n');
        },
        [&source](bool) {
            // The foot's first cell is Total in place of column 0's value; the other columns print
            // their sum, or nothing where the column is not summed.
            QStringList foot{QStringLiteral("Total")};
            for (int c = 1; c < source.columns().size(); ++c)
                // Sums with 15 significant digits, as the server prints them.
                foot << (source.totals().value(c).isNull()
                             ? QString()
                             : QString::number(source.totals().value(c).toDouble(), 'g', 15));
            return foot.join(QLatin1Char(',')) + QLatin1Char('\n');
        });
}

void StatementDetailExport::workbook(DetailRowSource& source, const QString& path, int language) {
    xlsx::XlsWorkbook book;
    xlsx::XlsSheet& sheet = book.sheet(0);
    sheet.setName(QStringLiteral("Detalhe"));
    const IncomeStatementParameters& p = source.parameters();
    // Layout: the figure's caption and text, a period row with the column number when the run is
    // comparative, one row per option, a blank row, then the column captions.
    int row = 0;
    sheet.setText(row, 0, source.figure().caption(language));
    sheet.setText(row++, 1, source.figure().text());
    sheet.setText(row, 0, QStringLiteral("Período"));
    sheet.setText(row, 1, dayText(p.from) + QStringLiteral(" a ") + dayText(p.to));
    if (!periodText(source).isEmpty())
        sheet.setText(row, 2, periodText(source));
    ++row;
    for (const auto& [label, value] : optionLines(source)) {
        sheet.setText(row, 0, label);
        sheet.setText(row++, 1, value);
    }
    ++row;
    const QList<DetailColumn>& columns = source.columns();
    for (int c = 0; c < columns.size(); ++c) {
        sheet.setText(row, c, columns.at(c).caption(language));
        // Numeric columns, codes included, get width 14; the others get 18.
        sheet.setColumnWidth(c, columns.at(c).numeric ? 14 : 18);
    }
    QList<QVariantList> pending;
    qsizetype next = 0;
    bool footDone = false;
    // An empty or null value leaves a default cell. Dates arrive from fetch as QDate and go back
    // to day numbers, numeric columns become numbers, and everything else becomes text.
    auto cellOf = [](const DetailColumn& column, const QVariant& v) {
        xlsx::XlsCell cell;
        if (!v.isValid() || v.isNull())
            return cell;
        if (column.date && v.typeId() == QMetaType::QDate) {
            cell.kind = xlsx::XlsCell::Kind::DateTime;
            cell.number = DateTimeValue::fromDate(v.toDate());
        } else if (column.numeric) {
            cell.kind = xlsx::XlsCell::Kind::Number;
            cell.number = v.toDouble();
        } else {
            cell.kind = xlsx::XlsCell::Kind::Text;
            cell.text = v.toString();
        }
        return cell;
    };
    // The writer asks for one row per call: pending holds the current chunk and next the position
    // in it, refilled only when the chunk is used up and the source has more.
    book.save(path, 0, [&](std::vector<xlsx::XlsCell>& cells) {
        if (footDone)
            return false;
        if (next >= pending.size() && !source.atEnd()) {
            pending = source.fetch(kChunk);
            next = 0;
        }
        // Each row starts as blank cells, so the columns the foot leaves unsummed stay empty.
        cells.assign(static_cast<size_t>(columns.size()), xlsx::XlsCell{});
        if (next < pending.size()) {
            const QVariantList& r = pending.at(next++);
            for (int c = 0; c < columns.size(); ++c)
                cells[static_cast<size_t>(c)] = cellOf(columns.at(c), r.value(c));
            return true;
        }
        // Once nothing is left, the foot row is written once and the next call returns false.
        cells[0] = xlsx::XlsCell{xlsx::XlsCell::Kind::Text, QStringLiteral("Total"), 0, 0};
        for (int c = 1; c < columns.size(); ++c)
            if (columns.at(c).summed)
                cells[static_cast<size_t>(c)] = cellOf(columns.at(c), source.totals().value(c));
        footDone = true;
        return true;
    });
}

} // namespace karve::reports

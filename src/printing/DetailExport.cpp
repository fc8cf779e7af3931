/*
 * Writes a DetailTableModel's rows, in the model's current order, to a workbook or a CSV file.
 * Both read the model by row index through value(), ask it for more rows in kExportBatch steps
 * when the index reaches rowCount(), and tick an optional Progress once per data row; a stop
 * request there aborts the export. The workbook pulls its rows through a feed callback while it
 * saves. The CSV is buffered into a temporary file and handed to OutputFile::write only once every
 * row is in.
 */
#include "DetailExport.h"

#include "CsvCell.h"
#include "DateTimeValue.h"
#include "DetailTableModel.h"
#include "Exception.h"
#include "MessageArgument.h"
#include "OutputFile.h"
#include "WorkbookFile.h"
#include "XlsWorkbook.h"

#include <QDate>
#include <QDir>
#include <QTemporaryFile>
#include <cmath>

namespace karve::printing {

namespace {

using Kind = DetailColumn::Kind;

// A null or invalid value gives the default cell. Otherwise the column's kind picks the cell kind,
// so a Date column is written as the host's date-time number, not as text.
xlsx::XlsCell cellOf(const QVariant& v, Kind kind) {
    xlsx::XlsCell cell;
    if (!v.isValid() || v.isNull())
        return cell;
    switch (kind) {
    case Kind::Text:
        cell.kind = xlsx::XlsCell::Kind::Text;
        cell.text = v.toString();
        break;
    case Kind::Integer:
        cell.kind = xlsx::XlsCell::Kind::Integer;
        cell.integer = v.toLongLong();
        break;
    case Kind::Date:
        cell.kind = xlsx::XlsCell::Kind::DateTime;
        cell.number = DateTimeValue::fromDate(v.toDate());
        break;
    case Kind::Number:
        cell.kind = xlsx::XlsCell::Kind::Number;
        cell.number = v.toDouble();
        break;
    }
    return cell;
}

// Runs before each data row is written. A set stop flag raises EAbort through Abort(), so the
// export leaves at once. rows counts only rows that were begun.
void step(DetailExport::Progress* progress) {
    if (!progress)
        return;
    if (progress->stop)
        Abort();
    ++progress->rows;
}

// Only a non-null date is turned into yyyy-mm-dd text here; every other value goes through
// CsvCell::of.
QString csvCell(const QVariant& v, Kind kind) {
    if (kind == Kind::Date && !v.isNull())
        return v.toDate().toString(Qt::ISODate);
    return CsvCell::of(v);
}

} // namespace

void DetailExport::toWorkbook(DetailTableModel& model, const QString& path,
                              const QString& sumCaption, Progress* progress) {
    const QList<DetailColumn>& columns = model.columns();
    xlsx::XlsWorkbook book;
    xlsx::XlsSheet& sheet = book.sheet(0);
    const QStringList header = model.header();
    // Header lines fill column 0 from row 0, one blank row follows, then the captions; e.g. three
    // header lines put the captions on row 4.
    int row = 0;
    for (const QString& line : header)
        sheet.setText(row++, 0, line);
    ++row;
    for (int c = 0; c < columns.size(); ++c) {
        sheet.setText(row, c, columns.at(c).caption);
        sheet.setColumnWidth(c, columns.at(c).kind == Kind::Text ? 30 : 14);
    }

    // The writer takes the rows from the feed once it has the file (a path it
    // refuses is refused before any row is read); rows are read as it asks.
    int next = 0;
    bool sumWritten = false;
    const int sumColumn = model.sumColumn();
    // Returns false to end the sheet. Each call first empties every cell. When next reaches
    // rowCount the model is asked for one more batch. Once a batch adds nothing, a single sum row
    // follows, then false.
    auto feed = [&](std::vector<xlsx::XlsCell>& cells) {
        cells.assign(static_cast<size_t>(columns.size()), xlsx::XlsCell());
        if (next == model.rowCount())
            model.readMore(DetailTableModel::kExportBatch);
        if (next < model.rowCount()) {
            step(progress);
            for (int c = 0; c < columns.size(); ++c)
                cells[static_cast<size_t>(c)] = cellOf(model.value(next, c), columns.at(c).kind);
            ++next;
            return true;
        }
        // Without a valid sum column no sum row is written. sumWritten stops it being given twice.
        if (sumWritten || sumColumn < 0 || sumColumn >= columns.size())
            return false;
        // The caption goes to column 0; if the sum column is also 0, the sum written next replaces
        // it.
        cells[0] = cellOf(sumCaption, Kind::Text);
        cells[static_cast<size_t>(sumColumn)] = cellOf(model.sum(), Kind::Number);
        sumWritten = true;
        return true;
    };
    // Only sheet 0 is written from the feed.
    book.save(path, 0, feed);
}

// The path is checked before any row is read, so a path OutputFile refuses fails early.
void DetailExport::toCsv(DetailTableModel& model, const QString& path, Progress* progress) {
    OutputFile::check(path);
    // QTemporaryFile replaces the XXXXXX with a unique name in the system temp folder; the file is
    // removed when it goes out of scope.
    QTemporaryFile temporary(QDir(QDir::tempPath()).filePath(QStringLiteral("karve-csv-XXXXXX")));
    if (!temporary.open())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                            .arg(MessageArgument::shown(path), temporary.errorString()));
    const QList<DetailColumn>& columns = model.columns();
    QByteArray pending;
    // Writes pending only once it holds 64 KiB (1 << 16 bytes), or when always is set. A short
    // write throws with the file's error, and the target has not been touched yet.
    auto flush = [&](bool always) {
        if (!always && pending.size() < (1 << 16))
            return;
        if (temporary.write(pending) != pending.size())
            throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                .arg(MessageArgument::shown(path), temporary.errorString()));
        pending.clear();
    };
    QStringList cells;
    for (const DetailColumn& c : columns)
        cells << csvCell(c.caption, Kind::Text);
    // The caption line comes first, as UTF-8 with a '\n' ending, like every row.
    pending += cells.join(QLatin1Char(',')).toUtf8() + '\n';
    // visitAll reads further batches as the row index reaches the rows held.
    model.visitAll([&](int row) {
        step(progress);
        cells.clear();
        for (int c = 0; c < columns.size(); ++c)
            cells << csvCell(model.value(row, c), columns.at(c).kind);
        pending += cells.join(QLatin1Char(',')).toUtf8() + '\n';
        flush(false);
    });
    flush(true);
    // The temporary file is flushed and rewound so OutputFile::write reads it from its start.
    if (!temporary.flush() || !temporary.seek(0))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                            .arg(MessageArgument::shown(path), temporary.errorString()));
    OutputFile::write(path, temporary);
}

} // namespace karve::printing

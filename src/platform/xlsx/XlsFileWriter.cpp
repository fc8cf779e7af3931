/*
 * Streams cells straight into a library workbook opened on the partial file of the WorkbookFile
 * held in State. The constructor opens the workbook and makes the date and date-time formats.
 * write() and setColumnWidth() start a default sheet when none was started. commit() closes the
 * workbook and then commits the file. Without commit, the destructor closes the workbook and
 * State's WorkbookFile removes the partial file.
 */
#include "XlsFileWriter.h"

#include "Exception.h"
#include "WorkbookFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

namespace karve::xlsx {

namespace {

// The limits of an Office Open XML worksheet.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

} // namespace

// file is declared first, so the partial name exists before the constructor opens the workbook on
// it.
struct XlsFileWriter::State {
    explicit State(const QString& path) : file(path), path(path) {}
    WorkbookFile file;
    QString path; // as given, for messages
    // Null once commit has taken it, which is how commit and the destructor tell whether the
    // workbook is still open.
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;
    QByteArray utf8; // reused for every text

    void check(lxw_error error) const { WorkbookFile::check(error, path); }
};

XlsFileWriter::XlsFileWriter(const QString& path) : m(std::make_unique<State>(path)) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to disk as they are written
    // The library gets the partial name, never the target, so the target is untouched until
    // commit.
    m->book = workbook_new_opt(QFile::encodeName(m->file.partialPath()).constData(), &options);
    if (!m->book)
        WorkbookFile::fail(path, QStringLiteral("a biblioteca de planilhas não criou o arquivo"));
    m->date = workbook_add_format(m->book);
    format_set_num_format(m->date, "dd/mm/yyyy");
    m->dateTime = workbook_add_format(m->book);
    format_set_num_format(m->dateTime, "dd/mm/yyyy hh:mm:ss");
}

XlsFileWriter::~XlsFileWriter() {
    // Closed before the partial file goes with the state.
    if (m->book)
        workbook_close(m->book);
}

void XlsFileWriter::addSheet(const QString& name) {
    // No name: the library's default one.
    const QByteArray utf8 = name.toUtf8();
    // The UTF-8 copy is a local so its pointer stays valid through the call; a null sheet means
    // the library refused the name.
    m->sheet = workbook_add_worksheet(m->book, name.isEmpty() ? nullptr : utf8.constData());
    if (!m->sheet)
        WorkbookFile::fail(m->path, QStringLiteral("nome de planilha inválido \"%1\"").arg(name));
}

void XlsFileWriter::setColumnWidth(int column, double width) {
    // A width set before any sheet starts the default sheet, so the width lands on it.
    if (!m->sheet)
        addSheet(QString());
    if (column < 0 || column >= kMaxColumns)
        throw Exception(QStringLiteral("Coluna fora da planilha: %1.").arg(column));
    m->check(worksheet_set_column(m->sheet, static_cast<lxw_col_t>(column),
                                  static_cast<lxw_col_t>(column), width, nullptr));
}

void XlsFileWriter::write(int row, int column, const XlsCell& cell) {
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
        throw Exception(
            QStringLiteral("Célula fora da planilha: linha %1, coluna %2.").arg(row).arg(column));
    if (!m->sheet)
        addSheet(QString());
    const auto r = static_cast<lxw_row_t>(row);
    const auto c = static_cast<lxw_col_t>(column);
    switch (cell.kind) {
    case XlsCell::Kind::Empty:
        break;
    case XlsCell::Kind::Text:
        if (!cell.text.isEmpty()) {
            // Kept in State rather than a temporary, so the bytes stay alive while the library
            // reads them.
            m->utf8 = cell.text.toUtf8();
            m->check(worksheet_write_string(m->sheet, r, c, m->utf8.constData(), nullptr));
        }
        break;
    case XlsCell::Kind::Number:
        // The format has no infinite or undefined number: such a value goes as text.
        if (std::isfinite(cell.number)) {
            m->check(worksheet_write_number(m->sheet, r, c, cell.number, nullptr));
        } else {
            // For example, infinity goes as the text "inf" and an undefined value as "nan".
            m->utf8 = QString::number(cell.number).toUtf8();
            m->check(worksheet_write_string(m->sheet, r, c, m->utf8.constData(), nullptr));
        }
        break;
    case XlsCell::Kind::Integer:
        m->check(
            worksheet_write_number(m->sheet, r, c, static_cast<double>(cell.integer), nullptr));
        break;
    case XlsCell::Kind::DateTime: {
        // A date is a serial number shown through a date format; the time is
        // shown only when there is one.
        const bool wholeDay = cell.number == std::floor(cell.number);
        m->check(
            worksheet_write_number(m->sheet, r, c, cell.number, wholeDay ? m->date : m->dateTime));
        break;
    }
    }
}

void XlsFileWriter::commit() {
    if (!m->book)
        WorkbookFile::fail(m->path, QStringLiteral("planilha já gravada"));
    // Cleared before closing, so a close that throws is not closed again by the destructor, and a
    // second commit fails instead.
    lxw_workbook* book = m->book;
    m->book = nullptr;
    WorkbookFile::close(book, m->path);
    // Runs only after a successful close, so an unfinished workbook never replaces the target.
    m->file.commit();
}

} // namespace karve::xlsx

#include "XlsWorkbook.h"

#include "Exception.h"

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

// Closes the library's workbook on every path; close() reports the outcome.
class Writer {
public:
    explicit Writer(const QByteArray& path) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE; // rows go to disk as they are written
        m_book = workbook_new_opt(path.constData(), &options);
    }
    ~Writer() {
        if (m_book)
            workbook_close(m_book);
    }
    lxw_workbook* book() const { return m_book; }
    lxw_error close() {
        lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        return error;
    }

private:
    lxw_workbook* m_book = nullptr;
};

[[noreturn]] void fail(const QString& path, const QString& why) {
    throw Exception(QStringLiteral("Não foi possível gravar a planilha %1: %2").arg(path, why));
}

void check(lxw_error error, const QString& path) {
    if (error != LXW_NO_ERROR)
        fail(path, QString::fromUtf8(lxw_strerror(error)));
}

void writeSheet(lxw_workbook* book, const XlsSheet& sheet, lxw_format* dateFormat,
                lxw_format* dateTimeFormat, const QString& path) {
    const QByteArray name = sheet.name().toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(book, name.constData());
    if (!ws)
        fail(path, QStringLiteral("nome de planilha inválido \"%1\"").arg(sheet.name()));
    for (const auto& [column, width] : sheet.columnWidths())
        check(worksheet_set_column(ws, static_cast<lxw_col_t>(column),
                                   static_cast<lxw_col_t>(column), width, nullptr),
              path);
    for (int r = 0; r < sheet.rowCount(); ++r) {
        const auto& cells = sheet.row(r);
        for (size_t c = 0; c < cells.size(); ++c) {
            const XlsCell& cell = cells[c];
            const auto row = static_cast<lxw_row_t>(r);
            const auto col = static_cast<lxw_col_t>(c);
            switch (cell.kind) {
            case XlsCell::Kind::Empty:
                break;
            case XlsCell::Kind::Text:
                if (!cell.text.isEmpty())
                    check(worksheet_write_string(ws, row, col, cell.text.toUtf8().constData(),
                                                 nullptr),
                          path);
                break;
            case XlsCell::Kind::Number:
                // The format has no infinite or undefined number: such a value goes as text.
                if (std::isfinite(cell.number))
                    check(worksheet_write_number(ws, row, col, cell.number, nullptr), path);
                else
                    check(worksheet_write_string(ws, row, col,
                                                 QString::number(cell.number).toUtf8().constData(),
                                                 nullptr),
                          path);
                break;
            case XlsCell::Kind::Integer:
                check(worksheet_write_number(ws, row, col, static_cast<double>(cell.integer),
                                             nullptr),
                      path);
                break;
            case XlsCell::Kind::DateTime: {
                // A date is a serial number shown through a date format; the
                // time is shown only when there is one.
                const bool wholeDay = cell.number == std::floor(cell.number);
                check(worksheet_write_number(ws, row, col, cell.number,
                                             wholeDay ? dateFormat : dateTimeFormat),
                      path);
                break;
            }
            }
        }
    }
}

} // namespace

XlsWorkbook::XlsWorkbook() {
    m_sheets.emplace_back(defaultSheetName(1));
}

XlsSheet& XlsWorkbook::sheet(int index) {
    return m_sheets.at(static_cast<size_t>(index));
}

const XlsSheet& XlsWorkbook::sheet(int index) const {
    return m_sheets.at(static_cast<size_t>(index));
}

QString XlsWorkbook::defaultSheetName(int number) {
    return QStringLiteral("Planilha%1").arg(number);
}

XlsSheet& XlsWorkbook::addSheet() {
    for (int n = sheetCount() + 1;; ++n) {
        const QString name = defaultSheetName(n);
        bool taken = false;
        for (const XlsSheet& s : m_sheets)
            taken = taken || s.name().compare(name, Qt::CaseInsensitive) == 0;
        if (!taken)
            return m_sheets.emplace_back(name);
    }
}

void XlsWorkbook::save(const QString& path) const {
    if (path.isEmpty())
        fail(path, QStringLiteral("caminho vazio"));
    // A link is followed: the file it names is replaced and the link stays.
    const QFileInfo given(path);
    const QString real = given.isSymLink() ? given.symLinkTarget() : path;
    const QFileInfo target(real);
    if (target.isDir())
        fail(path, QStringLiteral("o caminho é uma pasta"));
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        fail(path, QStringLiteral("a pasta %1 não existe").arg(folder.path()));

    // A fresh name beside the target; the library creates the file itself.
    QString partial;
    {
        QTemporaryFile probe(folder.filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
        if (!probe.open())
            fail(path, probe.errorString());
        partial = probe.fileName();
    }
    struct Cleanup {
        QString path;
        ~Cleanup() {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } cleanup{partial};

    Writer writer(QFile::encodeName(partial));
    if (!writer.book())
        fail(path, QStringLiteral("a biblioteca de planilhas não criou o arquivo"));
    lxw_format* dateFormat = workbook_add_format(writer.book());
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_format* dateTimeFormat = workbook_add_format(writer.book());
    format_set_num_format(dateTimeFormat, "dd/mm/yyyy hh:mm:ss");
    for (const XlsSheet& sheet : m_sheets)
        writeSheet(writer.book(), sheet, dateFormat, dateTimeFormat, path);
    check(writer.close(), path);

    // A replaced file keeps its permissions.
    if (target.exists())
        QFile::setPermissions(partial, QFile::permissions(real));
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(real).constData()) !=
        0)
        fail(path, QString::fromLocal8Bit(std::strerror(errno)));
    cleanup.path.clear();
}

} // namespace karve::xlsx

#include "XlsFileWriter.h"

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

[[noreturn]] void fail(const QString& path, const QString& why) {
    throw Exception(QStringLiteral("Não foi possível gravar a planilha %1: %2").arg(path, why));
}

// The limits of an Office Open XML worksheet.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

} // namespace

struct XlsFileWriter::State {
    QString path;    // as given, for messages
    QString target;  // the file replaced (a link's target)
    QString partial; // beside the target until commit
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;
    QByteArray utf8; // reused for every text

    void check(lxw_error error) const {
        if (error != LXW_NO_ERROR)
            fail(path, QString::fromUtf8(lxw_strerror(error)));
    }
};

XlsFileWriter::XlsFileWriter(const QString& path) : m(std::make_unique<State>()) {
    m->path = path;
    if (path.isEmpty())
        fail(path, QStringLiteral("caminho vazio"));
    // A link is followed: the file it names is replaced and the link stays.
    const QFileInfo given(path);
    m->target = given.isSymLink() ? given.symLinkTarget() : path;
    const QFileInfo target(m->target);
    if (target.isDir())
        fail(path, QStringLiteral("o caminho é uma pasta"));
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        fail(path, QStringLiteral("a pasta %1 não existe").arg(folder.path()));

    // A fresh name beside the target; the library creates the file itself.
    {
        QTemporaryFile probe(folder.filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
        if (!probe.open())
            fail(path, probe.errorString());
        m->partial = probe.fileName();
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to disk as they are written
    m->book = workbook_new_opt(QFile::encodeName(m->partial).constData(), &options);
    if (!m->book)
        fail(path, QStringLiteral("a biblioteca de planilhas não criou o arquivo"));
    m->date = workbook_add_format(m->book);
    format_set_num_format(m->date, "dd/mm/yyyy");
    m->dateTime = workbook_add_format(m->book);
    format_set_num_format(m->dateTime, "dd/mm/yyyy hh:mm:ss");
}

XlsFileWriter::~XlsFileWriter() {
    if (m->book)
        workbook_close(m->book);
    if (!m->partial.isEmpty())
        QFile::remove(m->partial);
}

void XlsFileWriter::addSheet(const QString& name) {
    // No name: the library's default one.
    const QByteArray utf8 = name.toUtf8();
    m->sheet = workbook_add_worksheet(m->book, name.isEmpty() ? nullptr : utf8.constData());
    if (!m->sheet)
        fail(m->path, QStringLiteral("nome de planilha inválido \"%1\"").arg(name));
}

void XlsFileWriter::setColumnWidth(int column, double width) {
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
            m->utf8 = cell.text.toUtf8();
            m->check(worksheet_write_string(m->sheet, r, c, m->utf8.constData(), nullptr));
        }
        break;
    case XlsCell::Kind::Number:
        // The format has no infinite or undefined number: such a value goes as text.
        if (std::isfinite(cell.number)) {
            m->check(worksheet_write_number(m->sheet, r, c, cell.number, nullptr));
        } else {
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
        fail(m->path, QStringLiteral("planilha já gravada"));
    const lxw_error error = workbook_close(m->book);
    m->book = nullptr;
    m->check(error);
    // A replaced file keeps its permissions.
    if (QFileInfo::exists(m->target))
        QFile::setPermissions(m->partial, QFile::permissions(m->target));
    if (std::rename(QFile::encodeName(m->partial).constData(),
                    QFile::encodeName(m->target).constData()) != 0)
        fail(m->path, QString::fromLocal8Bit(std::strerror(errno)));
    m->partial.clear();
}

} // namespace karve::xlsx

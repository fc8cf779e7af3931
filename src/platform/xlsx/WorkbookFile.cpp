/*
 * Carries a workbook from a partial file to its destination. The constructor checks the path and
 * reserves a fresh partial name. The library writes the workbook to that name, and close() turns
 * its failures into exceptions. commit() either renames the partial file over the target or copies
 * it to the stream. Until commit clears m_partial, the destructor deletes the partial file.
 */
#include "WorkbookFile.h"

#include "Exception.h"
#include "MessageArgument.h"
#include "OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

namespace karve::xlsx {

void WorkbookFile::fail(const QString& path, const QString& why) {
    throw Exception(QStringLiteral("Não foi possível gravar a planilha %1: %2")
                        .arg(MessageArgument::shown(path), why));
}

void WorkbookFile::check(int libraryError, const QString& path) {
    if (libraryError != LXW_NO_ERROR)
        fail(path, QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(libraryError))));
}

void WorkbookFile::close(lxw_workbook* book, const QString& path) {
    // errno is reset before the close and read right after it, so a value left by earlier calls is
    // not taken as this failure's reason.
    errno = 0;
    const lxw_error error = workbook_close(book);
    const int system = errno;
    if (error == LXW_NO_ERROR)
        return;
    QString why = QString::fromUtf8(lxw_strerror(error));
    // The library keeps no reason of its own for a file it could not write.
    if (system == ENOSPC || system == EDQUOT || system == EFBIG || system == EIO ||
        system == EROFS || system == EACCES || system == EPERM)
        why += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(system)));
    fail(path, why);
}

WorkbookFile::WorkbookFile(const QString& path) : m_path(path) {
    if (path.isEmpty())
        fail(path, QStringLiteral("caminho vazio"));
    if (OutputFile::isStream(path)) {
        // The library writes a zip to a file name, and a stream has no
        // "beside": the whole workbook waits in the temporary folder.
        m_stream = true;
        QTemporaryFile probe(QDir(QDir::tempPath()).filePath(QStringLiteral("karve-XXXXXX.xlsx")));
        if (!probe.open())
            fail(path, probe.errorString());
        // Kept on disk after the probe goes out of scope, since the library writes to this name
        // later; commit or the destructor removes it.
        probe.setAutoRemove(false);
        m_partial = probe.fileName();
        return;
    }
    if (OutputFile::kindOf(path) == OutputFile::Kind::Other)
        fail(path, QStringLiteral("não é um arquivo comum"));
    const QFileInfo given(path);
    // The target is the file the link names, so the rename replaces that file and leaves the link
    // in place.
    m_target = given.isSymLink() ? given.symLinkTarget() : path;
    const QFileInfo target(m_target);
    if (target.isDir())
        fail(path, QStringLiteral("o caminho é uma pasta"));
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        fail(path,
             QStringLiteral("a pasta %1 não existe").arg(MessageArgument::shown(folder.path())));
    // A fresh name beside the target, so that the final move stays on one file system.
    QTemporaryFile probe(folder.filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!probe.open())
        fail(path, probe.errorString());
    // Auto-removal stays on here, so the probe deletes its file when it goes out of scope and only
    // the name stays reserved for the library to create.
    m_partial = probe.fileName();
}

WorkbookFile::~WorkbookFile() {
    if (!m_partial.isEmpty())
        QFile::remove(m_partial);
}

void WorkbookFile::commit() {
    if (m_stream) {
        QFile written(m_partial);
        if (!written.open(QIODevice::ReadOnly))
            fail(m_path, written.errorString());
        OutputFile::stream(m_path, written);
        written.close();
        QFile::remove(m_partial);
        m_partial.clear();
        return;
    }
    // The permissions are copied before the rename, because the renamed file keeps the mode it was
    // created with.
    if (QFileInfo::exists(m_target))
        QFile::setPermissions(m_partial, QFile::permissions(m_target));
    // rename replaces the target in one step within a file system, which is why the partial name
    // was made in the target's folder.
    if (std::rename(QFile::encodeName(m_partial).constData(),
                    QFile::encodeName(m_target).constData()) != 0)
        fail(m_path, QString::fromLocal8Bit(std::strerror(errno)));
    m_partial.clear();
}

QString WorkbookFile::withExtension(const QString& path) {
    const QFileInfo info(path);
    // "report" becomes "report.xlsx", while "report.csv" and "out/" are returned unchanged; a dot
    // in a folder name does not count, since suffix() reads only the file name.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || !info.suffix().isEmpty())
        return path;
    return path + QStringLiteral(".xlsx");
}

} // namespace karve::xlsx

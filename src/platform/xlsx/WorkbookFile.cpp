#include "WorkbookFile.h"

#include "Exception.h"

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
    throw Exception(QStringLiteral("Não foi possível gravar a planilha %1: %2").arg(path, why));
}

void WorkbookFile::check(int libraryError, const QString& path) {
    if (libraryError != LXW_NO_ERROR)
        fail(path, QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(libraryError))));
}

WorkbookFile::WorkbookFile(const QString& path) : m_path(path) {
    if (path.isEmpty())
        fail(path, QStringLiteral("caminho vazio"));
    const QFileInfo given(path);
    m_target = given.isSymLink() ? given.symLinkTarget() : path;
    const QFileInfo target(m_target);
    if (target.isDir())
        fail(path, QStringLiteral("o caminho é uma pasta"));
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        fail(path, QStringLiteral("a pasta %1 não existe").arg(folder.path()));
    // A fresh name beside the target, so that the final move stays on one file system.
    QTemporaryFile probe(folder.filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!probe.open())
        fail(path, probe.errorString());
    m_partial = probe.fileName();
}

WorkbookFile::~WorkbookFile() {
    if (!m_partial.isEmpty())
        QFile::remove(m_partial);
}

void WorkbookFile::commit() {
    if (QFileInfo::exists(m_target))
        QFile::setPermissions(m_partial, QFile::permissions(m_target));
    if (std::rename(QFile::encodeName(m_partial).constData(),
                    QFile::encodeName(m_target).constData()) != 0)
        fail(m_path, QString::fromLocal8Bit(std::strerror(errno)));
    m_partial.clear();
}

QString WorkbookFile::withExtension(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || !info.suffix().isEmpty())
        return path;
    return path + QStringLiteral(".xlsx");
}

} // namespace karve::xlsx

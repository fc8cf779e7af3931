#include "OutputFile.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <sys/stat.h>

namespace karve {

namespace {

enum class Kind { Missing, Regular, Directory, Stream, Other };

// What the path names, symbolic links followed.
Kind kindOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return Kind::Missing;
    if (S_ISREG(st.st_mode))
        return Kind::Regular;
    if (S_ISDIR(st.st_mode))
        return Kind::Directory;
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))
        return Kind::Stream;
    return Kind::Other;
}

// The path with links and dot segments resolved; for a file still to be
// written, its folder resolved and the name appended.
QString resolved(const QString& path) {
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

bool isInside(const QString& path, const QString& folder) {
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return false;
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

void writeStream(QFile& file, const QString& name, const QByteArray& bytes) {
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                            .arg(name, file.errorString()));
}

} // namespace

void OutputFile::check(const QString& path, const QStringList& protectedFolders) {
    if (path.isEmpty())
        throw Exception(QStringLiteral("Informe o arquivo de saída."));
    if (isStandardOutput(path))
        return;
    switch (kindOf(path)) {
    case Kind::Directory:
        throw Exception(QStringLiteral("%1 é uma pasta, não um arquivo.").arg(path));
    case Kind::Other:
        throw Exception(QStringLiteral("%1 não é um arquivo comum.").arg(path));
    case Kind::Stream:
        return;
    case Kind::Missing:
    case Kind::Regular:
        break;
    }
    const QString target = resolved(path);
    for (const QString& folder : protectedFolders) {
        if (isInside(target, folder))
            throw Exception(
                QStringLiteral("%1 fica na pasta do banco de dados %2; escolha outro lugar.")
                    .arg(path, folder));
    }
    if (!QFileInfo(target).absoluteDir().exists())
        throw Exception(QStringLiteral("A pasta de %1 não existe.").arg(path));
}

void OutputFile::write(const QString& path, const QByteArray& bytes) {
    if (isStandardOutput(path)) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Não foi possível gravar a saída padrão."));
        writeStream(out, QStringLiteral("a saída padrão"), bytes);
        return;
    }
    const Kind kind = kindOf(path);
    if (kind == Kind::Stream) {
        // A pipe or a device has no "beside": it gets the bytes as they come.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw Exception(
                QStringLiteral("Não foi possível abrir %1: %2").arg(path, out.errorString()));
        writeStream(out, path, bytes);
        return;
    }
    if (kind != Kind::Missing && kind != Kind::Regular)
        check(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                            .arg(path, file.errorString()));
    // A small output sits in the buffer until the flush; a full disk only
    // shows there, so the flush is checked before anything replaces the file.
    if (file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, why));
    }
    if (!file.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                            .arg(path, file.errorString()));
}

} // namespace karve

/*
 * Checks and writes the user's output path. kindOf classifies the path with stat, and check turns
 * bad kinds, protected folders and a missing parent folder into exceptions. All write overloads
 * end in the piece-by-piece one. It sends streams straight through StreamTarget, and it writes
 * other paths through QSaveFile, committing only after every piece and the flush succeeded. stream
 * copies a device to a stream path in 64 KiB reads.
 */
#include "OutputFile.h"

#include "Exception.h"
#include "MessageArgument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace karve {

namespace {

using Kind = OutputFile::Kind;

// The path with links and dot segments resolved; for a file still to be
// written, its folder resolved and the name appended.
QString resolved(const QString& path) {
    // An existing path is made fully canonical. For a missing file the folder is canonicalised and
    // the name appended. If the folder is missing too, the plain absolute path is returned.
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

// The trailing slash keeps "/data/db2" from counting as inside "/data/db". A folder that does not
// exist protects nothing.
bool isInside(const QString& path, const QString& folder) {
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return false;
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

[[noreturn]] void failWriting(const QString& name, int error) {
    throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                        .arg(name, QString::fromLocal8Bit(std::strerror(error))));
}

// The descriptor of a stream path, opened for writing without creating
// anything: a pipe or device that vanished meanwhile is not replaced by a file.
class StreamTarget {
public:
    // Standard output is used as is and never closed, since m_own stays false.
    explicit StreamTarget(const QString& path) : m_name(MessageArgument::shown(path)) {
        if (OutputFile::isStandardOutput(path)) {
            // Whatever the program printed through stdio goes first.
            std::fflush(stdout);
            m_fd = STDOUT_FILENO;
            m_name = QStringLiteral("a saída padrão");
            return;
        }
        // Without O_CREAT a vanished path fails instead of becoming a file. O_NOCTTY keeps a
        // terminal device from becoming the controlling terminal, and an open interrupted by a
        // signal is retried.
        do
            m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0)
            throw Exception(QStringLiteral("Não foi possível abrir %1: %2")
                                .arg(m_name, QString::fromLocal8Bit(std::strerror(errno))));
        m_own = true;
    }
    ~StreamTarget() {
        if (m_own)
            ::close(m_fd);
    }
    StreamTarget(const StreamTarget&) = delete;
    StreamTarget& operator=(const StreamTarget&) = delete;

    // Loops over partial writes and retries interrupted ones. A write taking zero bytes is
    // reported as EIO so the loop cannot spin.
    void write(const char* data, qint64 size) {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, static_cast<size_t>(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                failWriting(m_name, n < 0 ? errno : EIO);
            data += n;
            size -= n;
        }
    }

private:
    QString m_name;
    int m_fd = -1;
    bool m_own = false;
};

} // namespace

// stat follows symbolic links, and any stat failure reads as Missing.
OutputFile::Kind OutputFile::kindOf(const QString& path) {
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

bool OutputFile::isStream(const QString& path) {
    return isStandardOutput(path) || kindOf(path) == Kind::Stream;
}

void OutputFile::stream(const QString& path, QIODevice& source) {
    StreamTarget target(path);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(buffer.data(), buffer.size());
        if (n < 0)
            throw Exception(QStringLiteral("Não foi possível ler o que vai para %1: %2")
                                .arg(MessageArgument::shown(path), source.errorString()));
        if (n == 0)
            break;
        target.write(buffer.constData(), n);
    }
}

// Standard output and streams return before the protected-folder test. That test uses the resolved
// path, so a link or '..' leading into a protected folder is caught.
void OutputFile::check(const QString& path, const QStringList& protectedFolders) {
    if (path.isEmpty())
        throw Exception(QStringLiteral("Informe o arquivo de saída."));
    if (isStandardOutput(path))
        return;
    const QString name = MessageArgument::shown(path);
    switch (kindOf(path)) {
    case Kind::Directory:
        throw Exception(QStringLiteral("%1 é uma pasta, não um arquivo.").arg(name));
    case Kind::Other:
        throw Exception(QStringLiteral("%1 não é um arquivo comum.").arg(name));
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
                    .arg(name, MessageArgument::shown(folder)));
    }
    if (!QFileInfo(target).absoluteDir().exists())
        throw Exception(QStringLiteral("A pasta de %1 não existe.").arg(name));
}

// The callback hands over the whole array once and then reports the end.
void OutputFile::write(const QString& path, const QByteArray& bytes) {
    bool given = false;
    write(path, [&](QByteArray& piece) {
        if (given)
            return false;
        piece = bytes;
        given = true;
        return true;
    });
}

// Directories and other special files reach check, which throws their message. Protected folders
// are not consulted here.
void OutputFile::write(const QString& path, const std::function<bool(QByteArray&)>& nextPiece) {
    const Kind kind = isStandardOutput(path) ? Kind::Stream : kindOf(path);
    QByteArray bytes;
    if (kind == Kind::Stream) {
        // A pipe or a device has no "beside": it gets the bytes as they come.
        StreamTarget target(path);
        while (nextPiece(bytes))
            target.write(bytes.constData(), bytes.size());
        return;
    }
    if (kind != Kind::Missing && kind != Kind::Regular)
        check(path);
    const QString name = MessageArgument::shown(path);
    // QSaveFile writes a temporary file beside the target; cancelWriting, or an exception before
    // commit, leaves the earlier file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                            .arg(name, file.errorString()));
    auto fail = [&](const QString& why) {
        file.cancelWriting();
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(name, why));
    };
    while (nextPiece(bytes)) {
        // A disk that fills takes part of a write without an error; the next
        // write of the rest is the one that says why.
        qint64 written = 0;
        while (written < bytes.size()) {
            const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
            if (n <= 0)
                break;
            written += n;
        }
        if (written != bytes.size())
            fail(file.errorString());
    }
    // A small output sits in the buffer until the flush; a full disk only
    // shows there, so the flush is checked before anything replaces the file.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        fail(file.errorString());
    // commit renames the temporary file over the target.
    if (!file.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                            .arg(name, file.errorString()));
}

void OutputFile::write(const QString& path, QIODevice& source) {
    write(path, [&](QByteArray& piece) {
        // The piece is sized to 64 KiB for each read and then cut to the bytes read; a read of
        // zero ends the output.
        piece.resize(1 << 16);
        const qint64 n = source.read(piece.data(), piece.size());
        if (n < 0)
            throw Exception(QStringLiteral("Não foi possível ler o que vai para %1: %2")
                                .arg(MessageArgument::shown(path), source.errorString()));
        piece.resize(n);
        return n > 0;
    });
}

} // namespace karve

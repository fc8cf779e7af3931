/*
 * Reads and rewrites key=value settings files. value scans every line and keeps the last non-empty
 * match. setValue checks that the path can be written, copies every line except the key's, appends
 * one new key=value line and saves through QSaveFile, then limits the permissions to the owner.
 * Keys match on the trimmed line's "key=" prefix, so key "ab" never matches a line "abc=1".
 */
#include "ConfigFile.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <unistd.h>

namespace karve {

namespace {

QString prefixOf(const QString& key) {
    return key + QLatin1Char('=');
}

bool writable(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

Exception cannotWrite(const QString& path) {
    return Exception(QStringLiteral("Não foi possível gravar %1.").arg(path));
}

} // namespace

QString ConfigFile::userPath(const QString& relative) {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QLatin1Char('/') + relative;
}

QString ConfigFile::value(const QString& path, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QString prefix = prefixOf(key);
    QString found;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(prefix) && line.size() > prefix.size())
            found = line.mid(prefix.size());
    }
    return found;
}

void ConfigFile::checkWritable(const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // mkpath creates a missing folder first, so only a folder that cannot be made or written
    // fails; a path that is itself a folder is refused.
    if (!QDir().mkpath(folder) || !writable(folder) || info.isDir() ||
        (info.exists() && !writable(path)))
        throw cannotWrite(path);
}

void ConfigFile::setValue(const QString& path, const QString& key, const QString& value) {
    checkWritable(path);
    const QString prefix = prefixOf(key);
    QByteArray text;
    QFile old(path);
    if (old.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!old.atEnd()) {
            QByteArray line = old.readLine();
            // Every earlier line for the key is dropped, empty ones too, so the file ends with
            // exactly one line for it.
            if (QString::fromUtf8(line).trimmed().startsWith(prefix))
                continue;
            // A last line without a newline gets one, so the appended line starts a line of its
            // own.
            if (!line.endsWith('\n'))
                line += '\n';
            text += line;
        }
    }
    text += prefix.toUtf8() + value.toUtf8() + '\n';
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw cannotWrite(path);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(text) != text.size() || !file.flush() || !file.commit())
        throw cannotWrite(path);
    // A new file starts from the process's mask; the password keeps it private.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace karve

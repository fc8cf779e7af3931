#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace karve {

// A file the user names for a program's output. It is written whole or not at
// all: a regular file is written beside the target and renamed over it only
// when every byte reached the disk; a pipe, a character device or "-"
// (standard output) is written directly. Directories, other special files and
// anything inside a protected folder (a database's) are never touched.
class OutputFile {
public:
    // Throws karve::Exception naming the reason when the path may not be written.
    static void check(const QString& path, const QStringList& protectedFolders = {});
    // Throws karve::Exception when the bytes could not all be written; an
    // earlier regular file at the path is then left as it was.
    static void write(const QString& path, const QByteArray& bytes);
    static bool isStandardOutput(const QString& path) { return path == QLatin1String("-"); }
};

} // namespace karve

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace karve {

// A file the user names for a program's output. It is written whole or not at
// all: a regular file is written beside the target and renamed over it only
// when every byte reached the disk; a pipe, a character device or "-"
// (standard output) is written directly. Directories, other special files and
// anything inside a protected folder (a database's) are never touched.
class OutputFile {
public:
    // What a path names, symbolic links followed; a pipe and a character
    // device are both streams.
    enum class Kind { Missing, Regular, Directory, Stream, Other };
    static Kind kindOf(const QString& path);

    // Throws karve::Exception naming the reason when the path may not be written.
    static void check(const QString& path, const QStringList& protectedFolders = {});
    // Throws karve::Exception when the bytes could not all be written; an
    // earlier regular file at the path is then left as it was.
    static void write(const QString& path, const QByteArray& bytes);
    // As write(path, bytes) with what is left in source, copied in pieces:
    // a long output is never held in memory whole.
    static void write(const QString& path, QIODevice& source);
    // As write(path, bytes), with the bytes taken piece by piece: nextPiece
    // fills the next piece and answers true, or answers false at the end. A
    // failure of nextPiece (an exception) leaves an earlier file as it was.
    static void write(const QString& path, const std::function<bool(QByteArray&)>& nextPiece);
    static bool isStandardOutput(const QString& path) { return path == QLatin1String("-"); }
    // Standard output, a pipe or a character device: written as the bytes come,
    // never replaced.
    static bool isStream(const QString& path);
    // Sends what is left in source to a stream path (see isStream). Throws
    // karve::Exception naming the path and the system's reason.
    static void stream(const QString& path, QIODevice& source);
};

} // namespace karve

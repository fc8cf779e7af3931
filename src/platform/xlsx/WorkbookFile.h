#pragma once

#include "XlsLibraryMessages.h"

#include <QString>

struct lxw_workbook;

namespace karve::xlsx {

// Where a workbook is written: a fresh name beside the target while it is
// being written, moved over the target when complete, so that a failure
// leaves an earlier file whole. A link is followed (the file it names is
// replaced and the link stays) and a replaced file keeps its permissions.
// Standard output ("-"), a pipe or a character device, links to them
// included, is never replaced: the workbook is written to a temporary file and
// its bytes sent there when complete. Every failure throws karve::Exception
// naming the path as given; the library's own lines on standard error are held
// back while the file lives.
class WorkbookFile {
public:
    // Refuses an empty path, a folder, a missing folder and a special file
    // other than a stream.
    explicit WorkbookFile(const QString& path);
    // Removes the partial file unless it was committed.
    ~WorkbookFile();
    WorkbookFile(const WorkbookFile&) = delete;
    WorkbookFile& operator=(const WorkbookFile&) = delete;

    const QString& path() const { return m_path; }
    // The name the library writes to; it creates the file itself.
    const QString& partialPath() const { return m_partial; }
    // Moves the written file over the target, or sends it to the stream.
    void commit();

    // The name with ".xlsx" added when it has no extension, as the
    // desktop's save dialogs add the chosen type's.
    static QString withExtension(const QString& path);

    [[noreturn]] static void fail(const QString& path, const QString& why);
    // Fails with the library's text for a code other than "no error".
    static void check(int libraryError, const QString& path);
    // Closes the library's workbook, which writes the file; a failure says
    // why in the system's words when the system gave one (a full disk).
    static void close(lxw_workbook* book, const QString& path);

private:
    // First, so that the library stays quiet until the partial file is gone.
    XlsLibraryMessages m_quiet;
    QString m_path;
    QString m_target;
    QString m_partial;
    bool m_stream = false;
};

} // namespace karve::xlsx

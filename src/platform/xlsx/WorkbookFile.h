#pragma once

#include <QString>

namespace karve::xlsx {

// Where a workbook is written: a fresh name beside the target while it is
// being written, moved over the target when complete, so that a failure
// leaves an earlier file whole. A link is followed (the file it names is
// replaced and the link stays) and a replaced file keeps its permissions.
// Every failure throws karve::Exception naming the path as given.
class WorkbookFile {
public:
    // Refuses an empty path, a folder and a missing folder.
    explicit WorkbookFile(const QString& path);
    // Removes the partial file unless it was committed.
    ~WorkbookFile();
    WorkbookFile(const WorkbookFile&) = delete;
    WorkbookFile& operator=(const WorkbookFile&) = delete;

    const QString& path() const { return m_path; }
    // The name the library writes to; it creates the file itself.
    const QString& partialPath() const { return m_partial; }
    // Moves the written file over the target.
    void commit();

    // The name with ".xlsx" added when it has no extension, as the
    // desktop's save dialogs add the chosen type's.
    static QString withExtension(const QString& path);

    [[noreturn]] static void fail(const QString& path, const QString& why);
    // Fails with the library's text for a code other than "no error".
    static void check(int libraryError, const QString& path);

private:
    QString m_path;
    QString m_target;
    QString m_partial;
};

} // namespace karve::xlsx

#include "XlsLibraryMessages.h"

#include <QByteArray>
#include <QList>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace karve::xlsx {

namespace {

// The library prints through stdio to descriptor 2, so the descriptor itself
// is pointed at an unnamed temporary file while any instance lives.
struct Capture {
    std::mutex mutex;
    int depth = 0;
    int saved = -1;   // the real standard error
    int capture = -1; // what was printed meanwhile
};

Capture& capture() {
    static Capture c;
    return c;
}

bool isLibraryLine(const QByteArray& line) {
    return line.startsWith("[ERROR]") || line.startsWith("[WARNING]");
}

void writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n <= 0)
            return; // nowhere else to report it
        data += n;
        left -= n;
    }
}

QByteArray readAll(int fd) {
    QByteArray out;
    if (::lseek(fd, 0, SEEK_SET) < 0)
        return out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

} // namespace

XlsLibraryMessages::XlsLibraryMessages() {
    Capture& c = capture();
    const std::lock_guard<std::mutex> lock(c.mutex);
    if (c.depth++ > 0)
        return;
    std::fflush(stderr);
    FILE* file = std::tmpfile();
    if (!file)
        return; // without a place to hold them, the lines go through
    c.capture = ::dup(fileno(file));
    std::fclose(file);
    c.saved = ::dup(STDERR_FILENO);
    if (c.capture < 0 || c.saved < 0 || ::dup2(c.capture, STDERR_FILENO) < 0) {
        if (c.capture >= 0)
            ::close(c.capture);
        if (c.saved >= 0)
            ::close(c.saved);
        c.capture = c.saved = -1;
    }
}

XlsLibraryMessages::~XlsLibraryMessages() {
    Capture& c = capture();
    const std::lock_guard<std::mutex> lock(c.mutex);
    if (--c.depth > 0 || c.saved < 0)
        return;
    std::fflush(stderr);
    ::dup2(c.saved, STDERR_FILENO);
    ::close(c.saved);
    QByteArray kept;
    const QList<QByteArray> lines = readAll(c.capture).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        if (isLibraryLine(lines.at(i)) || (last && lines.at(i).isEmpty()))
            continue;
        kept += lines.at(i);
        if (!last)
            kept += '\n';
    }
    ::close(c.capture);
    c.capture = c.saved = -1;
    writeAll(STDERR_FILENO, kept);
}

} // namespace karve::xlsx

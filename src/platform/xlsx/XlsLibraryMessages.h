#pragma once

namespace karve::xlsx {

// While one lives, the workbook library's own lines on standard error
// ("[ERROR][packager.c:...]", "[WARNING]...") are held back: its failures come
// back as error codes, which the program turns into one message of its own.
// Anything else printed to standard error meanwhile is passed on when the
// last one ends. Process-wide: instances may nest and live on several threads.
class XlsLibraryMessages {
public:
    XlsLibraryMessages();
    ~XlsLibraryMessages();
    XlsLibraryMessages(const XlsLibraryMessages&) = delete;
    XlsLibraryMessages& operator=(const XlsLibraryMessages&) = delete;
};

} // namespace karve::xlsx

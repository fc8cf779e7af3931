#pragma once

#include <QString>
#include <exception>
#include <string>

namespace karve {

// Base of every failure the module raises; the message is what the user (or the
// error dialog's server translation) gets to see.
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// Ends the current user action without showing anything: raised after a handler
// has already shown its own message.
class EAbort : public Exception {
public:
    EAbort();
};

// A statement the server (or the engine on its behalf) refused.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// A text that does not convert to the asked type.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Raises the silent abort.
[[noreturn]] void Abort();

} // namespace karve

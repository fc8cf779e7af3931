#pragma once

#include <QStringList>

namespace karve {

// A command-line program's arguments as texts. An argument that is not valid
// text in the system's encoding (UTF-8) has no text that gives back the bytes
// typed, so a file name made from it would name another file: such an
// argument is refused instead.
class CommandLineArguments {
public:
    // The arguments after the program's name. Throws karve::Exception naming
    // the first argument refused, its stray bytes shown as \xHH.
    static QStringList decode(int argc, const char* const* argv);
};

} // namespace karve

#pragma once

namespace karve {

// Command-line programs print only their own messages: Qt's diagnostics
// (a missing runtime folder, a font cache and the like) are dropped, except a
// fatal one, which still goes to standard error before the program ends.
class QtDiagnostics {
public:
    static void keepQuiet();
};

} // namespace karve

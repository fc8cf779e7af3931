#pragma once

#include <QString>
#include <functional>

namespace karve::office {

// Opens a finished file for the user in a program of the desktop: the
// spreadsheet program the desktop associates with the file, or the office
// suite started directly. Tests replace the launching.
class DesktopOpener {
public:
    enum class Program { Spreadsheet, OfficeSuite };
    using Handler = std::function<bool(Program program, const QString& file)>;

    // True when the program was started with the file.
    static bool open(Program program, const QString& file);
    // Null restores the real launching; returns the previous handler.
    static Handler setHandler(Handler handler);
};

} // namespace karve::office

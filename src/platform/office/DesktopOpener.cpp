/*
 * Launches a desktop program on an existing file, or passes the request to a replaceable handler
 * kept in one function-local static. open asks the handler first; only when none is set does it
 * make the path absolute, check that it exists, and try each candidate executable found on the
 * search path.
 */
#include "DesktopOpener.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace karve::office {

namespace {

DesktopOpener::Handler& handler() {
    static DesktopOpener::Handler h;
    return h;
}

// The file goes as one argument, never through a shell.
bool startWith(const QStringList& programs, const QStringList& leading, const QString& file) {
    for (const QString& name : programs) {
        const QString program = QStandardPaths::findExecutable(name);
        // Candidates are tried in order and the first one that is found and starts wins, so
        // soffice is used before libreoffice.
        if (!program.isEmpty() && QProcess::startDetached(program, QStringList(leading) << file))
            return true;
    }
    return false;
}

} // namespace

bool DesktopOpener::open(Program program, const QString& file) {
    if (handler())
        return handler()(program, file);
    const QString absolute = QFileInfo(file).absoluteFilePath();
    if (!QFileInfo::exists(absolute))
        return false;
    switch (program) {
    case Program::Spreadsheet:
        return startWith({QStringLiteral("xdg-open")}, {}, absolute);
    case Program::OfficeSuite:
        return startWith({QStringLiteral("soffice"), QStringLiteral("libreoffice")},
                         {QStringLiteral("--calc")}, absolute);
    }
    return false;
}

DesktopOpener::Handler DesktopOpener::setHandler(Handler h) {
    // The old handler is moved out before the new one takes the slot, so the caller gets it back
    // intact.
    Handler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace karve::office

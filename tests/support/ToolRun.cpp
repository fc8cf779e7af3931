/*
 * Runs a program to its end and returns its exit code and its complete standard output and
 * standard error.
 */
#include "ToolRun.h"

#include <QProcess>

namespace karve::test {

ToolRun ToolRun::run(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs))
        qFatal("%s did not finish", qPrintable(program));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace karve::test

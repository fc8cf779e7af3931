#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace karve::test {

// A command-line program run to its end: exit code and both outputs.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // Fails the test program when it does not finish within the time.
    static ToolRun run(const QString& program, const QStringList& arguments,
                       int timeoutMs = 120000);
};

} // namespace karve::test

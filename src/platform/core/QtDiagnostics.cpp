/*
 * Installs a Qt message handler that drops every message but fatal ones, which it prints to
 * standard error as one line and flushes.
 */
#include "QtDiagnostics.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace karve {

namespace {

void handler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg)
        return;
    const QByteArray text = message.toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}

} // namespace

void QtDiagnostics::keepQuiet() {
    qInstallMessageHandler(handler);
}

} // namespace karve

#include "CommandInterruption.h"
#include "CommandLineArguments.h"
#include "Exception.h"
#include "IncomeStatementCommand.h"
#include "QtDiagnostics.h"

#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    // Before any other thread starts, so that only the watcher takes the signals.
    karve::reports::CommandInterruption::install();
    karve::QtDiagnostics::keepQuiet();
    // Laying out a PDF needs fonts, hence a GUI application; without a display
    // it runs on the off-screen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList arguments;
    try {
        arguments = karve::CommandLineArguments::decode(argc, argv);
    } catch (const karve::Exception& e) {
        err << e.message() << Qt::endl;
        return karve::reports::IncomeStatementCommand::BadInput;
    }
    karve::reports::IncomeStatementCommand command;
    return command.run(arguments, err);
}

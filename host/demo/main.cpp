#include "DemoHost.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace {

void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral("Demo host of the income statement module"));
    parser.addHelpOption();
    karve::host::DemoHost::addSessionOptions(parser);
    parser.addOption(
        {QStringLiteral("non-modal"), QStringLiteral("Open the window without waiting.")});
    parser.addOption(
        {QStringLiteral("smoke"), QStringLiteral("Load, synchronize and exit without a window.")});
    parser.addOption(
        {QStringLiteral("module"), QStringLiteral("Path of the module."), QStringLiteral("file")});
}

bool hasArgument(int argc, char** argv, std::initializer_list<const char*> names) {
    for (int i = 1; i < argc; ++i) {
        for (const char* name : names)
            if (std::strcmp(argv[i], name) == 0)
                return true;
    }
    return false;
}

// Help needs no display: it is answered before the windowing system is reached.
bool asksForHelp(int argc, char** argv) {
    return hasArgument(argc, argv, {"-h", "--help", "-help", "--help-all", "-?"});
}

// A smoke run shows no window, so it also runs where there is no display
// (a server, a CI job) instead of aborting in the windowing system.
void smokeWithoutDisplay(int argc, char** argv) {
    if (!hasArgument(argc, argv, {"--smoke", "-smoke"}) ||
        qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char** argv) {
    smokeWithoutDisplay(argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (asksForHelp(argc, argv))
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("karve-host"));
    QCommandLineParser parser;
    describe(parser);
    parser.process(*app); // prints the help and exits when asked

    karve::host::DemoHost::Options options = karve::host::DemoHost::sessionOptions(parser);
    options.modal = !parser.isSet(QStringLiteral("non-modal"));
    options.smoke = parser.isSet(QStringLiteral("smoke"));
    options.modulePath = parser.value(QStringLiteral("module"));
    return karve::host::DemoHost::run(options);
}

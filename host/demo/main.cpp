#include "DemoHost.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("karve-host"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Demo host of the income statement module"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("db"), QStringLiteral("Database folder or PostgreSQL URI."),
                      QStringLiteral("folder")});
    parser.addOption({QStringLiteral("language"),
                      QStringLiteral("1 Portuguese, 2 Spanish, 3 English."), QStringLiteral("n"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("company"), QStringLiteral("Current company."),
                      QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption(
        {QStringLiteral("non-modal"), QStringLiteral("Open the window without waiting.")});
    parser.addOption(
        {QStringLiteral("smoke"), QStringLiteral("Load, synchronize and exit without a window.")});
    parser.addOption(
        {QStringLiteral("module"), QStringLiteral("Path of the module."), QStringLiteral("file")});
    parser.process(app);

    karve::host::DemoHost::Options options;
    options.database = parser.value(QStringLiteral("db"));
    options.language = parser.value(QStringLiteral("language")).toInt();
    options.company = parser.value(QStringLiteral("company")).toInt();
    options.modal = !parser.isSet(QStringLiteral("non-modal"));
    options.smoke = parser.isSet(QStringLiteral("smoke"));
    options.modulePath = parser.value(QStringLiteral("module"));
    return karve::host::DemoHost::run(options);
}

// The income statement window as the host shows it, with made-up documents
// behind every figure of its preview: the figures, the keyboard and the
// detail window can be tried before the statement's own detail is connected.
#include "DemoHost.h"
#include "DetailWindow.h"
#include "Exception.h"
#include "LastWindowWatch.h"
#include "ModuleLifecycle.h"
#include "Session.h"
#include "StandInEngineBinding.h"
#include "SyntheticDetailSource.h"
#include "TF_RDemonstrativoResultadoExercicio.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

using namespace karve;

// Parses the session options plus --rows and --empty, opens the database session, starts the
// module and opens its report. It then gives each report window an abrirDetalhe callback, so every
// figure opens a detail window over made-up documents.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("karve-detail-demo"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The income statement window with made-up documents behind its figures"));
    parser.addHelpOption();
    host::DemoHost::addSessionOptions(parser);
    parser.addOption({QStringLiteral("rows"), QStringLiteral("Documents behind each figure."),
                      QStringLiteral("n"), QStringLiteral("100000")});
    parser.addOption({QStringLiteral("empty"),
                      QStringLiteral("Figures whose name starts so have no documents."),
                      QStringLiteral("prefix"), QStringLiteral("supplier-interest")});
    parser.process(app);

    const host::DemoHost::Options options = host::DemoHost::sessionOptions(parser);
    // QString::toInt yields 0 for text that is not a number, so --rows abc gives every figure an
    // empty detail.
    const int rows = parser.value(QStringLiteral("rows")).toInt();
    const QString empty = parser.value(QStringLiteral("empty"));
    try {
        const QString folder =
            options.database.isEmpty() ? host::DemoHost::defaultDatabaseFolder() : options.database;
        // Only the default folder is seeded with the demo database. A folder given on the command
        // line is opened as it is.
        if (options.database.isEmpty())
            host::StandInEngineBinding::ensureDemoDatabase(folder);
        const quintptr handle = host::StandInEngineBinding::openConnection(folder);
        host::DemoHost::writeSessionRows(handle, options, folder);
        plugin::ModuleLifecycle::start();
        plugin::ModuleLifecycle::DBSync(handle);
        host::LastWindowWatch watch;
        plugin::ModuleLifecycle::ReportEntry(false);
        for (QWidget* w : plugin::ModuleLifecycle::openReportWindows()) {
            auto* window = qobject_cast<reports::TF_RDemonstrativoResultadoExercicio*>(w);
            // The callback captures the row count, prefix and language by value, so it does not
            // depend on main's locals. Each call builds a new source, so figures share no fetch
            // counts or sums. With the defaults, a figure named supplier-interest-paid gets 0 rows
            // and any other figure gets 100000.
            window->abrirDetalhe = [rows, empty, language = options.language](const QString& figure,
                                                                              QWidget* over) {
                printing::DetailWindow::open(std::make_unique<host::SyntheticDetailSource>(
                                                 figure, figure.startsWith(empty) ? 0 : rows),
                                             language, over);
            };
        }
        // The event loop is entered only when a window is showing, so the demo never waits with
        // nothing on screen.
        if (host::LastWindowWatch::anyWindowVisible())
            QApplication::exec();
        // Objects scheduled with deleteLater are deleted here, before the module exits and the
        // connection closes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        plugin::ModuleLifecycle::LibExit();
        db::Session::defaultSession().closeConnection(handle);
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}

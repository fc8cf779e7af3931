/*
 * Holds the module's long-lived objects in one function-static record and runs the lifecycle steps
 * on it. start builds the search and error dialogs under the host's application window and the
 * data module under the application object. DBSync then gives the host's database handle to the
 * data module and installs the error dialog's hook. ReportEntry opens the report window, either
 * modal behind a clock check or free-standing. LibExit stops background readers and frees the
 * objects, after which the accessors answer null.
 */
#include "ModuleLifecycle.h"

#include "Database.h"
#include "DateTimeValue.h"
#include "DetailReader.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "LanguageDispatcher.h"
#include "MessageService.h"
#include "ModuleApplication.h"
#include "ServerHelpers.h"
#include "StatementRunner.h"
#include "TDataModule_Library.h"
#include "TF_Erro.h"
#include "TF_PesquisaGlobal.h"
#include "TF_PesquisaGlobal2.h"
#include "TF_PesquisaGlobal5.h"
#include "TF_PesquisaGlobal5Report.h"
#include "TF_RDemonstrativoResultadoExercicio.h"

#include <QWidget>

namespace karve::plugin {

namespace {
struct ModuleObjects {
    // Release order at exit: the search dialogs, the error dialog, the data module.
    QPointer<QObject> F_PesquisaGlobal;
    QPointer<QObject> F_PesquisaGlobal2;
    QPointer<QObject> F_PesquisaGlobal5;
    QPointer<QObject> F_PesquisaGlobal5Report;
    QPointer<QObject> F_Erro;
    QPointer<TDataModule_Library> DataModule_Library;
    bool started = false;
    // Both clocks stay empty unless set, and ReportEntry then reads ServerHelpers and
    // DateTimeValue instead.
    ModuleLifecycle::Clock serverClock;
    ModuleLifecycle::Clock localClock;
};

ModuleObjects& objects() {
    static ModuleObjects o;
    return o;
}

} // namespace

void ModuleLifecycle::start() {
    // A QApplication has to exist before any of the widgets below is built.
    ui::ModuleApplication::ensureQApplication();
    ModuleObjects& o = objects();
    ui::ModuleApplication& app = ui::ModuleApplication::instance();
    // Created in this order; LibExit frees them in the same order.
    QWidget* owner = app.applicationWindow();
    o.F_PesquisaGlobal = new search::TF_PesquisaGlobal(owner);
    o.F_PesquisaGlobal2 = new search::TF_PesquisaGlobal2(owner);
    o.F_PesquisaGlobal5 = new search::TF_PesquisaGlobal5(owner);
    o.F_PesquisaGlobal5Report = new search::TF_PesquisaGlobal5Report(owner);
    o.F_Erro = new TF_Erro(owner);
    o.DataModule_Library = new TDataModule_Library(&app);
    FormatSettings::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    o.started = true;
}

bool ModuleLifecycle::started() {
    return objects().started;
}

TDataModule_Library* ModuleLifecycle::dataModule() {
    return objects().DataModule_Library;
}

QObject* ModuleLifecycle::pesquisaGlobal5() {
    return objects().F_PesquisaGlobal5;
}

void ModuleLifecycle::DBSync(quintptr databaseHandle) {
    ui::ModuleApplication& app = ui::ModuleApplication::instance();
    app.applicationWindow();
    if (auto* erro = qobject_cast<TF_Erro*>(objects().F_Erro.data()))
        app.setExceptionHook(erro->hook());
    TDataModule_Library* dm = objects().DataModule_Library;
    if (!dm)
        throw Exception(QStringLiteral("The module has not been started"));
    db::Database* database = dm->Database1;
    database->close();
    database->adoptHandle(databaseHandle);
    const QString text = ServerHelpers::LeParametrosSessao();
    // The handle is held only long enough to read the session parameters, let go while they are
    // applied, then taken again, so the database holds it under the new parameters.
    database->dropHandle();
    database->setParams(db::ParamList::fromText(text));
    database->adoptHandle(databaseHandle);
    // A LANGUAGE value that does not parse as a whole number gives language 1; the reset after a
    // failed parse keeps 1 whatever tryStrToInt left behind.
    qint64 language = 1;
    if (!FormatSettings::tryStrToInt(database->params().value(QStringLiteral("LANGUAGE")),
                                     &language))
        language = 1;
    dm->siLangDispatcher_Main->setActiveLanguage(static_cast<int>(language));
}

bool ModuleLifecycle::clocksAgree(double server, double local) {
    // The clocks count days, so the bound of 0.125 is three hours and is itself allowed: with
    // server 100.0, local 100.125 agrees, while local 100.2 fails because 100.125 < 100.2.
    return !(server - kMaxClockSkew > local || server + kMaxClockSkew < local);
}

void ModuleLifecycle::ReportEntry(bool modal) {
    ui::ModuleApplication& app = ui::ModuleApplication::instance();
    auto* window = new reports::TF_RDemonstrativoResultadoExercicio(app.applicationWindow());
    // The window's single-pick searches share the module's long-lived dialog.
    window->pesquisaGlobal5Provider = [] {
        return qobject_cast<search::TF_PesquisaGlobal5*>(objects().F_PesquisaGlobal5.data());
    };
    try {
        // Both clocks are read in either mode, so the server is asked for its time even when the
        // window opens without waiting.
        const double server =
            objects().serverClock ? objects().serverClock() : ServerHelpers::DataHoraServidor();
        const double local = objects().localClock ? objects().localClock() : DateTimeValue::now();
        if (modal) {
            if (!clocksAgree(server, local))
                ui::MessageService::warning(
                    QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
            else
                window->ShowModal();
            // The modal window is deleted once ShowModal returns, and also when the clock check
            // keeps it from opening.
            delete window;
        } else {
            // Left open, it stays a child of the application window, deletes itself when closed,
            // and is what openReportWindows finds.
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->show();
        }
    } catch (...) {
        delete window;
        throw;
    }
}

QList<QWidget*> ModuleLifecycle::openReportWindows() {
    QList<QWidget*> out;
    QWidget* host = ui::ModuleApplication::instance().applicationWindow();
    for (QObject* c : host->children())
        if (auto* w = qobject_cast<reports::TF_RDemonstrativoResultadoExercicio*>(c))
            out << w;
    return out;
}

void ModuleLifecycle::LibExit() {
    // A statement still read in the background stops, and its thread ends,
    // before anything it might use goes.
    reports::StatementRunner::cancelAndWaitAll();
    printing::DetailReader::cancelAndWaitAll();
    ModuleObjects& o = objects();
    // Each pointer is cleared before its object is deleted, so dataModule and pesquisaGlobal5
    // already answer null while that object is being destroyed.
    auto release = [](auto& ref) {
        QObject* object = ref.data();
        ref.clear();
        delete object;
    };
    release(o.F_PesquisaGlobal);
    release(o.F_PesquisaGlobal2);
    release(o.F_PesquisaGlobal5);
    release(o.F_PesquisaGlobal5Report);
    release(o.F_Erro);
    ui::ModuleApplication::instance().clearExceptionHook();
    release(o.DataModule_Library);
    o.started = false;
}

void ModuleLifecycle::setServerClock(Clock clock) {
    objects().serverClock = std::move(clock);
}
void ModuleLifecycle::setLocalClock(Clock clock) {
    objects().localClock = std::move(clock);
}

} // namespace karve::plugin

#pragma once

#include <QPointer>
#include <functional>

class QWidget;

namespace karve::plugin {

class TDataModule_Library;

// Module start, the three exported operations and the module-level objects.
// The exported C functions only forward here.
class ModuleLifecycle {
public:
    using Clock = std::function<double()>;

    // Creates the long-lived objects (search dialogs, error dialog, data
    // module, in that order) and fixes the short date format.
    static void start();
    static bool started();
    static void DBSync(quintptr databaseHandle);
    static void ReportEntry(bool modal);
    static void LibExit();

    static TDataModule_Library* dataModule();
    // The long-lived single-pick search dialog that windows share.
    static QObject* pesquisaGlobal5();
    // Both clocks are replaceable so the three-hour check can be tested.
    static void setServerClock(Clock clock);
    static void setLocalClock(Clock clock);
    // Maximum distance between the two clocks in modal use (three hours).
    static constexpr double kMaxClockSkew = 0.125;
    static bool clocksAgree(double server, double local);
    // Report windows opened without waiting (they stay with the application object).
    static QList<QWidget*> openReportWindows();
};

} // namespace karve::plugin

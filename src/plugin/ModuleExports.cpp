// The module's exported entry points. They forward to the lifecycle and never
// let a C++ exception cross into the host: a failure goes to the module's
// exception handling instead.
#include "ModuleApplication.h"
#include "ModuleLifecycle.h"

#include <exception>

using karve::plugin::ModuleLifecycle;
using karve::ui::ModuleApplication;

namespace {
template <typename F> void shielded(F&& f) noexcept {
    try {
        f();
    } catch (...) {
        ModuleApplication::instance().handleException(nullptr, std::current_exception());
    }
}

// Module start runs while the library is being loaded.
struct ModuleStart {
    ModuleStart() noexcept {
        shielded([] { ModuleLifecycle::start(); });
    }
};
const ModuleStart moduleStart;
} // namespace

extern "C" {

__attribute__((visibility("default"))) void DBSync(void* reserved1, void* databaseHandle,
                                                   void* reserved2) {
    (void)reserved1;
    (void)reserved2;
    shielded(
        [databaseHandle] { ModuleLifecycle::DBSync(reinterpret_cast<quintptr>(databaseHandle)); });
}

__attribute__((visibility("default"))) void
Ex_F_RDemonstrativoResultadoExercicio(void* reserved, unsigned char modal) {
    (void)reserved;
    shielded([modal] { ModuleLifecycle::ReportEntry(modal != 0); });
}

__attribute__((visibility("default"))) void LibExit() {
    shielded([] { ModuleLifecycle::LibExit(); });
}
}

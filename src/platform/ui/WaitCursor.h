#pragma once

#include "ModuleApplication.h"

namespace karve::ui {

// The hourglass for one scope; restored on every path out of it.
class WaitCursor {
public:
    WaitCursor() { ModuleApplication::instance().setWaitCursor(true); }
    ~WaitCursor() { ModuleApplication::instance().setWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace karve::ui

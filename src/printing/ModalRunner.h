#pragma once

#include "MessageService.h"

#include <functional>

namespace karve::ui {
class Form;
}

namespace karve::printing {

// The one road by which the module's per-use windows (preview, error dialog,
// inconsistency window) are shown modally. Tests replace it to drive a window
// without a nested message loop.
class ModalRunner {
public:
    using Handler = std::function<karve::ui::ModalResult(karve::ui::Form* form)>;

    // Shows the form modally through the handler in place, else Form::showModal().
    static karve::ui::ModalResult run(karve::ui::Form* form);
    // Null restores the real modal showing; returns the previous handler.
    static Handler setHandler(Handler handler);
};

} // namespace karve::printing

#pragma once

#include <functional>

namespace karve::ui {
class Form;
}

namespace karve::test {

// Drives a modal form from inside its own event loop.
class ModalDriver {
public:
    // Runs driver once the form is shown and active; cancels the form if the
    // driver leaves it open, so that a failed check never leaves it waiting.
    static void whenShown(karve::ui::Form* form, std::function<void()> driver);
};

} // namespace karve::test

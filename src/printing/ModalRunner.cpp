/*
 * Sends every modal showing of the module's forms through one replaceable handler, kept in a
 * function-local static; when none is set, the form's own showModal runs.
 */
#include "ModalRunner.h"

#include "Form.h"

namespace karve::printing {

namespace {
ModalRunner::Handler& handler() {
    static ModalRunner::Handler h;
    return h;
}
} // namespace

karve::ui::ModalResult ModalRunner::run(karve::ui::Form* form) {
    if (handler()) {
        // The handler is called through a copy, so it can replace itself while it runs.
        const Handler copy = handler();
        return copy(form);
    }
    return form->showModal();
}

ModalRunner::Handler ModalRunner::setHandler(Handler h) {
    Handler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace karve::printing

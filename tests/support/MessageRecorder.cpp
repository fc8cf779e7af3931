/*
 * Swaps in a message handler while alive and appends each request to messages; the destructor puts
 * back the handler that setHandler returned.
 */
#include "MessageRecorder.h"

namespace karve::test {

MessageRecorder::MessageRecorder() {
    m_previous = ui::MessageService::setHandler([this](const ui::MessageService::Request& r) {
        messages.append(r);
        // Queued answers are used in order.
        return answers.isEmpty() ? ui::ModalResult::Ok : answers.takeFirst();
    });
}

MessageRecorder::~MessageRecorder() {
    ui::MessageService::setHandler(std::move(m_previous));
}

QStringList MessageRecorder::texts() const {
    QStringList out;
    for (const auto& m : messages)
        out << m.text;
    return out;
}

} // namespace karve::test

#pragma once

#include "MessageService.h"

#include <QList>

namespace karve::test {

// Replaces the message boxes while alive: records every request and answers
// with the queued results (OK when none is queued).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    QList<karve::ui::MessageService::Request> messages;
    QList<karve::ui::ModalResult> answers;
    QStringList texts() const;

private:
    karve::ui::MessageService::Handler m_previous;
};

} // namespace karve::test

/*
 * Keeps the message and its UTF-8 copy for what(); Abort throws the message-less EAbort.
 */
#include "Exception.h"

namespace karve {

Exception::Exception(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}

EAbort::EAbort() : Exception(QString()) {}

void Abort() {
    throw EAbort();
}

} // namespace karve

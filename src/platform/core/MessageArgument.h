#pragma once

#include <QString>

namespace karve {

// A text the user gave (a path, an option's value) as a message shows it:
// line breaks, tabs and other control characters escaped ("\n", "\t",
// "\x1b"), so that one message stays one line and cannot pass for another.
class MessageArgument {
public:
    static QString shown(const QString& text);
};

} // namespace karve

#pragma once

#include <QChar>
#include <QString>

namespace karve::forms {

// The keystroke rules of the numeric edit, apart from the window: given the
// edit's text, caret and selection and the typed character, decides what the
// text and caret become before the character is typed, and whether the
// character is still typed (a null key means swallowed).
class NumEditKeyFilter {
public:
    struct State {
        QString text;
        int caret = 0;          // characters in front of the caret
        int selectionStart = 0; // first selected character
        int selectionLength = 0;
    };
    struct Result {
        QString text;
        int caret = 0;
        bool textChanged = false; // text or caret set by the filter
        QChar key;                // null: swallowed
        bool beep = false;
    };

    // Control characters the edit lets through for the clipboard and deleting.
    static constexpr ushort kCopy = 3;
    static constexpr ushort kBackspace = 8;
    static constexpr ushort kPaste = 22;
    static constexpr ushort kCut = 24;

    static Result apply(const State& state, QChar key, int decimals, QChar decimalSeparator);
};

} // namespace karve::forms

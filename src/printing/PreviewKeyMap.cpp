/*
 * Turns a key and a snapshot of the scroll bars into an action, without touching any widget; the
 * caller applies the action.
 */
#include "PreviewKeyMap.h"

namespace karve::printing {

PreviewKeyMap::Action PreviewKeyMap::decide(int key, Qt::KeyboardModifiers shift, const Scroll& s) {
    // The keypad flag tells where a key sits, not which shift keys are held.
    const bool ctrlOnly = (shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    Action a;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        a.gotoTypedPage = true;
        break;
    case Qt::Key_PageUp:
        // At the very top, PageUp turns to the prior page and lands at its bottom; anywhere else
        // it scrolls up ten steps. Example: vertical 50 with step 4 gives 10. The result is not
        // clamped here, so it can fall below 0.
        if (s.vertical == 0) {
            a.move = PageMove::Prior;
            a.verticalAfterMove = VerticalAfterMove::Bottom;
        } else {
            a.vertical = s.vertical - 10 * s.verticalStep;
        }
        break;
    case Qt::Key_PageDown:
        // The page turns only when the position is exactly at the bottom; short of it, PageDown
        // scrolls down ten steps.
        if (s.vertical == s.bottom) {
            a.move = PageMove::Next;
            a.verticalAfterMove = VerticalAfterMove::Top;
        } else {
            a.vertical = s.vertical + 10 * s.verticalStep;
        }
        break;
    case Qt::Key_End:
        if (ctrlOnly)
            a.move = PageMove::Last;
        else
            a.vertical = s.bottom;
        break;
    case Qt::Key_Home:
        if (ctrlOnly)
            a.move = PageMove::First;
        else
            a.vertical = 0;
        break;
    case Qt::Key_Left:
        // The arrow keys move one step, with horizontal and vertical kept apart.
        a.horizontal = s.horizontal - s.horizontalStep;
        break;
    case Qt::Key_Right:
        a.horizontal = s.horizontal + s.horizontalStep;
        break;
    case Qt::Key_Up:
        a.vertical = s.vertical - s.verticalStep;
        break;
    case Qt::Key_Down:
        a.vertical = s.vertical + s.verticalStep;
        break;
    default:
        break;
    }
    return a;
}

} // namespace karve::printing

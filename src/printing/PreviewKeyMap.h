#pragma once

#include <Qt>
#include <optional>

namespace karve::printing {

// What a key pressed in the preview's page-number edit does to the page
// viewer: a page move and new scroll positions. Bottom is the last vertical
// position at which the page's lower edge is still in view.
class PreviewKeyMap {
public:
    struct Scroll {
        int vertical = 0;
        int bottom = 0;
        int verticalStep = 0;
        int horizontal = 0;
        int horizontalStep = 0;
    };
    enum class PageMove { None, First, Prior, Next, Last };
    enum class VerticalAfterMove { Keep, Top, Bottom };
    struct Action {
        bool gotoTypedPage = false;
        PageMove move = PageMove::None;
        // Applied after the page move; a new page has its own bottom.
        VerticalAfterMove verticalAfterMove = VerticalAfterMove::Keep;
        std::optional<int> vertical;
        std::optional<int> horizontal;
    };

    static Action decide(int key, Qt::KeyboardModifiers shift, const Scroll& scroll);
};

} // namespace karve::printing

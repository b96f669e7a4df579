#pragma once
// ScrollRectHelpers::ScrollToIndex: moves a scroll view's content so that its child at `index`
// comes into view with kMargin units to spare, along the view's one scrolling direction
// (horizontal first), and leaves it where it is when the child is in view already. The
// horizontal reading takes the child's left and right edges; the vertical one its top and
// bottom edges, so a row of any height ends up wholly inside. A view that scrolls neither way,
// a missing content or an index outside its children leaves everything as it is (logged for
// the last two).

#include "engine/ui/scroll_rect.hpp"

namespace vindle {

class ScrollRectHelpers {
public:
    static constexpr float kMargin = 50;

    static void ScrollToIndex(eng::ScrollRect& scrollRect, int index);
};

}  // namespace vindle

/*
 * Works out how far a scroll view's content has to shift for one child to lie inside the view, and
 * writes the new position once at the end. The checks come first, so every early return leaves the
 * content where it was.
 */
#include "fx/scroll_rect_helpers.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

namespace vindle {

void ScrollRectHelpers::ScrollToIndex(eng::ScrollRect& scrollRect, int index) {
    if (!scrollRect.horizontal && !scrollRect.vertical)
        return;
    eng::RectTransform* content = scrollRect.content.Get();
    if (!content) {
        eng::Log::Error("ScrollToIndex on '{}': the scroll view has no content", scrollRect.Name());
        return;
    }
    const eng::Transform& list = content->GetTransform();
    eng::RectTransform* child =
        index >= 0 && index < list.ChildCount()
            ? list.GetChild(index)->GetSceneObject().GetComponent<eng::RectTransform>()
            : nullptr;
    if (!child) {
        eng::Log::Error("ScrollToIndex on '{}': no element {} among its {} children",
                        scrollRect.Name(), index, list.ChildCount());
        return;
    }
    // A scroll view with no viewport set is measured by its own rectangle.
    const eng::RectTransform* view = scrollRect.viewport.Get();
    if (!view)
        view = scrollRect.GetSceneObject().GetComponent<eng::RectTransform>();
    const eng::UiRect viewRect = view ? view->Rect() : eng::UiRect{};
    const eng::UiRect childRect = child->Rect();
    const eng::Vec2 at = child->AnchoredPosition();
    eng::Vec2 c = content->AnchoredPosition();

    if (scrollRect.horizontal) {
        const float left = childRect.XMin() + at.x;
        const float right = left + childRect.width + kMargin;
        // The visible span in the content's coordinates runs from -c.x to viewRect.width - c.x.
        // With c.x = 0, a view 300 wide and a child from 400 to 500, right is 550 and c.x becomes
        // -250, so the child ends at 250, 50 short of the view's edge.
        if (left - kMargin < -c.x)
            c.x += -c.x - (left - kMargin);
        else if (right > viewRect.width - c.x)
            c.x += viewRect.width - c.x - right;
        else
            return;
    } else {
        // The top edge: the bottom one would leave all but 50 units of a taller row cut off.
        const float top = childRect.YMax() + at.y;
        // Rows lie at negative y, so this is the depth of the row's bottom edge plus the margin. A
        // row with its top at -400 and a height of 100 gives 550; in a view 300 tall c.y becomes
        // 250.
        const float below = childRect.height - top + kMargin;
        if (-kMargin - top < c.y)
            c.y = -kMargin - top;
        else if (below > viewRect.height + c.y)
            c.y = below - viewRect.height;
        else
            return;
    }
    content->SetAnchoredPosition(c);
}

}  // namespace vindle

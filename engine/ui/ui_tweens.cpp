/*
 * Builds tweens for interface elements by handing TweenTo a getter, a setter, an end value and a
 * duration. The lambdas hold a raw pointer to the element, so the closing SetTarget matters: it
 * ties the tween to the element, and without it a setter could run on a destroyed one.
 */
#include "engine/ui/ui_tweens.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace eng {

Tween DOAnchorPos(RectTransform& rect, Vec2 to, float duration) {
    RectTransform* r = &rect;
    return TweenTo([r] { return r->AnchoredPosition(); },
                   [r](Vec2 p) { r->SetAnchoredPosition(p); }, to, duration)
        .SetTarget(rect);
}

// Only x goes through the getter and setter, leaving y to other code, such as a DOAnchorPosY
// running alongside.
Tween DOAnchorPosX(RectTransform& rect, float to, float duration) {
    RectTransform* r = &rect;
    return TweenTo([r] { return r->AnchoredPosition().x; },
                   [r](float x) { r->SetAnchoredPositionX(x); }, to, duration)
        .SetTarget(rect);
}

Tween DOAnchorPosY(RectTransform& rect, float to, float duration) {
    RectTransform* r = &rect;
    return TweenTo([r] { return r->AnchoredPosition().y; },
                   [r](float y) { r->SetAnchoredPositionY(y); }, to, duration)
        .SetTarget(rect);
}

Tween DOSizeDelta(RectTransform& rect, Vec2 to, float duration) {
    RectTransform* r = &rect;
    return TweenTo([r] { return r->SizeDelta(); }, [r](Vec2 s) { r->SetSizeDelta(s); }, to,
                   duration)
        .SetTarget(rect);
}

Tween DOFade(CanvasGroup& group, float to, float duration) {
    CanvasGroup* g = &group;
    return TweenTo([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, to, duration)
        .SetTarget(group);
}

// Writes the alpha alone, so red, green and blue changed during the fade are kept.
Tween DOFade(Graphic& graphic, float to, float duration) {
    Graphic* g = &graphic;
    return TweenTo([g] { return g->color.a; }, [g](float a) { g->color.a = a; }, to, duration)
        .SetTarget(graphic);
}

}  // namespace eng

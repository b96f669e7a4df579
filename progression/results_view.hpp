#pragma once
// Small writes the results screen makes on its view, each skipping a reference that is unset.

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/rect_transform.hpp"
#include "menus/menu_widgets.hpp"
#include "progression/level_complete.hpp"

namespace vindle::results {

template <class R>
void SetActive(const R& ref, bool active) {
    if (auto* target = ref.Get())
        target->GetSceneObject().SetActive(active);
}
inline void SetActive(const eng::Ref<eng::SceneObject>& ref, bool active) {
    if (eng::SceneObject* object = ref.Get())
        object->SetActive(active);
}

inline void SetLocalX(const eng::Ref<eng::RectTransform>& rect, float x) {
    if (eng::RectTransform* target = rect.Get()) {
        eng::Transform& t = target->GetTransform();
        const eng::Vec3 at = t.LocalPosition();
        t.SetLocalPosition({x, at.y, 0});
    }
}

inline void SetBallX(const eng::Ref<MenuBall>& ball, float x) {
    if (MenuBall* target = ball.Get())
        if (auto* rect = target->GetSceneObject().GetComponent<eng::RectTransform>())
            rect->SetAnchoredPositionX(x);
}

inline void ResetContainer(const eng::Ref<MenuContainer>& container) {
    if (MenuContainer* target = container.Get())
        target->ResetContainer();
}

inline void SetIcon(const LevelCompleteStar& medal, eng::Color look) {
    if (eng::Image* icon = medal.completeIcon.Get())
        icon->color = look;
}

/// At least two digits, as the counters show numbers ("00", "07", "123").
inline std::string TwoDigits(double value) {
    // Past what a counter can show the value is held at the edge rather than wrapped.
    const double held = std::isfinite(value) ? std::clamp(value, -1e15, 1e15) : 0.0;
    const long long n = std::llround(held);
    std::string digits = std::to_string(n < 0 ? -n : n);
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), '0');
    return n < 0 ? "-" + digits : digits;
}

}  // namespace vindle::results

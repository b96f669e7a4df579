#include "fx/lifetime_components.hpp"

#include <cmath>

#include "engine/anim/tween.hpp"
#include "engine/core/log.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace vindle {

void DelayedDestroyer::Start() {
    // A timer of the tween system rather than a routine: routines stop while the object is
    // hidden, and the destruction is due all the same. Tied to the object, so destroying it
    // earlier ends the timer too.
    const float seconds = std::isfinite(desTime) && desTime > 0 ? desTime : 0;
    eng::SceneObject& object = GetSceneObject();
    eng::NewSequence()
        .AppendInterval(seconds)
        .OnComplete([&object] { eng::Destroy(object); })
        .SetTarget(object);
}

void ObjectDestroy::OnEnable() {
    StopRoutine(pending_);
    pending_ = StartRoutine(HideAfterWait(), "HideAfterWait");
}

eng::Routine ObjectDestroy::HideAfterWait() {
    co_await eng::WaitForSeconds(Wait);
    pending_ = {};
    GetSceneObject().SetActive(false);
}

void WaitForAnim::Awake() {
    if (!thisAnim)
        thisAnim = GetSceneObject().GetComponent<eng::Animation>();
}

void WaitForAnim::LateUpdate() {
    const eng::Animation* animation = thisAnim.Get();
    if (!animation) {
        if (!reported_)
            eng::Log::Error("WaitForAnim '{}': no animation to wait for", Name());
        reported_ = true;
        return;
    }
    if (!animation->IsPlaying())
        GetSceneObject().SetActive(false);
}

}  // namespace vindle

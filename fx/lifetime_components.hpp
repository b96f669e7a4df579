#pragma once
// Components that end their object's show on a timer or with its animation, on game time:
//   DelayedDestroyer  destroys its object desTime seconds after it was first active, whether
//                     or not it is shown meanwhile
//   ObjectDestroy     hides (deactivates, never destroys) its object Wait seconds after each
//                     enable; enabling it again starts the wait over
//   WaitForAnim       hides its object once its animation has stopped playing, checked after
//                     every frame's updates

#include "engine/anim/animation.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/routine_handle.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"

namespace vindle {

class DelayedDestroyer final : public eng::Component {
public:
    /// Seconds; zero, negative or not a number destroys it in the next frame.
    float desTime = 1;

    void Start() override;
};

class ObjectDestroy final : public eng::Component {
public:
    /// Seconds of game time.
    float Wait = 1;

    void OnEnable() override;

private:
    eng::Routine HideAfterWait();

    eng::RoutineHandle pending_;
};

class WaitForAnim final : public eng::Component {
public:
    /// The object's own animation, taken when it wakes unless set.
    eng::Ref<eng::Animation> thisAnim;

    void Awake() override;

protected:
    void LateUpdate() override;

private:
    bool reported_ = false;
};

}  // namespace vindle

#pragma once
// What lets animations reach code, and decoration that varies them:
//   AnimationEvent   a clip's events call InvokEvent (its authored callbacks) or
//                    PlayAnimation(name) (a clip of thisAnim)
//   Delayer          on entering its animator state, plays at a speed drawn between 1 / min
//                    and 1 / max, so a loop of many copies falls out of step
//   DelayRestarter   on entering its state, back to speed 1
//   Randomator       on entering its state, sets the int "Random" to a draw from 0 to
//                    numberOfStates - 1
// Draws come from the cosmetic generator.

#include <string_view>

#include "engine/anim/animation.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/message_table.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/ui/selectable.hpp"

namespace vindle {

class AnimationEvent final : public eng::Component, public eng::MessageReceiver {
public:
    eng::UiEvent<> thisEvent;
    /// The animation PlayAnimation plays on; none: the object's own, taken when it wakes.
    eng::Ref<eng::Animation> thisAnim;

    void InvokEvent();
    void PlayAnimation(std::string_view animName);

    void Awake() override;
    const eng::MessageTable& Messages() const override;
};

class Delayer final : public eng::StateBehaviour {
public:
    /// Seconds; both above zero, else the speed is left as it is (logged).
    float min = 1;
    float max = 2;

    void OnStateEnter(eng::Animator& animator) override;
};

class DelayRestarter final : public eng::StateBehaviour {
public:
    void OnStateEnter(eng::Animator& animator) override;
};

class Randomator final : public eng::StateBehaviour {
public:
    static constexpr std::string_view kParameter = "Random";
    /// At least 1; fewer writes 0.
    int numberOfStates = 1;

    void OnStateEnter(eng::Animator& animator) override;
};

}  // namespace vindle

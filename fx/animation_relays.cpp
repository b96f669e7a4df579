/*
 * Handlers that the animation system calls: a component that clip events reach by name, and three
 * state behaviours that change the animator on entering a state.
 */
#include "fx/animation_relays.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/scene_object.hpp"

namespace vindle {

void AnimationEvent::Awake() {
    if (!thisAnim)
        thisAnim = GetSceneObject().GetComponent<eng::Animation>();
}

void AnimationEvent::InvokEvent() {
    thisEvent.Invoke();
}

void AnimationEvent::PlayAnimation(std::string_view animName) {
    eng::Animation* animation = thisAnim.Get();
    if (!animation) {
        eng::Log::Error("AnimationEvent '{}': no animation to play '{}' on", Name(), animName);
        return;
    }
    animation->Play(animName);
}

// Clip events find methods by these strings, so renaming an entry breaks the clips that use it.
// The table is static and shared by all instances.
const eng::MessageTable& AnimationEvent::Messages() const {
    static constexpr eng::MessageTable::Entry entries[] = {
        eng::Message<&AnimationEvent::InvokEvent>("InvokEvent"),
        eng::Message<&AnimationEvent::PlayAnimation>("PlayAnimation"),
    };
    static constexpr eng::MessageTable table{entries};
    return table;
}

void Delayer::OnStateEnter(eng::Animator& animator) {
    // Written as a negation so that NaN fails too. An infinite max would give speed 0 and freeze
    // the state.
    if (!(min > 0 && max > 0) || !std::isfinite(min) || !std::isfinite(max)) {
        eng::Log::Error("Delayer on '{}': min {} and max {} must be above zero seconds",
                        animator.Name(), min, max);
        return;
    }
    // With min 1 and max 2 the speed lies between 1 and 0.5, so a one-second clip takes one to two
    // seconds.
    animator.SetSpeed(eng::Random::Range(1 / min, 1 / max));
}

void DelayRestarter::OnStateEnter(eng::Animator& animator) {
    animator.SetSpeed(1);
}

void Randomator::OnStateEnter(eng::Animator& animator) {
    animator.SetInteger(kParameter, eng::Random::Range(0, numberOfStates));
}

}  // namespace vindle

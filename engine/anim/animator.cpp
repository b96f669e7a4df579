#include "engine/anim/animator.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"

namespace eng {

int Animator::StateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int Animator::TriggerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < triggers_.size(); ++i)
        if (triggers_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void Animator::AddState(std::string name, std::shared_ptr<const AnimationClip> clip) {
    const int i = StateIndex(name);
    if (i >= 0) {
        states_[static_cast<std::size_t>(i)].clip = std::move(clip);
        return;
    }
    states_.push_back({std::move(name), std::move(clip)});
}

bool Animator::AddState(std::string name, std::string_view clipName) {
    auto clip = AnimationClips::Find(clipName);
    if (!clip)
        return false;
    AddState(std::move(name), std::move(clip));
    return true;
}

void Animator::AddTransition(std::string_view from, std::string_view trigger, std::string_view to) {
    const int f = from == kAnyState ? -1 : StateIndex(from);
    const int t = StateIndex(to);
    if ((f < 0 && from != kAnyState) || t < 0) {
        Log::Error("Animator on '{}': transition {} -> {} names a state it does not have", Name(),
                   from, to);
        return;
    }
    int trig = TriggerIndex(trigger);
    if (trig < 0) {
        triggers_.push_back({std::string(trigger), false});
        trig = static_cast<int>(triggers_.size()) - 1;
    }
    transitions_.push_back({f, trig, t});
}

void Animator::SetDefaultState(std::string_view name) {
    const int i = StateIndex(name);
    if (i < 0) {
        Log::Error("Animator on '{}' has no state '{}' to make its default", Name(), name);
        return;
    }
    default_ = i;
}

void Animator::SetTrigger(std::string_view name) {
    const int i = TriggerIndex(name);
    if (i < 0) {
        if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
            warned_.emplace_back(name);
            Log::Warning("Animator on '{}' has no trigger '{}'", Name(), name);
        }
        return;
    }
    triggers_[static_cast<std::size_t>(i)].set = true;
}

void Animator::ResetTrigger(std::string_view name) {
    const int i = TriggerIndex(name);
    if (i >= 0)
        triggers_[static_cast<std::size_t>(i)].set = false;
}

std::string_view Animator::CurrentState() const {
    return current_ >= 0 ? std::string_view(states_[static_cast<std::size_t>(current_)].name)
                         : std::string_view();
}

void Animator::Enter(int state) {
    current_ = state;
    const auto& clip = states_[static_cast<std::size_t>(state)].clip;
    if (clip)
        player_.Play(GetSceneObject(), clip);
    else
        player_.Stop();
}

void Animator::OnEnable() {
    StartDriving();
    if (!states_.empty())
        Enter(std::min(default_, static_cast<int>(states_.size()) - 1));
}

void Animator::OnDisable() {
    StopDriving();
    player_.Stop();
}

void Animator::AnimateStep(float dt) {
    // States added after it became active: it still starts in its default state.
    if (current_ < 0 && !states_.empty())
        Enter(std::min(default_, static_cast<int>(states_.size()) - 1));
    if (current_ >= 0) {
        for (const Transition& t : transitions_) {
            Trigger& trigger = triggers_[static_cast<std::size_t>(t.trigger)];
            if (trigger.set && (t.from < 0 || t.from == current_)) {
                trigger.set = false;
                Enter(t.to);
                break;
            }
        }
    }
    player_.Step(dt, *this);
}

}  // namespace eng

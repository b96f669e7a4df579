#pragma once
// Timelines of the classic game. A timeline (AnimationGroupController) runs in one direction at
// a time; each of its groups shows its animators (trigger "Show") once the run reaches the
// group's in-time, or hides them ("Hide") at its out-time. When the run has lasted as long as
// its longest group, it stops and sends a message by name, with or without one bool, to its
// receiver: that is how the controller chains its steps.
//
// Groups are shared between timelines (std::shared_ptr); their showed/hided flags keep a group
// from being shown, or hidden, twice in a row whichever timeline asks.
//
// The end message is sent last: a receiver may clear, refill or restart the sending timeline
// (the next level's build clears the level's own timeline from inside its end message).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"

namespace vindle::classic {

enum class AnimationType : std::uint8_t { In = 0, Out = 1 };

class AnimationGroup {
public:
    /// A negative time (or NaN) means never.
    AnimationGroup(float in, float out, bool canRemove)
        : timeIn(in), timeOut(out), removable(canRemove) {}

    float timeIn;
    float timeOut;
    /// Clearing the group destroys its animators' objects.
    bool removable;
    bool showed = false;
    bool hided = false;

    /// Appends even a missing animator (logging "null animation"), so counts stay as built.
    AnimationGroup& AddAnimation(eng::Animator* animator);
    void CheckTime(float time, AnimationType type);
    void Show();
    void Hide();
    /// Only a removable group destroys its animators' objects and forgets them.
    void Clear();

    /// The animators as added; a destroyed one reads as gone.
    std::size_t Count() const { return animations_.size(); }
    eng::Animator* At(std::size_t i) const { return animations_[i].animator.Get(); }

private:
    struct Entry {
        eng::Ref<eng::Animator> animator;
        /// Kept to name an animator whose object is gone.
        std::string objectName;
    };
    void Trigger(std::string_view trigger);

    std::vector<Entry> animations_;
};

using AnimationGroupRef = std::shared_ptr<AnimationGroup>;

class AnimationGroupController final : public eng::Component {
public:
    std::vector<AnimationGroupRef> animationGroups;
    float timer = 0;
    bool isStart = false;
    AnimationType type = AnimationType::In;
    /// Lengths of an in-run and an out-run.
    float overTimeIn = 0;
    float overTimeOut = 0;
    eng::Ref<eng::SceneObject> receiverIn;
    eng::Ref<eng::SceneObject> receiverOut;
    std::string methodNameIn;
    std::string methodNameOut;
    /// None: the message goes without an argument.
    std::optional<bool> valueIn;
    std::optional<bool> valueOut;

    AnimationGroupController& SetReceivers(eng::SceneObject* in, eng::SceneObject* out);
    AnimationGroupController& SetMethodNames(std::string in, std::string out);
    AnimationGroupController& SetValues(std::optional<bool> in, std::optional<bool> out);
    /// Once per group object; the lengths grow to the group's times as they are now.
    AnimationGroupController& AddAnimationGroup(const AnimationGroupRef& group);
    /// Stops the run, clears every group (removable ones lose their objects), empties the list
    /// and the lengths; receivers, names and values stay.
    void Clear();
    /// Keeps the timer: a run started during another goes on from where it is.
    void StartTimer(AnimationType runType);

    void Update() override;
};

}  // namespace vindle::classic

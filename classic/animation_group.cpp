/*
 * Advances a timeline's clock each frame and sends Show or Hide triggers to groups of animators
 * when their times come. StartTimer only sets the direction and the running flag. Update then adds
 * the frame time and hands the total to each group's CheckTime, which calls Show or Hide, and
 * these reach the animators through Trigger. The adding and setting methods return their own
 * object, so a timeline can be set up in one chained expression.
 */
#include "classic/animation_group.hpp"

#include "engine/anim/message_table.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/world.hpp"

namespace vindle::classic {

AnimationGroup& AnimationGroup::AddAnimation(eng::Animator* animator) {
    if (!animator)
        eng::Log::Info("null animation");
    // An entry made from null has an empty name, which is how Trigger later tells an animator that
    // was never there from one that was destroyed.
    animations_.push_back({animator, animator ? animator->Name() : std::string()});
    return *this;
}

void AnimationGroup::CheckTime(float time, AnimationType type) {
    if (type == AnimationType::Out) {
        // A group that was never shown can still be hidden, since hided starts false. With timeOut
        // at -1 this test passes on each check, and the guard in Hide turns the call away without
        // touching the flags.
        if (time >= timeOut && !hided)
            Hide();
    } else if (time >= timeIn && !showed) {
        Show();
    }
}

void AnimationGroup::Trigger(std::string_view trigger) {
    for (const Entry& entry : animations_) {
        if (eng::Animator* animator = entry.animator.Get())
            animator->SetTrigger(trigger);
        else
            eng::Log::Info("{}", entry.objectName.empty() ? "null animation" : entry.objectName);
    }
}

void AnimationGroup::Show() {
    // Written so that NaN, like a negative time, means never.
    if (!(timeIn >= 0))
        return;
    Trigger("Show");
    showed = true;
    hided = false;
}

void AnimationGroup::Hide() {
    if (!(timeOut >= 0))
        return;
    Trigger("Hide");
    showed = false;
    hided = true;
}

void AnimationGroup::Clear() {
    // A group that is not removable keeps its flags as well as its animators, so one already shown
    // gets no second Show until it has been hidden.
    if (!removable)
        return;
    for (const Entry& entry : animations_)
        if (eng::Animator* animator = entry.animator.Get())
            eng::Destroy(animator->GetSceneObject());
    animations_.clear();
    showed = false;
    hided = true;
}

AnimationGroupController& AnimationGroupController::SetReceivers(eng::SceneObject* in,
                                                                 eng::SceneObject* out) {
    receiverIn = in;
    receiverOut = out;
    return *this;
}

AnimationGroupController& AnimationGroupController::SetMethodNames(std::string in,
                                                                   std::string out) {
    methodNameIn = std::move(in);
    methodNameOut = std::move(out);
    return *this;
}

AnimationGroupController& AnimationGroupController::SetValues(std::optional<bool> in,
                                                              std::optional<bool> out) {
    valueIn = in;
    valueOut = out;
    return *this;
}

AnimationGroupController& AnimationGroupController::AddAnimationGroup(
    const AnimationGroupRef& group) {
    if (!group)
        return *this;
    for (const AnimationGroupRef& g : animationGroups)
        if (g == group)
            return *this;
    animationGroups.push_back(group);
    // Lengths only grow: in-times of 0.5, 2 and -1 give 2, and a group that is never shown leaves
    // the starting 0 alone.
    if (group->timeIn > overTimeIn)
        overTimeIn = group->timeIn;
    if (group->timeOut > overTimeOut)
        overTimeOut = group->timeOut;
    return *this;
}

void AnimationGroupController::Clear() {
    isStart = false;
    timer = 0;
    // Taken out first: clearing a group destroys objects, which may reach back here.
    std::vector<AnimationGroupRef> groups = std::move(animationGroups);
    animationGroups.clear();
    overTimeIn = 0;
    overTimeOut = 0;
    // The list and lengths were reset before this loop, so a group added while it runs is kept
    // together with its length.
    for (const AnimationGroupRef& g : groups)
        g->Clear();
}

void AnimationGroupController::StartTimer(AnimationType runType) {
    type = runType;
    isStart = true;
}

void AnimationGroupController::Update() {
    if (!isStart)
        return;
    timer += eng::Time::DeltaTime();
    // The direction is read once, so a StartTimer call made from within a group's check cannot
    // switch this frame's run halfway.
    const AnimationType runType = type;
    // By index: a group's animators may be shown by code that adds groups to this timeline.
    for (std::size_t i = 0; i < animationGroups.size(); ++i) {
        // The copied pointer keeps the group alive even if its check empties or regrows the list.
        const AnimationGroupRef group = animationGroups[i];
        group->CheckTime(timer, runType);
    }
    const bool in = runType == AnimationType::In;
    // Groups are checked before this test, so one whose time equals the run's length still fires
    // on the last frame. A length of 0 ends the run on its first update.
    if (timer < (in ? overTimeIn : overTimeOut))
        return;
    isStart = false;
    timer = 0;
    eng::SceneObject* receiver = (in ? receiverIn : receiverOut).Get();
    const std::string& method = in ? methodNameIn : methodNameOut;
    if (!receiver || method.empty())
        return;
    // Copied: the receiver may change this timeline's names and values.
    const std::string name = method;
    const std::optional<bool> value = in ? valueIn : valueOut;
    eng::MessageArgs args;
    if (value)
        args.intParameter = *value ? 1 : 0;
    if (eng::SendMessage(*receiver, name, args) == 0)
        eng::Log::Error("Timeline on '{}': nobody on '{}' takes '{}'", Name(), receiver->Name(),
                        name);
}

}  // namespace vindle::classic

/*
 * Plays one clip at a time on an object: binds its curves to transforms and colour components,
 * then advances a play head that writes the pose and sends the events it passes. Play does the
 * binding, and Step moves the time, wraps or clamps it, and hands it to Sample and Fire. Both of
 * those can run code that calls Play or Stop on this same player, replacing the clip and targets
 * underneath them. The serial counter guards against that: Step takes a copy, and Sample and Fire
 * return false once it differs, which ends the step.
 */
#include "engine/anim/clip_player.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/anim/color_target.hpp"
#include "engine/anim/message_table.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/transform.hpp"

namespace eng::detail {

namespace {

// Curves of one group on one object share a getter and setter, so Sample can write them in a
// single call.
enum class Group { Position, Euler, Scale, Color, Active };

Group GroupOf(AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::LocalPositionX:
        case AnimatedProperty::LocalPositionY:
        case AnimatedProperty::LocalPositionZ:
            return Group::Position;
        case AnimatedProperty::LocalEulerX:
        case AnimatedProperty::LocalEulerY:
        case AnimatedProperty::LocalEulerZ:
            return Group::Euler;
        case AnimatedProperty::LocalScaleX:
        case AnimatedProperty::LocalScaleY:
        case AnimatedProperty::LocalScaleZ:
            return Group::Scale;
        case AnimatedProperty::ColorR:
        case AnimatedProperty::ColorG:
        case AnimatedProperty::ColorB:
        case AnimatedProperty::ColorA:
            return Group::Color;
        case AnimatedProperty::Active:
            break;
    }
    return Group::Active;
}

// Relies on the position, Euler and scale enumerators being contiguous, each triple in X, Y, Z
// order: an offset of 4 from LocalPositionX gives 4 % 3 = 1, the y axis. Reordering the enum would
// silently write the wrong axis.
float& AxisOf(Vec3& v, AnimatedProperty p) {
    const int axis = (static_cast<int>(p) - static_cast<int>(AnimatedProperty::LocalPositionX)) % 3;
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

float& ChannelOf(Color& c, AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::ColorR:
            return c.r;
        case AnimatedProperty::ColorG:
            return c.g;
        case AnimatedProperty::ColorB:
            return c.b;
        default:
            return c.a;
    }
}

// True only the first time a key is seen. The list outlives Play, so replaying a clip with a
// missing path does not log again.
bool Warn(std::vector<std::string>& warned, std::string key) {
    if (std::find(warned.begin(), warned.end(), key) != warned.end())
        return false;
    warned.push_back(std::move(key));
    return true;
}

}  // namespace

void ClipPlayer::Play(const SceneObject& root, std::shared_ptr<const AnimationClip> clip) {
    // Tells a Step further up the call stack that its clip and targets are no longer current.
    ++serial_;
    clip_ = std::move(clip);
    playing_ = clip_ != nullptr;
    fresh_ = true;
    playFrame_ = Time::FrameCount();
    time_ = 0;
    if (!clip_)
        return;
    const auto curves = clip_->Curves();
    // Sized to the curves even when some fail to bind, because Sample indexes targets and curves
    // alike; an unbound entry keeps its default handle.
    targets_.assign(curves.size(), Target{});
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const CurveBinding& b = curves[i];
        Transform* t = b.path.empty() ? &root.GetTransform() : root.GetTransform().Find(b.path);
        if (!t) {
            if (Warn(warned_, clip_->Name() + "/" + b.path))
                Log::Error("Animation clip '{}' on '{}': no object at '{}'", clip_->Name(),
                           root.Name(), b.path);
            continue;
        }
        // Stored as a handle and resolved again on every sample, where a null result skips the
        // curves.
        targets_[i].transform = t->Handle();
        if (GroupOf(b.property) != Group::Color)
            continue;
        // Casts across from the interface to the component, since the handle comes from Component.
        // The result is also null when no colour target was found.
        auto* target = dynamic_cast<Component*>(t->GetSceneObject().GetComponent<IColorTarget>());
        if (target)
            targets_[i].color = target->Handle();
        else if (Warn(warned_, clip_->Name() + "/" + b.path + "#color"))
            Log::Error("Animation clip '{}' on '{}': '{}' has no colour to animate", clip_->Name(),
                       root.Name(), b.path.empty() ? root.Name() : b.path);
    }
}

// The clip and time are kept, so Clip() and Time() still answer after a stop.
void ClipPlayer::Stop() {
    ++serial_;
    playing_ = false;
    fresh_ = false;
}

void ClipPlayer::Step(float dt, Component& owner) {
    if (!playing_ || !clip_)
        return;
    // Held here: an event may play another clip and drop the player's hold on this one.
    const std::shared_ptr<const AnimationClip> clip = clip_;
    // A counter also catches a restart of the same clip, which comparing clip pointers would miss.
    const std::uint64_t serial = serial_;
    const float length = clip->Length();
    double from, t;
    if (fresh_) {
        // Time 0 is the frame of Play, as for tweens and waits: a clip played before this
        // frame (or after its animate phase) has already run one frame's time.
        fresh_ = false;
        from = -1;  // so events at 0 fire
        t = playFrame_ == Time::FrameCount() || !(dt > 0) ? 0 : dt;
    } else {
        from = time_;
        t = time_ + (dt > 0 ? dt : 0);
    }
    // Times are compared at the precision clip lengths are written in.
    if (clip->GetWrapMode() == WrapMode::Loop && length > 0) {
        // With length 1, a head at 0.9 and dt 0.25, t is 1.15: events in (0.9, 1] fire here, t
        // becomes 0.15, and from = -1 lets events at 0 fire in the new pass below. Events fired
        // here run before this step's pose is written.
        for (int passes = 0; static_cast<float>(t) >= length; ++passes) {
            // A frame longer than many passes skips their events rather than stall.
            if (passes < 16 && !Fire(static_cast<float>(from), length, owner, serial))
                return;
            t -= length;
            from = -1;
            if (passes >= 16)
                t = std::fmod(t, static_cast<double>(length));
        }
    } else if (static_cast<float>(t) >= length) {
        // A looping clip of length 0 also lands here and ends after one step, as wrapping it would
        // never finish.
        t = length;
        // Cleared before Sample and Fire, so a receiver that calls Play is not undone afterwards.
        // ClampForever keeps stepping at the end, but its end events do not repeat because Fire
        // excludes `from`.
        if (clip->GetWrapMode() != WrapMode::ClampForever)
            playing_ = false;
    }
    time_ = t;
    // The pose goes first, so receivers of these events see the object as it is at t.
    if (Sample(static_cast<float>(t), serial))
        Fire(static_cast<float>(from), static_cast<float>(t), owner, serial);
}

bool ClipPlayer::Sample(float t, std::uint64_t serial) {
    const auto curves = clip_->Curves();
    for (std::size_t i = 0; i < curves.size();) {
        const Group group = GroupOf(curves[i].property);
        std::size_t j = i + 1;
        // Gathers only adjacent curves with the same path and group. Position X and Y side by side
        // become one read and one write, and z keeps its current value.
        while (j < curves.size() && curves[j].path == curves[i].path &&
               GroupOf(curves[j].property) == group)
            ++j;
        auto* transform = static_cast<Transform*>(Resolve(targets_[i].transform));
        if (transform) {
            switch (group) {
                case Group::Position:
                case Group::Euler:
                case Group::Scale: {
                    Vec3 v = group == Group::Position ? transform->LocalPosition()
                             : group == Group::Euler  ? transform->LocalEulerAngles()
                                                      : transform->LocalScale();
                    for (std::size_t k = i; k < j; ++k)
                        AxisOf(v, curves[k].property) = curves[k].curve.Evaluate(t);
                    if (group == Group::Position)
                        transform->SetLocalPosition(v);
                    else if (group == Group::Euler)
                        transform->SetLocalEulerAngles(v);
                    else
                        transform->SetLocalScale(v);
                    break;
                }
                case Group::Color:
                    if (auto* target = dynamic_cast<IColorTarget*>(Resolve(targets_[i].color))) {
                        Color c = target->GetColor();
                        for (std::size_t k = i; k < j; ++k)
                            ChannelOf(c, curves[k].property) = curves[k].curve.Evaluate(t);
                        target->SetColor(c);
                    }
                    break;
                case Group::Active: {
                    SceneObject& object = transform->GetSceneObject();
                    const bool active = curves[i].curve.Evaluate(t) >= 0.5f;
                    // Only a real change is passed on. If Play or Stop ran during SetActive,
                    // `curves` and `targets_` may belong to another clip, so the loop must not
                    // continue.
                    if (object.ActiveSelf() != active) {
                        object.SetActive(active);
                        if (serial_ != serial)
                            return false;
                    }
                    break;
                }
            }
        }
        i = j;
    }
    return true;
}

bool ClipPlayer::Fire(float from, float to, Component& owner, std::uint64_t serial) {
    const auto events = clip_->Events();
    // Covers times after `from` up to and including `to`, and needs events sorted by time.
    // Stepping 0.5 to 1.0 skips an event at 0.5, already fired by the previous step, and fires one
    // at 1.0.
    auto it = std::upper_bound(events.begin(), events.end(), from,
                               [](float f, const AnimationEvent& e) { return f < e.time; });
    for (; it != events.end() && it->time <= to; ++it) {
        const AnimationEvent& e = *it;
        SceneObject& object = owner.GetSceneObject();
        int called = 0;
        try {
            called = SendMessage(object, e.functionName,
                                 {e.floatParameter, e.intParameter, e.stringParameter});
        } catch (const std::exception& ex) {
            // Differs from 0, so a handler that threw is not also reported as having no receiver.
            called = -1;
            Log::Error("Exception in animation event '{}' of clip '{}' on '{}': {}", e.functionName,
                       clip_->Name(), object.Name(), ex.what());
        } catch (...) {
            called = -1;
            Log::Error("Exception in animation event '{}' of clip '{}' on '{}'", e.functionName,
                       clip_->Name(), object.Name());
        }
        if (called == 0 && Warn(warned_, e.functionName))
            Log::Error("Animation event '{}' of clip '{}' on '{}': no component takes it",
                       e.functionName, clip_->Name(), object.Name());
        if (serial_ != serial || !IsAlive(&owner))
            return false;
    }
    return true;
}

}  // namespace eng::detail

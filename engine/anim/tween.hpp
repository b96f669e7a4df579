#pragma once
// Tweens: a value driven from where it is to a target over time, eased, by the running engine's
// TweenSystem in the animate phase of each frame.
//
//   DOMoveY(board, 4, 0.35f).SetEase(Ease::OutBack).OnComplete([this] { Landed(); });
//   co_await DOScale(ring, 10.39f, 4).WaitForCompletion();
//
// A Tween is a small handle (like a Ref): copy it freely. Once the tween completes or is killed
// the handle reads as inactive and every call on it does nothing, so a kept handle is always
// safe. Tweens start by themselves: the frame after they are made is their first step, and the
// start value is read when the delay has passed. Settings should be made right after creation.
// A tween whose target (the transform, colour target or SetTarget object) is destroyed is killed
// silently. Callbacks run on the main thread inside the animate phase; an exception escaping one
// is logged and the frame goes on. Main thread only.

#include <cstdint>
#include <utility>

#include "engine/anim/animation_curve.hpp"
#include "engine/anim/color_target.hpp"
#include "engine/anim/ease.hpp"
#include "engine/anim/inplace_function.hpp"
#include "engine/core/math.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/object.hpp"

namespace eng {

class Transform;

enum class LoopType : std::uint8_t {
    Restart,      // every loop runs from the start value again
    Yoyo,         // forward, then back along the same path
    Incremental,  // every loop adds the change once more
};

using TweenCallback = InplaceFunction<void()>;
/// Writes the current value's components (1 for a float, up to 4 for a colour).
using TweenGetter = InplaceFunction<void(float* out)>;
using TweenSetter = InplaceFunction<void(const float* in)>;

class Tween {
public:
    /// Refers to no tween: inactive.
    Tween() = default;

    /// Unset means the default ease, OutQuad. For Back the first value is the overshoot, for
    /// Elastic the amplitude with the period in seconds (see EvaluateEase).
    Tween SetEase(Ease ease, float overshootOrAmplitude = kDefaultOvershoot,
                  float period = 0) const;
    /// The curve is copied; its time runs from 0 to its last key over the tween.
    Tween SetEase(const AnimationCurve& curve) const;
    /// Seconds before the first loop starts; the start value is read when it has passed.
    Tween SetDelay(float seconds) const;
    /// `loops` runs in all (-1: for ever; 0 counts as 1). Inside a sequence -1 counts as 1.
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
    /// Unscaled tweens run on real time, also at time scale 0.
    Tween SetUpdate(bool unscaled) const;
    /// The end value is taken as a change from the start value.
    Tween SetRelative(bool relative = true) const;
    /// Ties the tween to an object: killed silently when it is destroyed, and found by
    /// KillTweensOf. Shortcuts on transforms and colour targets set this themselves.
    Tween SetTarget(const Object& target) const;
    /// Runs once, when the tween reaches its end (also through Complete), never after Kill.
    Tween OnComplete(TweenCallback callback) const;
    /// Runs after every step that changed the value.
    Tween OnUpdate(TweenCallback callback) const;

    /// Stops the tween where it is; with `complete`, it first jumps to its end as Complete does.
    void Kill(bool complete = false) const;
    /// Jumps to the end value (of the current loop, for endless loops), runs OnComplete and
    /// ends the tween.
    void Complete() const;
    void Pause() const;
    void Play() const;

    /// Neither completed nor killed, and its target (if any) not destroyed. A tween inside a
    /// sequence is active while its sequence is.
    bool IsActive() const;
    /// Active and not paused (waiting out a delay counts as playing).
    bool IsPlaying() const;
    /// Completed or killed; what WaitUntilDone looks at.
    bool IsDone() const { return !IsActive(); }
    /// `co_await tween.WaitForCompletion();` resumes once the tween completed or was killed.
    /// The wait refers to this handle, which must outlive it (a temporary in the co_await
    /// expression does).
    DoneWait WaitForCompletion() const { return WaitUntilDone(*this); }

    friend bool operator==(const Tween&, const Tween&) = default;

protected:
    friend class TweenSystem;
    Tween(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}

    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

/// A timeline of tweens, intervals and callbacks, played as one tween. Build it right after
/// NewSequence, before its first step, from tweens already set up: a tween added to it is
/// driven by it from then on. Its own delay and loops are part of its span; SetUpdate, Pause
/// and Complete on it are ignored; Kill stops it where it is while the sequence goes on. A
/// tween's start value is read when the play head reaches it. The timeline runs linearly: an
/// ease set on a sequence is ignored. A refused addition is logged and leaves the tween alone.
class Sequence : public Tween {
public:
    Sequence() = default;

    /// At the end of the timeline.
    Sequence Append(Tween tween) const;
    /// At the same time as the last tween, interval or callback added.
    Sequence Join(Tween tween) const;
    /// At `atPosition` seconds into the timeline.
    Sequence Insert(float atPosition, Tween tween) const;
    Sequence AppendInterval(float seconds) const;
    /// Runs when the play head reaches the end of the timeline so far.
    Sequence AppendCallback(TweenCallback callback) const;

    Sequence SetDelay(float seconds) const {
        Tween::SetDelay(seconds);
        return *this;
    }
    Sequence SetLoops(int loops, LoopType type = LoopType::Restart) const {
        Tween::SetLoops(loops, type);
        return *this;
    }
    Sequence SetUpdate(bool unscaled) const {
        Tween::SetUpdate(unscaled);
        return *this;
    }
    Sequence SetTarget(const Object& target) const {
        Tween::SetTarget(target);
        return *this;
    }
    Sequence OnComplete(TweenCallback callback) const {
        Tween::OnComplete(std::move(callback));
        return *this;
    }
    Sequence OnUpdate(TweenCallback callback) const {
        Tween::OnUpdate(std::move(callback));
        return *this;
    }

private:
    friend class TweenSystem;
    friend Sequence NewSequence();
    explicit Sequence(Tween tween) : Tween(tween) {}
};

/// An empty sequence in the running engine. Throws std::logic_error without one.
Sequence NewSequence();

// --- Transform shortcuts. Each throws std::logic_error without a running engine. ----------------

Tween DOMove(Transform& transform, Vec3 to, float duration);
Tween DOLocalMove(Transform& transform, Vec3 to, float duration);
Tween DOMoveX(Transform& transform, float to, float duration);
Tween DOMoveY(Transform& transform, float to, float duration);
Tween DOLocalMoveX(Transform& transform, float to, float duration);
Tween DOLocalMoveY(Transform& transform, float to, float duration);
Tween DOLocalMoveZ(Transform& transform, float to, float duration);
/// Euler angles in degrees. Each angle takes the shorter way round; relative tweens turn by
/// exactly the given angles, beyond 360 if asked.
Tween DORotate(Transform& transform, Vec3 to, float duration);
Tween DOLocalRotate(Transform& transform, Vec3 to, float duration);
/// The local scale.
Tween DOScale(Transform& transform, float to, float duration);
Tween DOScale(Transform& transform, Vec3 to, float duration);

/// A colour through its plug-in; ties the tween to the target when it is an engine object.
/// A target that is not one must outlive the tween.
Tween DOColor(IColorTarget& target, Color to, float duration);

/// Shakes the local position in the x-y plane: about vibrato x duration swings whose directions
/// turn by 180 degrees give or take up to `randomness` degrees, shrinking to nothing with
/// `fadeOut`, ending exactly where it started. The directions come from the cosmetic generator
/// (Random::), drawn when the tween is made, so a seed replays the same shake.
Tween DOShakePosition(Transform& transform, float duration, float strength = 1, int vibrato = 10,
                      float randomness = 90, bool fadeOut = true);
/// Per-axis strength (x and y).
Tween DOShakePosition(Transform& transform, float duration, Vec3 strength, int vibrato = 10,
                      float randomness = 90, bool fadeOut = true);
/// Shakes the local rotation about z by up to `strength` degrees.
Tween DOShakeRotation(Transform& transform, float duration, float strength = 90, int vibrato = 10,
                      float randomness = 90, bool fadeOut = true);

/// Kills every tween tied to `target` (or, for a scene object, to one of its components); with
/// `complete` they first jump to their end. Returns how many were killed.
int KillTweensOf(const Object& target, bool complete = false);

// --- Tweens over a getter and a setter
// ------------------------------------------------------------

namespace detail {

enum class TweenerKind : std::uint8_t { Value, Angles, ShakePosition, ShakeRotation };

struct TweenerSetup {
    TweenGetter get;
    TweenSetter set;
    int count = 1;  // components, 1 to 4
    float end[4] = {0, 0, 0, 0};
    float duration = 0;
    TweenerKind kind = TweenerKind::Value;
    ObjectHandle target{};
    // Shakes only.
    float strength[2] = {0, 0};
    int vibrato = 10;
    float randomness = 90;
    bool fadeOut = true;
};

/// Throws std::logic_error without a running engine.
Tween StartTweener(TweenerSetup&& setup);

inline void Pack(float* out, float v) {
    out[0] = v;
}
inline void Pack(float* out, Vec2 v) {
    out[0] = v.x;
    out[1] = v.y;
}
inline void Pack(float* out, Vec3 v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
inline void Pack(float* out, Color v) {
    out[0] = v.r;
    out[1] = v.g;
    out[2] = v.b;
    out[3] = v.a;
}

template <class T>
struct TweenValue;
template <>
struct TweenValue<float> {
    static constexpr int kCount = 1;
    static float Unpack(const float* in) { return in[0]; }
};
template <>
struct TweenValue<Vec2> {
    static constexpr int kCount = 2;
    static Vec2 Unpack(const float* in) { return {in[0], in[1]}; }
};
template <>
struct TweenValue<Vec3> {
    static constexpr int kCount = 3;
    static Vec3 Unpack(const float* in) { return {in[0], in[1], in[2]}; }
};
template <>
struct TweenValue<Color> {
    static constexpr int kCount = 4;
    static Color Unpack(const float* in) { return {in[0], in[1], in[2], in[3]}; }
};

template <class T, class G, class S>
Tween TweenValueTo(G&& getter, S&& setter, T end, float duration) {
    TweenerSetup setup;
    setup.get = [g = std::forward<G>(getter)](float* out) mutable {
        Pack(out, static_cast<T>(g()));
    };
    setup.set = [s = std::forward<S>(setter)](const float* in) mutable {
        s(TweenValue<T>::Unpack(in));
    };
    setup.count = TweenValue<T>::kCount;
    Pack(setup.end, end);
    setup.duration = duration;
    return StartTweener(std::move(setup));
}

}  // namespace detail

/// Tweens whatever `getter` returns and `setter` takes (a float, Vec2, Vec3 or Color) to `end`:
///   TweenTo([this] { return size; }, [this](float s) { size = s; }, 11.5f, 0.3f);
/// Not tied to any object unless SetTarget is called: the captures must stay valid meanwhile.
template <class G, class S>
Tween TweenTo(G&& getter, S&& setter, float end, float duration) {
    return detail::TweenValueTo<float>(std::forward<G>(getter), std::forward<S>(setter), end,
                                       duration);
}
template <class G, class S>
Tween TweenTo(G&& getter, S&& setter, Vec2 end, float duration) {
    return detail::TweenValueTo<Vec2>(std::forward<G>(getter), std::forward<S>(setter), end,
                                      duration);
}
template <class G, class S>
Tween TweenTo(G&& getter, S&& setter, Vec3 end, float duration) {
    return detail::TweenValueTo<Vec3>(std::forward<G>(getter), std::forward<S>(setter), end,
                                      duration);
}
template <class G, class S>
Tween TweenTo(G&& getter, S&& setter, Color end, float duration) {
    return detail::TweenValueTo<Color>(std::forward<G>(getter), std::forward<S>(setter), end,
                                       duration);
}

}  // namespace eng

#pragma once
// What a Routine can wait on. These are immutable descriptors: the per-wait state lives in the
// awaiter inside the waiting frame, so one cached object (say a WaitForSeconds per duration)
// can serve many routines at once. Await them by const reference.

#include <concepts>
#include <functional>
#include <utility>

namespace eng {

/// Game (scaled) seconds: resumes in the first later frame where the scaled time since the wait
/// began reaches `seconds`. Zero, negative or NaN lasts exactly one frame.
class WaitForSeconds {
public:
    explicit constexpr WaitForSeconds(float seconds) noexcept : seconds_(seconds) {}
    constexpr float Seconds() const noexcept { return seconds_; }

private:
    float seconds_;
};

/// Real (unscaled) seconds; passes while the game is paused at time scale 0.
class WaitForSecondsRealtime {
public:
    explicit constexpr WaitForSecondsRealtime(float seconds) noexcept : seconds_(seconds) {}
    constexpr float Seconds() const noexcept { return seconds_; }

private:
    float seconds_;
};

/// Resumes in the next frame's routine phase.
struct NextFrame {};

/// Resumes at the end of the frame it was registered in, after rendering.
struct WaitForEndOfFrame {};

/// Resumes after the next fixed step. No fixed step runs at time scale 0.
struct WaitForFixedUpdate {};

/// Resumes in the first later frame where `condition` holds; it is first tested in the next
/// frame. An error thrown by the condition is rethrown in the routine.
class WaitUntil {
public:
    explicit WaitUntil(std::function<bool()> condition) : condition_(std::move(condition)) {}
    const std::function<bool()>& Condition() const noexcept { return condition_; }

private:
    std::function<bool()> condition_;
};

/// Resumes in the first later frame where `condition` no longer holds.
class WaitWhile {
public:
    explicit WaitWhile(std::function<bool()> condition) : condition_(std::move(condition)) {}
    const std::function<bool()>& Condition() const noexcept { return condition_; }

private:
    std::function<bool()> condition_;
};

/// Waits on anything with `bool IsDone() const` (a tween, a scene unload); made by
/// WaitUntilDone. It refers to the target, which must outlive the wait.
class DoneWait {
public:
    bool IsDone() const { return isDone_(target_); }

private:
    template <class T>
    friend DoneWait WaitUntilDone(const T& target);
    DoneWait(const void* target, bool (*isDone)(const void*)) : target_(target), isDone_(isDone) {}

    const void* target_;
    bool (*isDone_)(const void*);
};

template <class T>
concept HasIsDone = requires(const T& t) {
    { t.IsDone() } -> std::convertible_to<bool>;
};

/// Continues at once when `target` is already done, else is seen at most one frame late.
template <class T>
DoneWait WaitUntilDone(const T& target) {
    static_assert(HasIsDone<T>, "WaitUntilDone needs a bool IsDone() const");
    return DoneWait(&target, [](const void* t) {
        return static_cast<bool>(static_cast<const T*>(t)->IsDone());
    });
}

}  // namespace eng

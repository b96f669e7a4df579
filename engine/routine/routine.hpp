#pragma once
// Routine: a lazy, move-only coroutine run by the Scheduler over many frames.
//
// Inside a Routine, co_await:
//   - another Routine (an inline child): it runs at once, and a child that ends without
//     suspending continues the parent in the same step (costing no frame). The parent owns the
//     child's frame, and a child's error is rethrown at the parent's co_await. Pass it as an
//     rvalue.
//   - a wait from waits.hpp (by const reference: cached wait objects are fine);
//   - a RoutineHandle: resumes when that root routine ends; its error is rethrown here, and a
//     stopped target resumes normally;
//   - a Task<T>: gives the value or rethrows the error, seen at most one frame late;
//   - WaitUntilDone(x) for anything with `bool IsDone() const`.
// A stop that arrives while the routine runs takes effect at its next co_await.

#include <coroutine>
#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/routine/frame_pool.hpp"
#include "engine/routine/routine_handle.hpp"
#include "engine/routine/routine_record.hpp"
#include "engine/routine/task.hpp"
#include "engine/routine/waits.hpp"

namespace eng {

namespace detail {

// Every awaiter below parks its routine through the record and never resumes it itself; the
// scheduler resumes the leaf frame when the ready function says so.

struct FrameAwaiter {
    RoutineRecord* record;
    std::uint64_t since = 0;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> frame) noexcept {
        since = record->now->frameSerial;
        record->Park(frame, WaitPass::Frame, &Ready, this);
        return true;
    }
    void await_resume() const noexcept {}
    static bool Ready(void* self, const FrameState& now) noexcept {
        return now.frameSerial > static_cast<FrameAwaiter*>(self)->since;
    }
};

struct SecondsAwaiter {
    RoutineRecord* record;
    float seconds;
    bool scaled;
    double start = 0;
    std::uint64_t since = 0;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> frame) noexcept {
        const FrameState& now = *record->now;
        start = scaled ? now.clock.scaledTime : now.clock.unscaledTime;
        since = now.frameSerial;
        if (seconds != seconds)  // NaN would never pass
            seconds = 0;
        record->Park(frame, WaitPass::Frame, &Ready, this);
        return true;
    }
    void await_resume() const noexcept {}
    static bool Ready(void* self, const FrameState& now) noexcept {
        auto& a = *static_cast<SecondsAwaiter*>(self);
        if (now.frameSerial <= a.since)
            return false;
        const double t = a.scaled ? now.clock.scaledTime : now.clock.unscaledTime;
        // Compared at the precision durations are written in, so 30 frames of 1/60 s make 0.5 s.
        return static_cast<float>(t - a.start) >= a.seconds;
    }
};

template <WaitPass Pass>
struct PassAwaiter {
    RoutineRecord* record;
    std::uint64_t since = 0;
    static std::uint64_t Serial(const FrameState& now) noexcept {
        return Pass == WaitPass::Fixed ? now.fixedSerial : now.endSerial;
    }
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> frame) noexcept {
        since = Serial(*record->now);
        record->Park(frame, Pass, &Ready, this);
        return true;
    }
    void await_resume() const noexcept {}
    static bool Ready(void* self, const FrameState& now) noexcept {
        return Serial(now) > static_cast<PassAwaiter*>(self)->since;
    }
};

struct ConditionAwaiter {
    RoutineRecord* record;
    const std::function<bool()>* condition;
    bool resumeWhen;  // the value of the condition that ends the wait
    std::uint64_t since = 0;
    std::exception_ptr error{};
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> frame) noexcept {
        since = record->now->frameSerial;
        record->Park(frame, WaitPass::Frame, &Ready, this);
        return true;
    }
    void await_resume() const {
        if (error)
            std::rethrow_exception(error);
    }
    static bool Ready(void* self, const FrameState& now) noexcept {
        auto& a = *static_cast<ConditionAwaiter*>(self);
        if (now.frameSerial <= a.since)
            return false;
        try {
            return static_cast<bool>((*a.condition)()) == a.resumeWhen;
        } catch (...) {
            a.error = std::current_exception();
            return true;
        }
    }
};

struct DoneAwaiter {
    RoutineRecord* record;
    const DoneWait* wait;
    std::exception_ptr error{};
    bool await_ready() const { return wait->IsDone(); }
    bool await_suspend(std::coroutine_handle<> frame) noexcept {
        record->Park(frame, WaitPass::Frame, &Ready, this);
        return true;
    }
    void await_resume() const {
        if (error)
            std::rethrow_exception(error);
    }
    static bool Ready(void* self, const FrameState&) noexcept {
        auto& a = *static_cast<DoneAwaiter*>(self);
        try {
            return a.wait->IsDone();
        } catch (...) {
            a.error = std::current_exception();
            return true;
        }
    }
};

struct HandleAwaiter {
    RoutineRecord* record;
    std::shared_ptr<RoutineRecord> target;
    bool await_ready() const {
        if (!target || target->status != RoutineStatus::Running)
            return true;
        // Waiting on yourself, or round a ring of routines, would never resume.
        for (const RoutineRecord* r = target.get(); r; r = r->waitingOn)
            if (r == record)
                throw std::logic_error("routine '" + record->name +
                                       "' would wait for itself to end");
        return false;
    }
    bool await_suspend(std::coroutine_handle<> frame) noexcept {
        record->waitingOn = target.get();
        record->Park(frame, WaitPass::Frame, &Ready, this);
        return true;
    }
    void await_resume() const {
        if (target && target->status == RoutineStatus::Faulted)
            std::rethrow_exception(target->error);
    }
    static bool Ready(void* self, const FrameState&) noexcept {
        return static_cast<HandleAwaiter*>(self)->target->status != RoutineStatus::Running;
    }
};

template <class T>
struct TaskWaitAwaiter {
    RoutineRecord* record;
    Task<T> task;
    bool await_ready() const {
        if (!task)
            throw std::logic_error("co_await on an empty task");
        return task.IsCompleted();
    }
    bool await_suspend(std::coroutine_handle<> frame) noexcept {
        record->Park(frame, WaitPass::Frame, &Ready, this);
        return true;
    }
    T await_resume() const {
        if constexpr (std::is_void_v<T>)
            task.Result();
        else
            return task.Result();
    }
    static bool Ready(void* self, const FrameState&) noexcept {
        return static_cast<TaskWaitAwaiter*>(self)->task.IsCompleted();
    }
};

/// Wraps every awaiter: once a stop has been asked for while the routine runs, its next co_await
/// parks it with no wait, and the scheduler destroys it.
template <class A>
struct StopAware {
    A inner;
    bool await_ready() { return !inner.record->stopRequested && inner.await_ready(); }
    bool await_suspend(std::coroutine_handle<> frame) {
        if (inner.record->stopRequested) {
            inner.record->Park(frame, WaitPass::None, nullptr, nullptr);
            return true;
        }
        return inner.await_suspend(frame);
    }
    decltype(auto) await_resume() { return inner.await_resume(); }
};

}  // namespace detail

class Routine;

namespace detail {
struct ChildAwaiter;
}

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle self) noexcept {
            // A child resumed by the scheduler hands control straight back to its parent. A child
            // still inside its first run returns to the parent's co_await, which goes on.
            promise_type& p = self.promise();
            if (p.continuation && !p.runningInline)
                return p.continuation;
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineRecord* record = nullptr;
        std::coroutine_handle<> continuation;  // the parent, for an inline child
        std::exception_ptr exception;
        bool runningInline = false;  // in its first run, called from the parent's co_await

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        static void* operator new(std::size_t size) { return detail::AllocateFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            detail::FreeFrame(frame, size);
        }

        detail::StopAware<detail::ChildAwaiter> await_transform(Routine&& child) noexcept;
        detail::StopAware<detail::SecondsAwaiter> await_transform(
            const WaitForSeconds& w) noexcept {
            return {{record, w.Seconds(), true}};
        }
        detail::StopAware<detail::SecondsAwaiter> await_transform(
            const WaitForSecondsRealtime& w) noexcept {
            return {{record, w.Seconds(), false}};
        }
        detail::StopAware<detail::FrameAwaiter> await_transform(const NextFrame&) noexcept {
            return {{record}};
        }
        detail::StopAware<detail::PassAwaiter<detail::WaitPass::EndOfFrame>> await_transform(
            const WaitForEndOfFrame&) noexcept {
            return {{record}};
        }
        detail::StopAware<detail::PassAwaiter<detail::WaitPass::Fixed>> await_transform(
            const WaitForFixedUpdate&) noexcept {
            return {{record}};
        }
        detail::StopAware<detail::ConditionAwaiter> await_transform(const WaitUntil& w) noexcept {
            return {{record, &w.Condition(), true}};
        }
        detail::StopAware<detail::ConditionAwaiter> await_transform(const WaitWhile& w) noexcept {
            return {{record, &w.Condition(), false}};
        }
        detail::StopAware<detail::DoneAwaiter> await_transform(const DoneWait& w) noexcept {
            return {{record, &w}};
        }
        detail::StopAware<detail::HandleAwaiter> await_transform(const RoutineHandle& h) noexcept {
            return {{record, detail::RecordOf(h)}};
        }
        template <class T>
        detail::StopAware<detail::TaskWaitAwaiter<T>> await_transform(const Task<T>& task) {
            return {{record, task}};
        }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    /// True while it holds a body that has not been handed to the scheduler or a parent.
    explicit operator bool() const noexcept { return static_cast<bool>(handle_); }

private:
    friend class Scheduler;
    friend struct detail::ChildAwaiter;
    explicit Routine(Handle h) noexcept : handle_(h) {}
    void Reset() noexcept {
        if (handle_)
            std::exchange(handle_, {}).destroy();
    }
    Handle Release() noexcept { return std::exchange(handle_, {}); }

    Handle handle_;
};

namespace detail {

struct ChildAwaiter {
    RoutineRecord* record;
    Routine child;
    bool await_ready() const noexcept { return !child.handle_; }
    // The child's first run is a plain call from here, and one that ends without suspending lets
    // the parent go on in the same step. Unlike symmetric transfer this needs no tail call, so a
    // long run of such children does not grow the stack in unoptimised builds.
    bool await_suspend(std::coroutine_handle<> parent) noexcept {
        Routine::promise_type& p = child.handle_.promise();
        p.continuation = parent;
        p.record = record;
        p.runningInline = true;
        child.handle_.resume();
        p.runningInline = false;
        return !child.handle_.done();
    }
    void await_resume() const {
        if (child.handle_ && child.handle_.promise().exception)
            std::rethrow_exception(child.handle_.promise().exception);
    }
};

}  // namespace detail

inline detail::StopAware<detail::ChildAwaiter> Routine::promise_type::await_transform(
    Routine&& child) noexcept {
    return {{record, std::move(child)}};
}

}  // namespace eng

#pragma once
// Task<T>: the result of an asynchronous operation, a value or an error in shared state.
// Tasks start eagerly. Inside a Task coroutine, `co_await` on a finished task continues inline;
// on an unfinished one it resumes through the main-thread queue (MainThread::Drain), never on
// the thread that completed it. Inside a Routine, `co_await task` is a wait seen at most one
// frame late that returns the value or rethrows the error.
//
// TaskCompletionSource<T> completes a task from any thread. A source dropped (last copy gone)
// before completing fails its task with TaskAbandonedError, so nothing waits forever.
// A failed task nobody looked at is logged at debug level when its state goes away.

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/routine/frame_pool.hpp"
#include "engine/routine/main_thread.hpp"

namespace eng {

/// The task's source or coroutine went away before completing it.
class TaskAbandonedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T = void>
class Task;
template <class T = void>
class TaskCompletionSource;

namespace detail {

enum class TaskStatus : int { Pending, Succeeded, Faulted };

class TaskStateBase {
public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    ~TaskStateBase();

    TaskStatus Status() const noexcept { return status_.load(std::memory_order_acquire); }
    bool IsCompleted() const noexcept { return Status() != TaskStatus::Pending; }
    bool IsFaulted() const noexcept { return Status() == TaskStatus::Faulted; }

    /// The error once faulted (null otherwise); counts as looking at it.
    std::exception_ptr Error() noexcept;
    void RethrowIfFaulted();

    bool TrySetException(std::exception_ptr error);
    /// Queues `continuation` to be posted to the main thread on completion. False (and
    /// `continuation` left alone) when the task has already completed.
    bool AddContinuation(std::function<void()>& continuation);

protected:
    /// Holds the lock only while the task is still pending.
    std::unique_lock<std::mutex> LockIfPending();
    /// Marks the task done and posts its continuations; releases `lock`.
    void Publish(std::unique_lock<std::mutex>& lock, TaskStatus status);

private:
    std::mutex mutex_;
    std::atomic<TaskStatus> status_{TaskStatus::Pending};
    std::atomic<bool> observed_{false};
    std::exception_ptr error_;  // written once, before the status is published
    std::vector<std::function<void()>> continuations_;
};

template <class T>
class TaskState : public TaskStateBase {
public:
    template <class U>
    bool TrySetResult(U&& value) {
        auto lock = LockIfPending();
        if (!lock.owns_lock())
            return false;
        value_.emplace(std::forward<U>(value));
        Publish(lock, TaskStatus::Succeeded);
        return true;
    }
    const T& Value() const noexcept { return *value_; }

private:
    std::optional<T> value_;
};

template <>
class TaskState<void> : public TaskStateBase {
public:
    bool TrySetResult() {
        auto lock = LockIfPending();
        if (!lock.owns_lock())
            return false;
        Publish(lock, TaskStatus::Succeeded);
        return true;
    }
};

/// Parks `frame` on `state`: on completion it is resumed from MainThread::Drain. False when the
/// task completed meanwhile (the caller goes on at once). A frame whose continuation is dropped
/// without running is destroyed.
bool ResumeOnMainThread(TaskStateBase& state, std::coroutine_handle<> frame);

template <class T>
class TaskPromiseBase {
public:
    TaskPromiseBase() : state_(std::make_shared<TaskState<T>>()) {}
    ~TaskPromiseBase() {
        if (!state_->IsCompleted())
            state_->TrySetException(std::make_exception_ptr(
                TaskAbandonedError("a task's coroutine was destroyed before it finished")));
    }
    TaskPromiseBase(const TaskPromiseBase&) = delete;
    TaskPromiseBase& operator=(const TaskPromiseBase&) = delete;

    Task<T> get_return_object() { return Task<T>(state_); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { state_->TrySetException(std::current_exception()); }

    static void* operator new(std::size_t size) { return AllocateFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { FreeFrame(frame, size); }

protected:
    std::shared_ptr<TaskState<T>> state_;
};

template <class T>
class TaskPromise : public TaskPromiseBase<T> {
public:
    template <class U = T>
    void return_value(U&& value) {
        this->state_->TrySetResult(std::forward<U>(value));
    }
};

template <>
class TaskPromise<void> : public TaskPromiseBase<void> {
public:
    void return_void() { state_->TrySetResult(); }
};

}  // namespace detail

template <class T>
class Task {
public:
    using promise_type = detail::TaskPromise<T>;

    /// An empty task; asking it for a result or awaiting it throws std::logic_error.
    Task() = default;

    explicit operator bool() const noexcept { return state_ != nullptr; }
    /// Finished, successfully or not.
    bool IsCompleted() const noexcept { return state_ && state_->IsCompleted(); }
    bool IsFaulted() const noexcept { return state_ && state_->IsFaulted(); }
    bool IsCompletedSuccessfully() const noexcept {
        return state_ && state_->Status() == detail::TaskStatus::Succeeded;
    }

    /// The value, or the task's error rethrown. Never blocks: std::logic_error when the task has
    /// not finished (blocking the main thread could wait for itself).
    decltype(auto) Result() const {
        auto& s = Require();
        if (!s.IsCompleted())
            throw std::logic_error("Result of a task that has not finished");
        s.RethrowIfFaulted();
        if constexpr (!std::is_void_v<T>)
            return s.Value();
    }

    /// The error of a failed task, null otherwise.
    std::exception_ptr Exception() const { return Require().Error(); }

    /// Runs `fn(task)` on the main thread, at the drain after the task completes (or the next
    /// drain when it already has).
    void ContinueWith(std::function<void(Task)> fn) const {
        auto& s = Require();
        if (!fn)
            return;
        std::function<void()> continuation = [fn = std::move(fn), self = *this] { fn(self); };
        if (!s.AddContinuation(continuation))
            MainThread::Post(std::move(continuation));
    }

    template <class U = T>
    requires(!std::is_void_v<T>) static Task FromResult(U&& value) {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->TrySetResult(std::forward<U>(value));
        return Task(std::move(state));
    }
    static Task CompletedTask() requires std::is_void_v<T> {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->TrySetResult();
        return Task(std::move(state));
    }
    static Task FromException(std::exception_ptr error) {
        if (!error)
            throw std::invalid_argument("Task::FromException needs an error");
        auto state = std::make_shared<detail::TaskState<T>>();
        state->TrySetException(std::move(error));
        return Task(std::move(state));
    }

    struct Awaiter {
        std::shared_ptr<detail::TaskState<T>> state;
        bool await_ready() const noexcept { return state->IsCompleted(); }
        bool await_suspend(std::coroutine_handle<> frame) {
            return detail::ResumeOnMainThread(*state, frame);
        }
        T await_resume() const {
            state->RethrowIfFaulted();
            if constexpr (!std::is_void_v<T>)
                return state->Value();
        }
    };
    /// For Task coroutines (and any coroutine without its own await_transform).
    Awaiter operator co_await() const {
        Require();
        return Awaiter{state_};
    }

private:
    friend class detail::TaskPromiseBase<T>;
    friend class TaskCompletionSource<T>;

    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}
    detail::TaskState<T>& Require() const {
        if (!state_)
            throw std::logic_error("use of an empty task");
        return *state_;
    }

    std::shared_ptr<detail::TaskState<T>> state_;
};

template <class T>
class TaskCompletionSource {
public:
    TaskCompletionSource()
        : token_(std::make_shared<Token>(std::make_shared<detail::TaskState<T>>())) {}

    Task<T> GetTask() const { return Task<T>(token_->state); }

    template <class U = T>
    requires(!std::is_void_v<T>) bool TrySetResult(U&& value) {
        return token_->state->TrySetResult(std::forward<U>(value));
    }
    bool TrySetResult() requires std::is_void_v<T> { return token_->state->TrySetResult(); }
    /// std::logic_error when the task has already completed.
    template <class U = T>
    requires(!std::is_void_v<T>) void SetResult(U&& value) {
        if (!TrySetResult(std::forward<U>(value)))
            throw std::logic_error("SetResult on a task that has already completed");
    }
    void SetResult() requires std::is_void_v<T> {
        if (!TrySetResult())
            throw std::logic_error("SetResult on a task that has already completed");
    }

    bool TrySetException(std::exception_ptr error) {
        if (!error)
            throw std::invalid_argument("TrySetException needs an error");
        return token_->state->TrySetException(std::move(error));
    }
    void SetException(std::exception_ptr error) {
        if (!TrySetException(std::move(error)))
            throw std::logic_error("SetException on a task that has already completed");
    }

private:
    struct Token {
        explicit Token(std::shared_ptr<detail::TaskState<T>> s) : state(std::move(s)) {}
        ~Token() {
            if (!state->IsCompleted())
                state->TrySetException(std::make_exception_ptr(
                    TaskAbandonedError("a task's source was dropped before completing it")));
        }
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        std::shared_ptr<detail::TaskState<T>> state;
    };
    std::shared_ptr<Token> token_;
};

/// Completes when every task has; fails with the first error in list order, after all ended.
inline Task<void> WhenAll(std::vector<Task<void>> tasks) {
    std::exception_ptr first;
    for (const Task<void>& t : tasks) {
        try {
            co_await t;
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

/// The values in list order; fails with the first error in list order, after all ended.
template <class T>
requires(!std::is_void_v<T>) Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    std::vector<T> values;
    values.reserve(tasks.size());
    std::exception_ptr first;
    for (const Task<T>& t : tasks) {
        try {
            values.push_back(co_await t);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
    co_return values;
}

}  // namespace eng

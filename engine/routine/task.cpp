/*
 * Implements the shared state behind a task: the first completion wins under a mutex, publishes
 * its status and posts the waiting continuations to the main thread. Parked coroutine frames
 * travel inside such continuations, which own them until they run.
 */
#include "engine/routine/task.hpp"

#include "engine/core/log.hpp"

namespace eng::detail {

TaskStateBase::~TaskStateBase() {
    if (Status() != TaskStatus::Faulted || observed_.load())
        return;
    // Callers that do not wait never learn of the error; it must not reach std::terminate.
    try {
        std::rethrow_exception(error_);
    } catch (const std::exception& e) {
        Log::Debug("Unobserved task error: {}", e.what());
    } catch (...) {
        Log::Debug("Unobserved task error: unknown error");
    }
}

std::exception_ptr TaskStateBase::Error() noexcept {
    if (!IsFaulted())
        return nullptr;
    observed_.store(true);
    return error_;
}

void TaskStateBase::RethrowIfFaulted() {
    if (IsFaulted()) {
        observed_.store(true);
        std::rethrow_exception(error_);
    }
}

bool TaskStateBase::TrySetException(std::exception_ptr error) {
    auto lock = LockIfPending();
    if (!lock.owns_lock())
        return false;
    error_ = std::move(error);
    Publish(lock, TaskStatus::Faulted);
    return true;
}

bool TaskStateBase::AddContinuation(std::function<void()>& continuation) {
    std::lock_guard lock(mutex_);
    // Checked under the same lock that completion holds, so a continuation is either in the list
    // Publish takes or refused here, never lost in between.
    if (Status() != TaskStatus::Pending)
        return false;
    continuations_.push_back(std::move(continuation));
    return true;
}

std::unique_lock<std::mutex> TaskStateBase::LockIfPending() {
    std::unique_lock lock(mutex_);
    if (Status() != TaskStatus::Pending)
        lock.unlock();
    return lock;
}

void TaskStateBase::Publish(std::unique_lock<std::mutex>& lock, TaskStatus status) {
    // The error or value is already written, so a reader that sees the new status through the
    // acquire load in Status may read it without the lock.
    status_.store(status, std::memory_order_release);
    std::vector<std::function<void()>> ready = std::move(continuations_);
    continuations_.clear();
    lock.unlock();
    for (auto& c : ready)
        MainThread::Post(std::move(c));
}

namespace {

// Owns a parked frame until it is resumed, so a continuation that never runs frees the frame.
class ParkedFrame {
public:
    explicit ParkedFrame(std::coroutine_handle<> frame) : frame_(frame) {}
    ~ParkedFrame() {
        if (frame_)
            frame_.destroy();
    }
    ParkedFrame(const ParkedFrame&) = delete;
    ParkedFrame& operator=(const ParkedFrame&) = delete;

    // Emptied before resuming: a Task frame that runs to its end frees itself, and the destructor
    // must not destroy it again.
    void Resume() { std::exchange(frame_, {}).resume(); }
    void Release() noexcept { frame_ = {}; }

private:
    std::coroutine_handle<> frame_;
};

}  // namespace

bool ResumeOnMainThread(TaskStateBase& state, std::coroutine_handle<> frame) {
    auto parked = std::make_shared<ParkedFrame>(frame);
    std::function<void()> continuation = [parked] { parked->Resume(); };
    if (state.AddContinuation(continuation))
        return true;
    // The task completed first and the caller continues the frame at once, so the frame must not
    // be destroyed along with parked.
    parked->Release();
    return false;
}

}  // namespace eng::detail

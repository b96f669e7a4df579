#pragma once
// A copyable reference to a started root routine. Empty by default; stays valid (and answers
// "not running") after the routine ended, was stopped, or its scheduler went away.

#include <memory>

#include "engine/routine/routine_record.hpp"

namespace eng {

class RoutineHandle;

namespace detail {
const std::shared_ptr<RoutineRecord>& RecordOf(const RoutineHandle& handle) noexcept;
}

/// `co_await handle` inside a Routine resumes once the target ends. If the target failed, its
/// error is rethrown in the waiter; if it was stopped, the waiter resumes normally.
class RoutineHandle {
public:
    RoutineHandle() = default;

    /// True while the routine has neither ended, failed nor been stopped.
    bool IsRunning() const noexcept {
        return record_ && record_->status == detail::RoutineStatus::Running;
    }
    /// True when this refers to a started routine, running or not.
    explicit operator bool() const noexcept { return record_ != nullptr; }

private:
    friend class Scheduler;
    friend const std::shared_ptr<detail::RoutineRecord>& detail::RecordOf(
        const RoutineHandle&) noexcept;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineRecord> record)
        : record_(std::move(record)) {}

    std::shared_ptr<detail::RoutineRecord> record_;
};

inline const std::shared_ptr<detail::RoutineRecord>& detail::RecordOf(
    const RoutineHandle& handle) noexcept {
    return handle.record_;
}

}  // namespace eng

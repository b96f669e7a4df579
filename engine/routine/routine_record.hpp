#pragma once
// What the scheduler keeps for one root routine. Shared by the scheduler and every RoutineHandle,
// so a handle stays safe to ask after the routine (or the scheduler) is gone.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <string>

#include "engine/routine/frame_clock.hpp"

namespace eng {

/// Who a routine belongs to (the engine uses the component's object id); 0 = no owner.
using RoutineOwnerId = std::uint64_t;

class Scheduler;

namespace detail {

/// Which scheduler pass looks at a parked routine.
enum class WaitPass : std::uint8_t { None, Frame, Fixed, EndOfFrame };

enum class RoutineStatus : std::uint8_t { Running, Finished, Stopped, Faulted };

/// Asked once per pass while a routine is parked; `awaiter` is the awaiter object in the frame.
/// Never throws: awaiters that call user code keep the error and rethrow it on resume.
using WaitReadyFn = bool (*)(void* awaiter, const FrameState& now) noexcept;

struct RoutineRecord {
    std::coroutine_handle<> root;  // owns the frame chain; null once ended
    std::coroutine_handle<> leaf;  // innermost frame, resumed when the wait passes
    WaitPass pass = WaitPass::None;
    WaitReadyFn ready = nullptr;
    void* awaiter = nullptr;
    const RoutineRecord* waitingOn = nullptr;  // set while parked on another routine's handle
    RoutineStatus status = RoutineStatus::Running;
    bool executing = false;      // between resume and the next suspension
    bool stopRequested = false;  // a stop that arrived while executing
    std::exception_ptr error;
    const FrameState* now = nullptr;
    Scheduler* scheduler = nullptr;
    RoutineOwnerId owner = 0;
    std::string name;
    std::string ownerLabel;

    void Park(std::coroutine_handle<> at, WaitPass p, WaitReadyFn fn, void* a) noexcept {
        leaf = at;
        pass = p;
        ready = fn;
        awaiter = a;
    }
};

}  // namespace detail
}  // namespace eng

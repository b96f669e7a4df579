#pragma once
// Runs root routines: starts them, parks them on their waits and resumes them in the engine's
// frame phases. Main thread only.
//
// Per frame the engine calls BeginFrame, then ResumeFixed after each fixed step, ResumeFrame in
// the routine phase and ResumeEndOfFrame after rendering. Routines resumed in one pass run in
// start order. Frame, time and condition waits registered in frame F resume in F+1 at the
// earliest; end-of-frame and fixed-step waits at the first such pass after they were registered;
// handle, task and done waits in the first routine pass that finds their target ended.

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/routine/frame_clock.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/routine_handle.hpp"
#include "engine/routine/routine_record.hpp"

namespace eng {

class Scheduler {
public:
    Scheduler() = default;
    /// Destroys every routine still running (their guards run) and leaves Current if it was.
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// The scheduler of the running engine (null when none).
    static Scheduler* Current();
    static void SetCurrent(Scheduler* scheduler);

    /// Runs the body to its first suspension and returns its handle. An error escaping the root
    /// is logged with `name`, `ownerLabel` and what(); the routine ends and the others go on.
    /// An empty routine logs an error and gives an empty handle.
    RoutineHandle Start(Routine routine, RoutineOwnerId owner, std::string_view name,
                        std::string_view ownerLabel);

    /// Destroys the routine's frames at once, innermost first, so its guards run. A stop aimed at
    /// the routine that is running right now takes effect at its next co_await.
    void Stop(const RoutineHandle& handle);
    /// Stops every root started under `name` on `owner`. An empty name matches nothing.
    void StopByName(RoutineOwnerId owner, std::string_view name);
    void StopAll(RoutineOwnerId owner);
    bool HasRoutines(RoutineOwnerId owner) const;

    /// Start of a frame: sets "now" for every wait.
    void BeginFrame(const FrameClock& clock);
    /// After each fixed step: WaitForFixedUpdate.
    void ResumeFixed();
    /// The routine phase: frame, seconds, realtime, predicate, handle, task and done waits.
    void ResumeFrame();
    /// After rendering: WaitForEndOfFrame.
    void ResumeEndOfFrame();

    const FrameClock& Clock() const noexcept { return now_.clock; }

private:
    using Record = detail::RoutineRecord;

    void Resume(detail::WaitPass pass);
    void Step(Record& record);
    void StopRecord(Record& record);
    void End(Record& record, detail::RoutineStatus status);
    void StopIf(RoutineOwnerId owner, std::string_view name, bool anyName);
    void Compact();
    std::shared_ptr<Record> NewRecord();
    /// The running-roots entry of `owner`: the first entry not below it.
    std::vector<std::pair<RoutineOwnerId, std::uint32_t>>::iterator RunningEntry(
        RoutineOwnerId owner);

    detail::FrameState now_;
    std::vector<std::shared_ptr<Record>> records_;  // start order; ended ones until Compact
    // Ended records no handle holds, kept for reuse so starting a routine in steady play does not
    // allocate.
    std::vector<std::shared_ptr<Record>> spare_;
    // Running roots per owner, sorted by owner: few owners run routines at once, and a flat list
    // keeps its capacity where a map would allocate a node per start.
    std::vector<std::pair<RoutineOwnerId, std::uint32_t>> running_;
    std::size_t ended_ = 0;  // ended records still in records_
    int busy_ = 0;           // loops over records_ in progress: no compaction
    bool resuming_ = false;
    bool destroying_ = false;
};

}  // namespace eng

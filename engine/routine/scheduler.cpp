/*
 * Keeps root routines as shared records in start order and drives them by resuming coroutine
 * handles. Start makes a record and takes its first Step; a later pass asks the records parked on
 * it whether their wait is over and Steps those that say yes. Finishing, failing and being stopped
 * all lead to End, which destroys the frames but leaves the record in records_. Compact removes
 * ended records later, when busy_ shows that no loop is walking the list.
 */
#include "engine/routine/scheduler.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/log.hpp"

namespace eng {

namespace {

Scheduler* current = nullptr;

std::string_view OrUnnamed(const std::string& name) {
    return name.empty() ? std::string_view("(unnamed)") : std::string_view(name);
}
std::string_view OrNoOwner(const std::string& label) {
    return label.empty() ? std::string_view("(no owner)") : std::string_view(label);
}

void LogFailure(const detail::RoutineRecord& r, const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error("Routine '{}' on {} failed: {}", OrUnnamed(r.name), OrNoOwner(r.ownerLabel),
                   e.what());
    } catch (...) {
        Log::Error("Routine '{}' on {} failed: unknown error", OrUnnamed(r.name),
                   OrNoOwner(r.ownerLabel));
    }
}

}  // namespace

Scheduler* Scheduler::Current() {
    return current;
}

void Scheduler::SetCurrent(Scheduler* scheduler) {
    current = scheduler;
}

Scheduler::~Scheduler() {
    destroying_ = true;
    ++busy_;
    // Newest first. Guards run inside this loop; destroying_ makes Start refuse, so records_
    // cannot grow under the iterators, and the raised busy_ blocks Compact.
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if ((*it)->status == detail::RoutineStatus::Running)
            End(**it, detail::RoutineStatus::Stopped);
    if (current == this)
        current = nullptr;
}

RoutineHandle Scheduler::Start(Routine routine, RoutineOwnerId owner, std::string_view name,
                               std::string_view ownerLabel) {
    if (!routine) {
        Log::Error("Cannot start routine '{}' on {}: it has no body",
                   name.empty() ? std::string_view("(unnamed)") : name,
                   ownerLabel.empty() ? std::string_view("(no owner)") : ownerLabel);
        return {};
    }
    if (destroying_)
        return {};  // the routine's frame is freed with `routine`
    // Routines that end in their first step pile up without a pass to clear them, so the list is
    // cleaned once over half of it has ended: 3 of 5 triggers it (6 > 5), 2 of 4 does not (4 > 4).
    if (ended_ * 2 > records_.size())
        Compact();

    std::shared_ptr<Record> record = NewRecord();
    record->now = &now_;
    record->scheduler = this;
    record->owner = owner;
    record->name.assign(name);
    record->ownerLabel.assign(ownerLabel);
    records_.push_back(record);
    auto entry = RunningEntry(owner);
    if (entry == running_.end() || entry->first != owner)
        entry = running_.insert(entry, {owner, 0});
    ++entry->second;

    // From here the record, not the Routine, owns the frame, and End destroys it. With no child
    // frame yet, root and leaf are the same.
    Routine::Handle root = routine.Release();
    root.promise().record = record.get();
    record->root = root;
    record->leaf = root;
    Step(*record);
    return RoutineHandle(std::move(record));
}

void Scheduler::Stop(const RoutineHandle& handle) {
    const auto& record = detail::RecordOf(handle);
    if (!record || record->status != detail::RoutineStatus::Running)
        return;
    if (record->scheduler != this) {
        Log::Error("Cannot stop routine '{}': it runs on another scheduler",
                   OrUnnamed(record->name));
        return;
    }
    StopRecord(*record);
}

void Scheduler::StopByName(RoutineOwnerId owner, std::string_view name) {
    // Unnamed routines are stored with an empty name, so passing an empty name on would stop all
    // unnamed ones of this owner.
    if (!name.empty())
        StopIf(owner, name, false);
}

void Scheduler::StopAll(RoutineOwnerId owner) {
    StopIf(owner, {}, true);
}

bool Scheduler::HasRoutines(RoutineOwnerId owner) const {
    // An entry stays only while its count is above zero, as End erases it at zero, so finding the
    // owner is enough; the 0u is not compared.
    return std::binary_search(running_.begin(), running_.end(), std::pair{owner, 0u},
                              [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::vector<std::pair<RoutineOwnerId, std::uint32_t>>::iterator Scheduler::RunningEntry(
    RoutineOwnerId owner) {
    // May return end or the next higher owner, so callers compare the id. With owners 3 and 7,
    // asking for 5 gives the entry of 7, which is also where inserting 5 keeps the order.
    return std::lower_bound(running_.begin(), running_.end(), owner,
                            [](const auto& entry, RoutineOwnerId o) { return entry.first < o; });
}

std::shared_ptr<Scheduler::Record> Scheduler::NewRecord() {
    if (spare_.empty())
        return std::make_shared<Record>();
    std::shared_ptr<Record> record = std::move(spare_.back());
    spare_.pop_back();
    // Fresh state; the two strings keep their buffers.
    Record& r = *record;
    std::string name = std::move(r.name), label = std::move(r.ownerLabel);
    r = Record{};
    r.name = std::move(name);
    r.ownerLabel = std::move(label);
    return record;
}

void Scheduler::BeginFrame(const FrameClock& clock) {
    now_.clock = clock;
    ++now_.frameSerial;
}

void Scheduler::ResumeFixed() {
    ++now_.fixedSerial;
    Resume(detail::WaitPass::Fixed);
}

void Scheduler::ResumeFrame() {
    Resume(detail::WaitPass::Frame);
}

void Scheduler::ResumeEndOfFrame() {
    ++now_.endSerial;
    Resume(detail::WaitPass::EndOfFrame);
}

void Scheduler::Resume(detail::WaitPass pass) {
    if (resuming_) {
        Log::Error("A scheduler pass was started from inside a routine; ignored");
        return;
    }
    resuming_ = true;
    ++busy_;
    // Routines started during the pass wait for the next one.
    const std::size_t count = records_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Record& r = *records_[i];  // the record outlives the pass even if records_ grows
        // The status is read afresh for each record, so a routine stopped by an earlier one in
        // this pass is skipped.
        if (r.status != detail::RoutineStatus::Running || r.pass != pass || r.executing)
            continue;
        if (r.ready(r.awaiter, now_))
            Step(r);
    }
    --busy_;
    resuming_ = false;
    Compact();
}

void Scheduler::Step(Record& r) {
    // The old wait is cleared before resuming, since the body may Park on a new one during resume
    // and clearing afterwards would erase it.
    r.pass = detail::WaitPass::None;
    r.ready = nullptr;
    r.awaiter = nullptr;
    r.waitingOn = nullptr;
    r.executing = true;
    r.leaf.resume();  // returns at the routine's next suspension or its end
    r.executing = false;
    if (r.status != detail::RoutineStatus::Running)
        return;
    Routine::Handle root = Routine::Handle::from_address(r.root.address());
    // A routine that reached its end counts as Finished or Faulted even if a stop arrived during
    // this step.
    if (root.done()) {
        if (std::exception_ptr error = root.promise().exception) {
            r.error = error;
            LogFailure(r, error);
            End(r, detail::RoutineStatus::Faulted);
        } else {
            End(r, detail::RoutineStatus::Finished);
        }
    } else if (r.stopRequested) {
        End(r, detail::RoutineStatus::Stopped);
    }
}

void Scheduler::StopRecord(Record& r) {
    if (r.executing)
        r.stopRequested = true;  // it is on the stack right now; it parks at its next co_await
    else
        End(r, detail::RoutineStatus::Stopped);
}

// Callers pass a record that is still Running, so ended_ and the owner's count change once per
// routine. The bookkeeping is complete before destroy, as guards may call back into the scheduler,
// and r is not touched afterwards.
void Scheduler::End(Record& r, detail::RoutineStatus status) {
    // Mark first: guards that run while the frames are destroyed may ask about or stop this one.
    std::coroutine_handle<> root = std::exchange(r.root, {});
    r.leaf = {};
    r.pass = detail::WaitPass::None;
    r.ready = nullptr;
    r.awaiter = nullptr;
    r.waitingOn = nullptr;
    r.status = status;
    ++ended_;
    auto it = RunningEntry(r.owner);
    if (it != running_.end() && it->first == r.owner && --it->second == 0)
        running_.erase(it);
    // A child frame lives in its parent's awaiter, so it (and its guards) go first.
    root.destroy();
}

void Scheduler::StopIf(RoutineOwnerId owner, std::string_view name, bool anyName) {
    if (!HasRoutines(owner))
        return;
    ++busy_;
    // Up to the live size: anything a guard starts for this owner meanwhile is stopped too.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        Record& r = *records_[i];
        if (r.status == detail::RoutineStatus::Running && r.owner == owner &&
            (anyName || r.name == name))
            StopRecord(r);
    }
    --busy_;
}

void Scheduler::Compact() {
    if (busy_ > 0 || ended_ == 0)
        return;
    constexpr std::size_t kMaxSpare = 64;
    // Survivors keep their start order. An ended record still held by a handle just leaves the
    // list and lives on through that handle. With spare_ empty and 100 unheld ended records, 64
    // are kept and 36 freed.
    std::erase_if(records_, [this](std::shared_ptr<Record>& r) {
        if (r->status == detail::RoutineStatus::Running)
            return false;
        // Only a record no handle can still read is reused.
        if (r.use_count() == 1 && spare_.size() < kMaxSpare)
            spare_.push_back(std::move(r));
        return true;
    });
    ended_ = 0;
}

}  // namespace eng

/*
 * Connects a component to the object it sits on, to the engine state and to the current scheduler.
 * Enabling goes to the engine state, which decides which hooks run, while routines go to the
 * scheduler under the component's Id, the key by which they are later stopped. A component without
 * an object is tolerated in most places, since it has none until it is attached.
 */
#include "engine/scene/component.hpp"

#include <spdlog/fmt/fmt.h>

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/routine/scheduler.hpp"
#include "engine/scene/engine_state.hpp"
#include "engine/scene/scene_object.hpp"

namespace eng {

Component::~Component() = default;

void detail::ReportHookError(const Component& component, std::string_view hookName,
                             const std::exception* error) {
    // A null error stands for something thrown that is not a std::exception, so there is no
    // message to print.
    if (error)
        Log::Error("Exception in {} of '{}' ({}): {}", hookName, component.Name(),
                   TypeName(typeid(component)), error->what());
    else
        Log::Error("Exception in {} of '{}' ({})", hookName, component.Name(),
                   TypeName(typeid(component)));
}

const std::string& Component::Name() const {
    // The function returns a reference, so the empty name of a detached component has to outlive
    // the call.
    static const std::string kDetached;
    return object_ ? object_->Name() : kDetached;
}

Transform& Component::GetTransform() const {
    return object_->GetTransform();
}

void Component::SetEnabled(bool enabled) {
    // Before attachment only the flag changes. A constructor that disables its component therefore
    // still gets Awake on an active object, but no OnEnable until it is enabled.
    if (!object_) {
        enabled_ = enabled;
        return;
    }
    detail::State().SetEnabled(*this, enabled);
}

bool Component::IsActiveAndEnabled() const {
    return object_ && enabled_ && object_->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine, std::string_view name) {
    if (!object_ || !IsAlive(this)) {
        // A component being destroyed may still run code; its routines would die at once.
        Log::Debug("StartRoutine '{}' ignored: {} of '{}' is destroyed", name,
                   detail::TypeName(typeid(*this)), Name());
        return {};
    }
    if (!object_->ActiveInHierarchy()) {
        Log::Error("Cannot start routine '{}' on {} of '{}': the object is inactive", name,
                   detail::TypeName(typeid(*this)), Name());
        return {};
    }
    Scheduler* scheduler = Scheduler::Current();
    if (!scheduler) {
        Log::Error("Cannot start routine '{}' on '{}': no scheduler is running", name, Name());
        return {};
    }
    // Formatted on the stack: a routine start in steady play must not allocate.
    char label[160];
    // The returned size is the full length the text needed, not what was stored: a 200-character
    // label reports 200 with 160 written, hence the min below.
    const auto written =
        fmt::format_to_n(label, sizeof label, "'{}' ({})", Name(), detail::TypeName(typeid(*this)));
    return scheduler->Start(std::move(routine), Id(), name,
                            std::string_view(label, std::min(written.size, sizeof label)));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (Scheduler* scheduler = Scheduler::Current())
        scheduler->Stop(handle);
}

void Component::StopRoutine(std::string_view name) {
    if (Scheduler* scheduler = Scheduler::Current())
        scheduler->StopByName(Id(), name);
}

void Component::StopAllRoutines() {
    if (Scheduler* scheduler = Scheduler::Current())
        scheduler->StopAll(Id());
}

}  // namespace eng

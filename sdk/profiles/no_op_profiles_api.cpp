/*
 * Serves a fixed profile from memory, with the language as the one member that can change. The
 * mutex in the shared state guards it between callers and pool threads.
 */
#include "sdk/profiles/no_op_profiles_api.hpp"

#include "sdk/core/thread_pool_task.hpp"
#include "sdk/core/vm_log.hpp"

namespace vindle::sdk {

NoOpProfilesApi::NoOpProfilesApi() : state_(std::make_shared<State>()) {
    state_->profile.PlayerID = "0";
    state_->profile.Handle = "NoOp_player";
    state_->profile.PreferredLanguage = "no-OP";
}

// Returns a copy, so callers read it after the lock is released.
CurrentProfile NoOpProfilesApi::State::Snapshot() {
    std::lock_guard lock(mutex);
    return profile;
}

VelmoraResult<CurrentProfile> NoOpProfilesApi::GetCurrentProfile() {
    VmLog::Log("GetCurrentProfile");
    return VelmoraResult<CurrentProfile>::FromData(state_->Snapshot());
}

eng::Task<VelmoraResult<std::string>> NoOpProfilesApi::SetPreferredLanguage(
    std::string preferredLanguage) {
    {
        std::lock_guard lock(state_->mutex);
        state_->profile.PreferredLanguage = std::move(preferredLanguage);
    }
    VmLog::Log("SetPreferredLanguage");
    // Capturing the shared pointer rather than this keeps the state alive for the queued item. The
    // language is read when the item runs, so after quick calls with "en" and then "fr" the first
    // may answer "fr".
    return RunOnThreadPool([state = state_] {
        return VelmoraResult<std::string>::FromData(state->Snapshot().PreferredLanguage);
    });
}

}  // namespace vindle::sdk

#pragma once
// The stand-alone profiles API: player "0", handle "NoOp_player", language "no-OP"; a new
// language replaces the profile's.

#include <memory>
#include <mutex>

#include "sdk/profiles/profiles_api.hpp"

namespace vindle::sdk {

class NoOpProfilesApi final : public ProfilesApi {
public:
    NoOpProfilesApi();

    VelmoraResult<CurrentProfile> GetCurrentProfile() override;
    /// Answers, on a thread-pool thread, the language the profile holds when the item runs.
    eng::Task<VelmoraResult<std::string>> SetPreferredLanguage(
        std::string preferredLanguage) override;

private:
    // Shared with answers still queued on the pool, which may outlive the API object.
    struct State {
        std::mutex mutex;
        CurrentProfile profile;
        CurrentProfile Snapshot();
    };
    std::shared_ptr<State> state_;
};

}  // namespace vindle::sdk

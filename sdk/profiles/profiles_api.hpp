#pragma once
// The signed-in player's profile: read at once, and the preferred language stored on it.

#include <string>

#include "engine/routine/task.hpp"
#include "sdk/core/velmora_result.hpp"
#include "sdk/profiles/profile.hpp"

namespace vindle::sdk {

class IProfilesApi {
public:
    virtual ~IProfilesApi() = default;
    /// Answers at once.
    virtual VelmoraResult<CurrentProfile> GetCurrentProfile() = 0;
    /// The language the platform now holds.
    virtual eng::Task<VelmoraResult<std::string>> SetPreferredLanguage(
        std::string preferredLanguage) = 0;
};

/// Base of both implementations.
class ProfilesApi : public IProfilesApi {};

}  // namespace vindle::sdk

#pragma once
// Profiles on the device, through the bridge.

#include "sdk/interop/java_object.hpp"
#include "sdk/profiles/profiles_api.hpp"

namespace vindle::sdk {

class AndroidProfilesApi final : public ProfilesApi {
public:
    explicit AndroidProfilesApi(JavaObject bridge) : bridge_(std::move(bridge)) {}

    /// A result object the SDK cannot read, or a call the bridge refuses, answers an error
    /// with code VelmoraErrorCodes::ConversionFailed rather than throwing at the caller.
    VelmoraResult<CurrentProfile> GetCurrentProfile() override;
    eng::Task<VelmoraResult<std::string>> SetPreferredLanguage(
        std::string preferredLanguage) override;

    /// The profile payload: getPlayerId, getHandle, getPreferredLanguage.
    static CurrentProfile ParseProfile(const JavaObject& data);

private:
    JavaObject bridge_;
};

}  // namespace vindle::sdk

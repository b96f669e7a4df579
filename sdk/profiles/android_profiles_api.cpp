/*
 * Answers profile calls by forwarding them to the Java bridge object and converting what comes
 * back into the SDK's own result types. Reading the profile is synchronous and goes through
 * ParseProfile; setting the language returns a task that CallForResult supplies.
 */
#include "sdk/profiles/android_profiles_api.hpp"

#include "sdk/core/android_java_converter.hpp"
#include "sdk/core/android_result_callback.hpp"
#include "sdk/core/error_text.hpp"
#include "sdk/core/vm_log.hpp"

namespace vindle::sdk {

// Static, so it can be handed to the converter as a plain function. It does not catch a failing
// getter; GetCurrentProfile does that.
CurrentProfile AndroidProfilesApi::ParseProfile(const JavaObject& data) {
    CurrentProfile profile;
    profile.PlayerID = data.Call<std::string>("getPlayerId");
    profile.Handle = data.Call<std::string>("getHandle");
    profile.PreferredLanguage = data.Call<std::string>("getPreferredLanguage");
    VmLog::Log("GetCurrentProfile result is ID=" + profile.PlayerID + ", handle=" + profile.Handle +
               ", language=" + profile.PreferredLanguage);
    return profile;
}

VelmoraResult<CurrentProfile> AndroidProfilesApi::GetCurrentProfile() {
    VmLog::Log("GetCurrentProfile");
    try {
        auto result = bridge_.Call<JavaObject>("getCurrentProfile");
        // The conversion sits inside the try block so that a failing getter in ParseProfile ends
        // as an error value, just like a refused bridge call.
        return AndroidJavaConverter::ToVelmoraResult<CurrentProfile>(result, &ParseProfile);
    } catch (...) {
        // The answer is synchronous: an error value reaches the caller where an exception
        // would end its routine.
        return VelmoraResult<CurrentProfile>::FromError(
            {VelmoraErrorCodes::ConversionFailed, ErrorText(std::current_exception())});
    }
}

eng::Task<VelmoraResult<std::string>> AndroidProfilesApi::SetPreferredLanguage(
    std::string preferredLanguage) {
    VmLog::Log("SetPreferredLanguage");
    return CallForResult<std::string>(
        bridge_, "setPreferredLanguage",
        [](const JavaObject& data) { return data.Call<std::string>("toString"); },
        preferredLanguage);
}

}  // namespace vindle::sdk

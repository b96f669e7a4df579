#pragma once
// The device root: its API objects talk to the platform through one bridge object of class
// com.velmora.orvane.api.VmOrvaneSdk, made on first use and shared by every AndroidSdk.

#include <memory>

#include "sdk/core/android_callback.hpp"
#include "sdk/core/platform_sdk.hpp"
#include "sdk/interop/java_object.hpp"

namespace vindle::sdk {

inline constexpr std::string_view kBridgeClass = "com.velmora.orvane.api.VmOrvaneSdk";

class AndroidSdk final : public PlatformSdk {
public:
    /// Becomes AndroidSdk::Instance().
    AndroidSdk();
    ~AndroidSdk() override;

    /// The earliest launch hook: forgets the bridge, the event callback and the instance.
    static void StaticInit();

    /// The AndroidSdk last constructed; null after StaticInit.
    static AndroidSdk* Instance();
    /// The event callback registered with the bridge; null before the bridge is made.
    static std::shared_ptr<AndroidCallback> Callback();

    /// The bridge object, made, initialised with the current activity's application context
    /// and given the event callback the first time. Null (and logged) when it cannot be made;
    /// the next use tries again. Calls on a null bridge fail as values, never hang.
    static JavaObject GetBridge();

    /// Makes an AndroidCrashReporter on the bridge and sets it up.
    void SetupCrashReporter() override;
    /// The bridge's getVmgSdkVersion.
    std::string GetNativeSdkVersion() override;

protected:
    std::unique_ptr<IProfilesApi> CreateProfilesApi() override;
    std::unique_ptr<IAccessApi> CreateAccessApi() override;
    std::unique_ptr<IAchievementsApi> CreateAchievementsApi() override;
    std::unique_ptr<ILeaderboardsApi> CreateLeaderboardsApi() override;
    std::unique_ptr<IStatsApi> CreateStatsApi() override;
    std::unique_ptr<IBlobStoreApi> CreateBlobStoreApi() override;
};

}  // namespace vindle::sdk

#pragma once
// The stand-alone root, and the base of the device root: six API objects made lazily (once per
// root, whichever thread asks first), the per-frame OnUpdate, the native version and the crash
// reporter. The stand-alone root answers everything with the no-op twins.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "sdk/core/multicast_event.hpp"
#include "sdk/core/velmora_games_sdk.hpp"
#include "sdk/crash/crash_reporter.hpp"

namespace vindle::sdk {

class PlatformSdk : public IVelmoraGamesSdk {
public:
    PlatformSdk() = default;
    ~PlatformSdk() override = default;
    PlatformSdk(const PlatformSdk&) = delete;
    PlatformSdk& operator=(const PlatformSdk&) = delete;

    /// Raised once per frame by NotifyUpdate, on the main thread.
    MulticastEvent<>& OnUpdate() { return onUpdate_; }
    void NotifyUpdate() { onUpdate_.Raise(); }

    /// Null only when asked from inside that object's own making.
    IAccessApi* AccessApi() override;
    IProfilesApi* ProfilesApi() override;
    IBlobStoreApi* BlobStoreApi() override;
    IStatsApi* StatsApi() override;
    ILeaderboardsApi* LeaderboardsApi() override;
    IAchievementsApi* AchievementsApi() override;

    std::string SdkVersion() { return GetNativeSdkVersion(); }
    /// Keeps a new, unconfigured crash reporter.
    virtual void SetupCrashReporter();
    /// "unversioned".
    virtual std::string GetNativeSdkVersion();

    /// Absent until SetupCrashReporter.
    CrashReporter* GetCrashReporter() const { return crashReporter_.get(); }

    /// Guards the making of API objects, for every root. Recursive: a create operation may
    /// ask for another API object.
    static std::recursive_mutex ApiInitializationLock;

protected:
    virtual std::unique_ptr<IProfilesApi> CreateProfilesApi();
    virtual std::unique_ptr<IAccessApi> CreateAccessApi();
    virtual std::unique_ptr<IAchievementsApi> CreateAchievementsApi();
    virtual std::unique_ptr<ILeaderboardsApi> CreateLeaderboardsApi();
    virtual std::unique_ptr<IStatsApi> CreateStatsApi();
    virtual std::unique_ptr<IBlobStoreApi> CreateBlobStoreApi();

    void KeepCrashReporter(std::unique_ptr<CrashReporter> reporter) {
        crashReporter_ = std::move(reporter);
    }

private:
    template <class I>
    struct ApiSlot {
        // Read without the lock; written once, under it, after `owner` holds the object.
        std::atomic<I*> api{nullptr};
        std::unique_ptr<I> owner;
        bool creating = false;  // under the lock
    };

    template <class I>
    I* GetApi(ApiSlot<I>& slot, std::unique_ptr<I> (PlatformSdk::*create)());

    MulticastEvent<> onUpdate_;
    ApiSlot<IAccessApi> accessApi_;
    ApiSlot<IProfilesApi> profilesApi_;
    ApiSlot<IBlobStoreApi> blobStoreApi_;
    ApiSlot<IStatsApi> statsApi_;
    ApiSlot<ILeaderboardsApi> leaderboardsApi_;
    ApiSlot<IAchievementsApi> achievementsApi_;
    std::unique_ptr<CrashReporter> crashReporter_;
};

}  // namespace vindle::sdk

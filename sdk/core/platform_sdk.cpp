/*
 * Makes a root's API objects on first request and keeps them as long as the root lives. The
 * accessors go through GetApi, which pairs a slot with a virtual create method; a derived root
 * changes what is made by overriding that method and leaves locking and publication to this class.
 * The create methods here supply the no-op objects.
 */
#include "sdk/core/platform_sdk.hpp"

#include "sdk/access/no_op_access_api.hpp"
#include "sdk/achievements/no_op_achievements_api.hpp"
#include "sdk/blobstore/no_op_blob_store_api.hpp"
#include "sdk/leaderboards/no_op_leaderboards_api.hpp"
#include "sdk/profiles/no_op_profiles_api.hpp"
#include "sdk/stats/no_op_stats_api.hpp"

namespace vindle::sdk {

std::recursive_mutex PlatformSdk::ApiInitializationLock;

template <class I>
I* PlatformSdk::GetApi(ApiSlot<I>& slot, std::unique_ptr<I> (PlatformSdk::*create)()) {
    // The acquire load pairs with the release store below: a thread that sees the pointer also
    // sees the fully built object, without taking the lock.
    if (I* api = slot.api.load(std::memory_order_acquire))
        return api;
    std::lock_guard lock(ApiInitializationLock);
    // Another thread may have finished the object while this one waited. Relaxed is enough, as the
    // lock already orders the two.
    if (I* api = slot.api.load(std::memory_order_relaxed))
        return api;
    // Asked again from inside its own making (a platform answering on the same thread):
    // there is no object yet.
    if (slot.creating)
        return nullptr;
    slot.creating = true;
    // Clears the flag on every way out, a throwing create included, so a later request tries again
    // instead of getting null.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{slot.creating};
    // The call through a member pointer is still virtual, so an AndroidSdk runs its own override.
    slot.owner = (this->*create)();
    slot.api.store(slot.owner.get(), std::memory_order_release);
    return slot.owner.get();
}

IAccessApi* PlatformSdk::AccessApi() {
    return GetApi(accessApi_, &PlatformSdk::CreateAccessApi);
}
IProfilesApi* PlatformSdk::ProfilesApi() {
    return GetApi(profilesApi_, &PlatformSdk::CreateProfilesApi);
}
IBlobStoreApi* PlatformSdk::BlobStoreApi() {
    return GetApi(blobStoreApi_, &PlatformSdk::CreateBlobStoreApi);
}
IStatsApi* PlatformSdk::StatsApi() {
    return GetApi(statsApi_, &PlatformSdk::CreateStatsApi);
}
ILeaderboardsApi* PlatformSdk::LeaderboardsApi() {
    return GetApi(leaderboardsApi_, &PlatformSdk::CreateLeaderboardsApi);
}
IAchievementsApi* PlatformSdk::AchievementsApi() {
    return GetApi(achievementsApi_, &PlatformSdk::CreateAchievementsApi);
}

void PlatformSdk::SetupCrashReporter() {
    KeepCrashReporter(std::make_unique<CrashReporter>());
}

std::string PlatformSdk::GetNativeSdkVersion() {
    return "unversioned";
}

std::unique_ptr<IProfilesApi> PlatformSdk::CreateProfilesApi() {
    return std::make_unique<NoOpProfilesApi>();
}
std::unique_ptr<IAccessApi> PlatformSdk::CreateAccessApi() {
    return std::make_unique<NoOpAccessApi>();
}
std::unique_ptr<IAchievementsApi> PlatformSdk::CreateAchievementsApi() {
    return std::make_unique<NoOpAchievementsApi>();
}
std::unique_ptr<ILeaderboardsApi> PlatformSdk::CreateLeaderboardsApi() {
    return std::make_unique<NoOpLeaderboardsApi>();
}
std::unique_ptr<IStatsApi> PlatformSdk::CreateStatsApi() {
    return std::make_unique<NoOpStatsApi>();
}
std::unique_ptr<IBlobStoreApi> PlatformSdk::CreateBlobStoreApi() {
    return std::make_unique<NoOpBlobStoreApi>();
}

}  // namespace vindle::sdk

#pragma once
// The SDK's root: every platform request of the game starts at VelmoraGamesSdk::Instance().

#include <memory>

#include "sdk/access/access_api.hpp"
#include "sdk/achievements/achievements_api.hpp"
#include "sdk/blobstore/blob_store_api.hpp"
#include "sdk/leaderboards/leaderboards_api.hpp"
#include "sdk/profiles/profiles_api.hpp"
#include "sdk/stats/stats_api.hpp"

namespace vindle::sdk {

/// Each API object is made on first request and then kept for the root's life; any thread
/// may ask.
class IVelmoraGamesSdk {
public:
    virtual ~IVelmoraGamesSdk() = default;
    virtual IAccessApi* AccessApi() = 0;
    virtual IProfilesApi* ProfilesApi() = 0;
    virtual IBlobStoreApi* BlobStoreApi() = 0;
    virtual IStatsApi* StatsApi() = 0;
    virtual ILeaderboardsApi* LeaderboardsApi() = 0;
    virtual IAchievementsApi* AchievementsApi() = 0;
};

class VelmoraGamesSdk {
public:
    /// The installed root; null until start-up.
    static IVelmoraGamesSdk* Instance();
    /// Installs the root for the rest of the run (start-up does this once). A root replaced
    /// here is destroyed, so only tests replace one.
    static void SetInstance(std::shared_ptr<IVelmoraGamesSdk> root);
};

}  // namespace vindle::sdk

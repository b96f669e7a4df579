/*
 * Declares the leaderboards interface's device version, which keeps a handle on the platform's
 * bridge object and makes its three reads as calls on it.
 */
#pragma once
// Leaderboards on the device, through the bridge.

#include "sdk/interop/java_object.hpp"
#include "sdk/leaderboards/leaderboards_api.hpp"

namespace vindle::sdk {

class AndroidLeaderboardsApi final : public ILeaderboardsApi {
public:
    explicit AndroidLeaderboardsApi(JavaObject bridge) : bridge_(std::move(bridge)) {}

    eng::Task<VelmoraResult<LeaderboardEntryPage>> GetTopLeaderboardEntries(
        std::string leaderboardName, std::int32_t maxEntries,
        LeaderboardOption leaderboardOption) override;
    eng::Task<VelmoraResult<LeaderboardEntryPage>> GetPlayerCentricLeaderboardEntries(
        std::string leaderboardName, std::int32_t maxEntries,
        LeaderboardOption leaderboardOption) override;
    eng::Task<VelmoraResult<LeaderboardEntry>> GetPlayerLeaderboardEntry(
        std::string leaderboardName, LeaderboardOption leaderboardOption) override;

private:
    // Copies of a JavaObject share the object, so this reaches the same bridge as the handle
    // passed in.
    JavaObject bridge_;
};

}  // namespace vindle::sdk

#pragma once
// The stand-alone leaderboards: empty pages, and an own entry at position 0 for player "0".

#include "sdk/leaderboards/leaderboards_api.hpp"

namespace vindle::sdk {

class NoOpLeaderboardsApi final : public ILeaderboardsApi {
public:
    eng::Task<VelmoraResult<LeaderboardEntryPage>> GetTopLeaderboardEntries(
        std::string leaderboardName, std::int32_t maxEntries,
        LeaderboardOption leaderboardOption) override;
    eng::Task<VelmoraResult<LeaderboardEntryPage>> GetPlayerCentricLeaderboardEntries(
        std::string leaderboardName, std::int32_t maxEntries,
        LeaderboardOption leaderboardOption) override;
    eng::Task<VelmoraResult<LeaderboardEntry>> GetPlayerLeaderboardEntry(
        std::string leaderboardName, LeaderboardOption leaderboardOption) override;
};

}  // namespace vindle::sdk

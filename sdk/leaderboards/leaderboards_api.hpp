/*
 * Defines the three leaderboard reads that callers use without knowing whether a platform answers
 * them. Each returns a task for a VelmoraResult, and names are taken by value, so the caller's
 * text need not outlive the call.
 */
#pragma once
// Reading the games service's leaderboards.

#include <cstdint>
#include <string>

#include "engine/routine/task.hpp"
#include "sdk/core/velmora_result.hpp"
#include "sdk/leaderboards/leaderboard_entry.hpp"

namespace vindle::sdk {

class ILeaderboardsApi {
public:
    virtual ~ILeaderboardsApi() = default;
    virtual eng::Task<VelmoraResult<LeaderboardEntryPage>> GetTopLeaderboardEntries(
        std::string leaderboardName, std::int32_t maxEntries,
        LeaderboardOption leaderboardOption) = 0;
    virtual eng::Task<VelmoraResult<LeaderboardEntryPage>> GetPlayerCentricLeaderboardEntries(
        std::string leaderboardName, std::int32_t maxEntries,
        LeaderboardOption leaderboardOption) = 0;
    virtual eng::Task<VelmoraResult<LeaderboardEntry>> GetPlayerLeaderboardEntry(
        std::string leaderboardName, LeaderboardOption leaderboardOption) = 0;
};

}  // namespace vindle::sdk

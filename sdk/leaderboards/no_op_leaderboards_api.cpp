/*
 * Answers leaderboard reads without a platform: the arguments are ignored, and each result is
 * successful and made on the thread pool, so callers still go through a task.
 */
#include "sdk/leaderboards/no_op_leaderboards_api.hpp"

#include "sdk/core/thread_pool_task.hpp"

namespace vindle::sdk {

namespace {

// Shared by both page reads. The default page has no entries, empty cursors and both "has more"
// flags false.
eng::Task<VelmoraResult<LeaderboardEntryPage>> EmptyPage() {
    return RunOnThreadPool([] { return VelmoraResult<LeaderboardEntryPage>::FromData({}); });
}

}  // namespace

eng::Task<VelmoraResult<LeaderboardEntryPage>> NoOpLeaderboardsApi::GetTopLeaderboardEntries(
    std::string, std::int32_t, LeaderboardOption) {
    return EmptyPage();
}

eng::Task<VelmoraResult<LeaderboardEntryPage>>
NoOpLeaderboardsApi::GetPlayerCentricLeaderboardEntries(std::string, std::int32_t,
                                                        LeaderboardOption) {
    return EmptyPage();
}

eng::Task<VelmoraResult<LeaderboardEntry>> NoOpLeaderboardsApi::GetPlayerLeaderboardEntry(
    std::string, LeaderboardOption) {
    return RunOnThreadPool([] {
        // Position, rank and score keep their default of 0.
        LeaderboardEntry entry;
        entry.Profile.PlayerID = "0";
        entry.Profile.Handle = "0";
        return VelmoraResult<LeaderboardEntry>::FromData(std::move(entry));
    });
}

}  // namespace vindle::sdk

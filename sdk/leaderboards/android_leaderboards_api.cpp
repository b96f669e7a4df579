/*
 * Turns each leaderboard read into one asynchronous call on the Java bridge. A method logs its
 * request, then gives CallForResult the bridge, the platform's method name, the converter for the
 * answer and the arguments; the task it gets back is returned as it is.
 */
#include "sdk/leaderboards/android_leaderboards_api.hpp"

#include "sdk/core/android_result_callback.hpp"
#include "sdk/core/vm_log.hpp"
#include "sdk/leaderboards/android_leaderboard_converter.hpp"

namespace vindle::sdk {

namespace {

void LogPageRequest(std::string_view operation, const std::string& name, std::int32_t maxEntries,
                    LeaderboardOption option) {
    VmLog::LogF("{} leaderboardName {} maxEntries {} leaderboardOption {}", operation, name,
                maxEntries, eng::EnumToString(option));
}

}  // namespace

eng::Task<VelmoraResult<LeaderboardEntryPage>> AndroidLeaderboardsApi::GetTopLeaderboardEntries(
    std::string leaderboardName, std::int32_t maxEntries, LeaderboardOption leaderboardOption) {
    LogPageRequest("GetTopLeaderboardEntries", leaderboardName, maxEntries, leaderboardOption);
    return CallForResult<LeaderboardEntryPage>(
        bridge_, "getTopEntries", &AndroidJavaConverter::ToLeaderboardEntriesResult,
        leaderboardName, maxEntries, static_cast<std::int32_t>(leaderboardOption));
}

eng::Task<VelmoraResult<LeaderboardEntryPage>>
AndroidLeaderboardsApi::GetPlayerCentricLeaderboardEntries(std::string leaderboardName,
                                                           std::int32_t maxEntries,
                                                           LeaderboardOption leaderboardOption) {
    LogPageRequest("GetPlayerCentricLeaderboardEntries", leaderboardName, maxEntries,
                   leaderboardOption);
    // Same arguments and same page converter as the top entries; only the platform method differs.
    return CallForResult<LeaderboardEntryPage>(
        bridge_, "getEntriesAroundCurrentPlayer", &AndroidJavaConverter::ToLeaderboardEntriesResult,
        leaderboardName, maxEntries, static_cast<std::int32_t>(leaderboardOption));
}

eng::Task<VelmoraResult<LeaderboardEntry>> AndroidLeaderboardsApi::GetPlayerLeaderboardEntry(
    std::string leaderboardName, LeaderboardOption leaderboardOption) {
    VmLog::LogF("GetPlayerLeaderboardEntry leaderboardName {} leaderboardOption {}",
                leaderboardName, eng::EnumToString(leaderboardOption));
    // One entry is asked for, so no maximum is passed. The option is cast because a scoped enum is
    // not an integral type and ToJava would not accept it; Previous goes over as 1.
    return CallForResult<LeaderboardEntry>(
        bridge_, "getCurrentPlayerEntry", &AndroidJavaConverter::ToLeaderboardEntry,
        leaderboardName, static_cast<std::int32_t>(leaderboardOption));
}

}  // namespace vindle::sdk

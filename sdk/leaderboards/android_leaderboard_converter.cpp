/*
 * Copies leaderboard payloads out of Java objects into plain C++ records. The page converter walks
 * the list with size() and get(i) and hands each item to the entry converter; a value of the wrong
 * kind ends the whole conversion with a JavaException.
 */
#include "sdk/leaderboards/android_leaderboard_converter.hpp"

#include <algorithm>

#include "sdk/core/vm_log.hpp"

namespace vindle::sdk::AndroidJavaConverter {

LeaderboardEntryPage ToLeaderboardEntriesResult(const JavaObject& data) {
    LeaderboardEntryPage page;
    if (auto entries = data.Get<JavaObject>("leaderboardEntries")) {
        const std::int32_t size = entries.Call<std::int32_t>("size");
        // A negative size cast to size_t would ask for an enormous reserve, so -1 reserves 0 and
        // the loop does not run.
        page.LeaderboardEntries.reserve(static_cast<std::size_t>(std::max(size, 0)));
        for (std::int32_t i = 0; i < size; ++i) {
            VmLog::Log("[" + std::to_string(i) + "]");
            // Null items are left out, so the page may hold fewer entries than size() said.
            if (auto item = entries.Call<JavaObject>("get", i))
                page.LeaderboardEntries.push_back(ToLeaderboardEntry(item));
        }
    }
    page.StartCursor = data.Get<std::string>("startCursor");
    page.EndCursor = data.Get<std::string>("endCursor");
    page.HasMoreBeforeStart = data.Call<bool>("getHasPreviousPage");
    page.HasMoreAfterEnd = data.Call<bool>("getHasNextPage");
    return page;
}

LeaderboardEntry ToLeaderboardEntry(const JavaObject& data) {
    LeaderboardEntry entry;
    entry.Position = data.Get<std::int32_t>("position");
    entry.Rank = data.Get<std::int32_t>("rank");
    entry.Score = data.Get<std::int64_t>("score");
    auto profile = data.Get<JavaObject>("profile");
    entry.Profile.PlayerID = profile.Get<std::string>("playerId");
    entry.Profile.Handle = profile.Get<std::string>("handle");
    VmLog::Log("rank= " + std::to_string(entry.Rank) + ",(" + std::to_string(entry.Position) +
               "), score:" + std::to_string(entry.Score) + ", playerID=" + entry.Profile.PlayerID +
               ", handle=" + entry.Profile.Handle);
    return entry;
}

}  // namespace vindle::sdk::AndroidJavaConverter

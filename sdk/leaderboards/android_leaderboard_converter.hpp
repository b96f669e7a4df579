#pragma once
// Leaderboard payloads from the platform.

#include "sdk/interop/java_object.hpp"
#include "sdk/leaderboards/leaderboard_entry.hpp"

namespace vindle::sdk::AndroidJavaConverter {

/// "leaderboardEntries" (a list; absent items skipped; an absent list gives no entries),
/// "startCursor", "endCursor", getHasPreviousPage() and getHasNextPage().
LeaderboardEntryPage ToLeaderboardEntriesResult(const JavaObject& data);

/// "position", "rank", "score" and the "profile" with its "playerId" and "handle".
LeaderboardEntry ToLeaderboardEntry(const JavaObject& data);

}  // namespace vindle::sdk::AndroidJavaConverter

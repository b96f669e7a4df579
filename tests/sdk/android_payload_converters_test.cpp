// Leaderboard, achievement and profile payloads from the platform.

#include <gtest/gtest.h>

#include "sdk/achievements/android_achievements.hpp"
#include "sdk/interop/json_java_object.hpp"
#include "sdk/leaderboards/android_leaderboard_converter.hpp"
#include "sdk/profiles/android_profiles_api.hpp"

namespace vindle::sdk {
namespace {

JavaObject Payload(const char* json) {
    return JsonToJava(eng::Json::parse(json));
}

// Null items are dropped and the rest close up: of four items, the second and fourth become
// entries 0 and 1. The score of 9000000000 does not fit 32 bits, so it has to stay wide all the
// way. An entry with empty profile texts is still an entry.
TEST(LeaderboardConverter, SkipsAbsentItemsWithoutGaps) {
    auto page = AndroidJavaConverter::ToLeaderboardEntriesResult(Payload(R"({
        "leaderboardEntries": [
            null,
            {"position": 4, "rank": 3, "score": 9000000000, "profile": {"playerId": "a", "handle": "A"}},
            null,
            {"position": 5, "rank": 5, "score": 7, "profile": {"playerId": "", "handle": ""}}],
        "startCursor": "4", "endCursor": "5", "hasPreviousPage": true, "hasNextPage": false})"));
    ASSERT_EQ(page.LeaderboardEntries.size(), 2u);
    // The profile takes its handle first and its player id second, the reverse of the payload
    // above.
    EXPECT_EQ(page.LeaderboardEntries[0], (LeaderboardEntry{Profile{"A", "a"}, 4, 3, 9000000000}));
    EXPECT_EQ(page.LeaderboardEntries[1].Position, 5);
    EXPECT_EQ(page.StartCursor, "4");
    EXPECT_EQ(page.EndCursor, "5");
    EXPECT_TRUE(page.HasMoreBeforeStart);
    EXPECT_FALSE(page.HasMoreAfterEnd);
}

// A missing list is an empty page, and the cursors and flags are read all the same.
TEST(LeaderboardConverter, AnAbsentListStillReadsCursorsAndFlags) {
    auto page = AndroidJavaConverter::ToLeaderboardEntriesResult(Payload(
        R"({"startCursor": "s", "endCursor": "e", "hasPreviousPage": false, "hasNextPage": true})"));
    EXPECT_TRUE(page.LeaderboardEntries.empty());
    EXPECT_EQ(page.StartCursor, "s");
    EXPECT_TRUE(page.HasMoreAfterEnd);
}

// Nothing is defaulted to zero: a missing position, a score sent as text and a missing profile
// each throw.
TEST(LeaderboardConverter, AnEntryMissingANumberDoesNotRead) {
    const char* entries[] = {
        R"({"rank": 1, "score": 2, "profile": {"playerId": "a", "handle": "A"}})",
        R"({"position": 1, "rank": 1, "score": "2", "profile": {"playerId": "a"}})",
        R"({"position": 1, "rank": 1, "score": 2})",
    };
    for (const char* entry : entries)
        EXPECT_THROW(AndroidJavaConverter::ToLeaderboardEntry(Payload(entry)), JavaException)
            << entry;
    // The page needs its flags.
    EXPECT_THROW(AndroidJavaConverter::ToLeaderboardEntriesResult(Payload(R"({})")), JavaException);
}

// A null item converts to an empty optional, which the list then leaves out. An item that is
// present must state isLocked; without it the read throws instead of assuming unlocked.
TEST(AchievementConverter, SkipsAbsentItems) {
    auto list = AndroidJavaConverter::ToAchievementsResult(
        Payload(R"([null, {"name": "A", "isLocked": true}, {"name": "B", "isLocked": false}])"));
    EXPECT_EQ(list, (std::vector<Achievement>{{"A", true}, {"B", false}}));
    EXPECT_EQ(AndroidJavaConverter::ToAchievementEntry(JavaObject()), std::nullopt);
    EXPECT_THROW(AndroidJavaConverter::ToAchievementEntry(Payload(R"({"name": "A"})")),
                 JavaException);
}

// The three texts differ, so a getter wired to the wrong field would show.
TEST(ProfileConverter, ReadsThePayloadsGetters) {
    auto profile = AndroidProfilesApi::ParseProfile(
        Payload(R"({"playerId": "p1", "handle": "Ada", "preferredLanguage": "fr"})"));
    EXPECT_EQ(profile.PlayerID, "p1");
    EXPECT_EQ(profile.Handle, "Ada");
    EXPECT_EQ(profile.PreferredLanguage, "fr");
}

}  // namespace
}  // namespace vindle::sdk

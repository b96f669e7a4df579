// The two merges of the player record, as tables: the local copy into the live record, and the
// cloud conflict's two sides into a new record. Each case names only the members it is about.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

#include "persistence/local_save.hpp"
#include "persistence/merge_data_handler.hpp"
#include "persistence/merge_utils.hpp"
#include "persistence/vindle_player_data.hpp"
#include "tests/persistence/persistence_fixture.hpp"

namespace vindle {
namespace {

using test::kToday;

// As UTC, midnight at +05:00 on 2 March is 19:00 on 1 March, so kLate is still 19 hours after
// kEarly. The cases that choose by save time rest on that order.
constexpr const char* kEarly = R"("SaveTime":"2025-03-01T00:00:00Z")";
constexpr const char* kLate = R"("SaveTime":"2025-03-02T00:00:00+05:00")";

// Takes JSON members without the outer braces. An empty string parses as {}, which is how a case
// describes a side that lacks the members under test.
std::shared_ptr<VindlePlayerData> Record(const std::string& members) {
    return tallow::ParseRecord<VindlePlayerData>("{" + members + "}", "case");
}

// Walks the members of expected, not those of the record, so whatever a case leaves out is not
// compared. Lists must match in order too: ["2","0"] is not ["0","2"]. EXPECT rather than ASSERT
// lets one run report each member that differs.
void ExpectMembers(const VindlePlayerData& record, const std::string& expected) {
    const eng::Json actual = record.ToJson();
    const eng::Json wanted = eng::Json::parse("{" + expected + "}");
    for (const auto& [name, value] : wanted.items())
        EXPECT_EQ(actual[name], value) << name;
}

// One table row. The three strings hold bare JSON members, as Record and ExpectMembers take them.
struct MergeCase {
    const char* name;
    std::string local;
    std::string other;  // live for the local merge, remote for the cloud merge
    std::string expected;
};

// GoogleTest accepts only letters, digits and underscores in a parameter's name, and names must be
// unique within the suite. "more balls live: both stay" becomes "more_balls_live__both_stay", so
// two rows that differ only in punctuation would collide. The cast is needed because isalnum is
// undefined for a negative char.
std::string CaseName(const ::testing::TestParamInfo<MergeCase>& param) {
    std::string name;
    for (char ch : std::string(param.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// Serves both TEST_P and TEST_F. A TEST_F on this fixture has no parameter set and must not call
// GetParam.
class LocalMergeTest : public test::PersistenceTest,
                       public ::testing::WithParamInterface<MergeCase> {};

// The merge writes into live and returns nothing used here, so the checks read live itself. The
// local copy is a temporary that is gone by then; live must not depend on it.
TEST_P(LocalMergeTest, MergesTheLocalCopyIntoTheLiveRecord) {
    const MergeCase& c = GetParam();
    const auto live = Record(c.other);
    LocalSave::MergeInto(*live, *Record(c.local), kToday);
    ExpectMembers(*live, c.expected);
}

// Seeds are day numbers: 20151 equals kToday, and 20150 is the day before. They are std::string
// rather than char pointers so that the rows can append further members with +.
const std::string kSeedToday = R"("DailyRunSeed":20151.0)";
const std::string kSeedYesterday = R"("DailyRunSeed":20150.0)";

// In the second row each side has one ball, so coins become max(10, 50) = 50, the later local save
// gives ball 3, and the list is live's "2" followed by local's "0". Pack counts take the higher
// per slot, a missing slot counting as zero: [5,0,4] with [3,1] gives [5,1,4]. For level A,
// completion comes from live and coins from local, while BoostersUsed, true on one side only,
// becomes false; for B it is true on both and stays true. When neither daily seed is today's,
// local's 20149 replaces live's 20150, score included.
INSTANTIATE_TEST_SUITE_P(
    Rules, LocalMergeTest,
    ::testing::Values(
        MergeCase{"more balls locally: local coins and ball",
                  R"("BallsUnlocked":["0","1"],"Coins":10,"BallSelection":1)",
                  R"("BallsUnlocked":["0"],"Coins":50,"BallSelection":0)",
                  R"("Coins":10,"BallSelection":1,"BallsUnlocked":["0","1"])"},
        MergeCase{"as many balls: higher coins, ball of the later save",
                  std::string(R"("BallsUnlocked":["0"],"Coins":10,"BallSelection":3,)") + kLate,
                  std::string(R"("BallsUnlocked":["2"],"Coins":50,"BallSelection":2,)") + kEarly,
                  R"("Coins":50,"BallSelection":3,"BallsUnlocked":["2","0"])"},
        MergeCase{"as many balls, live saved later",
                  std::string(R"("BallsUnlocked":["0"],"BallSelection":3,)") + kEarly,
                  std::string(R"("BallsUnlocked":["0"],"BallSelection":2,)") + kLate,
                  R"("BallSelection":2)"},
        MergeCase{"more balls live: both stay",
                  R"("BallsUnlocked":["0"],"Coins":99,"BallSelection":0)",
                  R"("BallsUnlocked":["0","1"],"Coins":5,"BallSelection":1)",
                  R"("Coins":5,"BallSelection":1)"},
        MergeCase{"counts take the higher",
                  R"("Stars":9,"DailyRewardDay":2,"DailyRewardTimestamp":1700000000,)"
                  R"("InitialLogin":1,"LevelPackPopupShown":0,"LevelsFinished":8,"LevelPack":0,)"
                  R"("HasShownNewLevelsBadge":true)",
                  R"("Stars":4,"DailyRewardDay":5,"DailyRewardTimestamp":1600000000,)"
                  R"("InitialLogin":0,"LevelPackPopupShown":2,"LevelsFinished":3,"LevelPack":1)",
                  R"("Stars":9,"DailyRewardDay":5,"DailyRewardTimestamp":1700000000,)"
                  R"("InitialLogin":1,"LevelPackPopupShown":2,"LevelsFinished":8,"LevelPack":1,)"
                  R"("HasShownNewLevelsBadge":true)"},
        MergeCase{"boosters take the higher of each",
                  R"("Boosters":{"HammerAmount":1,"BarrierAmount":5,"MagnetAmount":0})",
                  R"("Boosters":{"HammerAmount":3,"BarrierAmount":2,"MagnetAmount":0})",
                  R"("Boosters":{"HammerAmount":3,"BarrierAmount":5,"MagnetAmount":0})"},
        MergeCase{"live without boosters gets them",
                  R"("Boosters":{"HammerAmount":1,"BarrierAmount":0,"MagnetAmount":2})", "",
                  R"("Boosters":{"HammerAmount":1,"BarrierAmount":0,"MagnetAmount":2})"},
        MergeCase{"a local copy without boosters is zeros, not a crash", "",
                  R"("Boosters":{"HammerAmount":1,"BarrierAmount":0,"MagnetAmount":2})",
                  R"("Boosters":{"HammerAmount":1,"BarrierAmount":0,"MagnetAmount":2})"},
        MergeCase{
            "daily run: local today beats live yesterday", kSeedToday + R"(,"DailyHighscore":10.0)",
            kSeedYesterday + R"(,"DailyHighscore":90.0)", kSeedToday + R"(,"DailyHighscore":10.0)"},
        MergeCase{"daily run: both today take the higher", kSeedToday + R"(,"DailyHighscore":10.0)",
                  kSeedToday + R"(,"DailyHighscore":12.5)",
                  kSeedToday + R"(,"DailyHighscore":12.5)"},
        MergeCase{"daily run: only live today stays", kSeedYesterday + R"(,"DailyHighscore":99.0)",
                  kSeedToday + R"(,"DailyHighscore":1.0)", kSeedToday + R"(,"DailyHighscore":1.0)"},
        MergeCase{"daily run: neither today takes local's",
                  R"("DailyRunSeed":20149.0,"DailyHighscore":3.0)",
                  kSeedYesterday + R"(,"DailyHighscore":7.0)",
                  R"("DailyRunSeed":20149.0,"DailyHighscore":3.0)"},
        MergeCase{"pack progress: a local copy without it", "", R"("LevelsFinishedForPack":[3,1])",
                  R"("LevelsFinishedForPack":[3,1])"},
        MergeCase{"pack progress: a longer local list keeps its packs",
                  R"("LevelsFinishedForPack":[5,0,4])", R"("LevelsFinishedForPack":[3,1])",
                  R"("LevelsFinishedForPack":[5,1,4])"},
        MergeCase{"pack progress: a live record read without it", R"("LevelsFinishedForPack":[2])",
                  "", R"("LevelsFinishedForPack":[2,0])"},
        MergeCase{
            "progress: paired by name, whatever the order",
            R"("LevelProgressDatas":[)"
            R"({"LevelName":"B","IsComplete":true,"BoostersUsed":true,"CoinsCollected":false},)"
            R"({"LevelName":"A","IsComplete":false,"BoostersUsed":false,"CoinsCollected":true}])",
            R"("LevelProgressDatas":[)"
            R"({"LevelName":"A","IsComplete":true,"BoostersUsed":true,"CoinsCollected":false},)"
            R"({"LevelName":"B","IsComplete":false,"BoostersUsed":true,"CoinsCollected":false}])",
            R"("LevelProgressDatas":[)"
            R"({"LevelName":"A","IsComplete":true,"BoostersUsed":false,"CoinsCollected":true,"IsLocked":false},)"
            R"({"LevelName":"B","IsComplete":true,"BoostersUsed":true,"CoinsCollected":false,"IsLocked":false}])"},
        MergeCase{"members of a newer version in the copy are kept",
                  R"("Season":1,"OnlyLocal":"a")", R"("Season":2)",
                  R"("Season":2,"OnlyLocal":"a")"},
        MergeCase{
            "progress only this device made is kept",
            R"("LevelProgressDatas":[)"
            R"({"LevelName":"C","IsComplete":true,"BoostersUsed":false,"CoinsCollected":true}])",
            R"("LevelProgressDatas":[)"
            R"({"LevelName":"A","IsComplete":true,"BoostersUsed":true,"CoinsCollected":false}])",
            R"("LevelProgressDatas":[)"
            R"({"LevelName":"A","IsComplete":true,"BoostersUsed":true,"CoinsCollected":false,"IsLocked":false},)"
            R"({"LevelName":"C","IsComplete":true,"BoostersUsed":false,"CoinsCollected":true,"IsLocked":false}])"}),
    CaseName);

// A merged level has to reach the lookup behind GetLevelProgressForLevel as well as the
// levelProgressDatas list. If it were only in the list, the lookup of "C" would miss it and the
// next save could lose it. Level A is entered first through the record's own method, so the test
// covers a table that already has content.
TEST_F(LocalMergeTest, LocalOnlyProgressIsInTheTableSoTheNextSaveKeepsIt) {
    const auto live = VindlePlayerData::GetDefaultData();
    live->UpdateProgressForLevel("A", true, false);
    LocalSave::MergeInto(*live,
                         *Record(R"("LevelProgressDatas":[{"LevelName":"C","IsComplete":true,)"
                                 R"("BoostersUsed":false,"CoinsCollected":true}])"),
                         kToday);
    EXPECT_TRUE(live->GetLevelProgressForLevel("C").isComplete);
    live->OnPreSave();  // what the next save through the model does
    // ASSERT stops the test here on a wrong size, because the next line indexes element 1. A keeps
    // its place and C follows it.
    ASSERT_EQ(live->levelProgressDatas.size(), 2u);
    EXPECT_EQ(live->levelProgressDatas[1].levelName, "C");
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Info, "level not in progress table"), 0);
}

// Both records are default-constructed instead of coming from GetDefaultData, so live starts
// without boosters. The merge must get through that and report it exactly once.
TEST_F(LocalMergeTest, ALiveRecordWithoutBoostersIsLogged) {
    VindlePlayerData live;
    LocalSave::MergeInto(live, VindlePlayerData{}, kToday);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "current data null boosters"), 1);
}

// ---------------------------------------------------------------------------------------------

class CloudMergeTest : public test::PersistenceTest,
                       public ::testing::WithParamInterface<MergeCase> {};

// Unlike the local merge, this one leaves its inputs alone and returns a record. Both inputs are
// temporaries destroyed before the comparison, so the result has to stand on its own. The time and
// the day are passed in, which keeps the stamp predictable.
TEST_P(CloudMergeTest, MergesBothSidesIntoANewRecord) {
    const MergeCase& c = GetParam();
    const auto merged =
        MergeDataHandler::Merge(*Record(c.local), *Record(c.other), test::FixedNow(), kToday);
    ExpectMembers(*merged, c.expected);
}

// With two balls each, coins are max(90, 20) = 90, and ["3","0"] with ["0","5"] gives
// ["3","0","5"]: local order first, then what only remote has. Where the counts differ, the side
// with more balls decides, so 20 coins beat 90. Level L2 is locked locally yet expected unlocked
// after the merge. Two local entries for L1 fold into one, complete from the first and with coins
// from the second. For unknown members the later side wins a shared name, so Season is 2, and
// OnlyLocal is still added. The last row expects the fixed clock's time, not either side's.
INSTANTIATE_TEST_SUITE_P(
    Rules, CloudMergeTest,
    ::testing::Values(
        MergeCase{"the side with more balls gives its coins", R"("BallsUnlocked":["0"],"Coins":90)",
                  R"("BallsUnlocked":["0","1"],"Coins":20)",
                  R"("Coins":20,"BallsUnlocked":["0","1"])"},
        MergeCase{"as many balls: the higher coins; balls local first",
                  R"("BallsUnlocked":["3","0"],"Coins":90)",
                  R"("BallsUnlocked":["0","5"],"Coins":20)",
                  R"("Coins":90,"BallsUnlocked":["3","0","5"])"},
        MergeCase{"ball of the later save", std::string(R"("BallSelection":1,)") + kEarly,
                  std::string(R"("BallSelection":4,)") + kLate, R"("BallSelection":4)"},
        MergeCase{"equal times keep the local ball", std::string(R"("BallSelection":1,)") + kEarly,
                  std::string(R"("BallSelection":4,)") + kEarly, R"("BallSelection":1)"},
        MergeCase{"boosters, absent on one side",
                  R"("Boosters":{"HammerAmount":1,"BarrierAmount":5,"MagnetAmount":0})", "",
                  R"("Boosters":{"HammerAmount":1,"BarrierAmount":5,"MagnetAmount":0})"},
        MergeCase{"daily run: local today", kSeedToday + R"(,"DailyHighscore":4.0)",
                  kSeedYesterday + R"(,"DailyHighscore":40.0)",
                  kSeedToday + R"(,"DailyHighscore":4.0)"},
        MergeCase{"daily run: both today, local wins a tie",
                  kSeedToday + R"(,"DailyHighscore":4.0)", kSeedToday + R"(,"DailyHighscore":4.0)",
                  kSeedToday + R"(,"DailyHighscore":4.0)"},
        MergeCase{"daily run: only remote today", kSeedYesterday + R"(,"DailyHighscore":40.0)",
                  kSeedToday + R"(,"DailyHighscore":4.0)", kSeedToday + R"(,"DailyHighscore":4.0)"},
        MergeCase{"pack progress: remote without the list, local shorter",
                  R"("LevelsFinishedForPack":[3])", "", R"("LevelsFinishedForPack":[3,0])"},
        MergeCase{"pack progress: a longer remote list is not cut",
                  R"("LevelsFinishedForPack":[3,1])", R"("LevelsFinishedForPack":[1,4,6])",
                  R"("LevelsFinishedForPack":[3,4,6])"},
        MergeCase{
            "progress: local entries first, then remote-only ones",
            R"("LevelProgressDatas":[)"
            R"({"LevelName":"L2","IsComplete":true,"BoostersUsed":true,"CoinsCollected":false,"IsLocked":true},)"
            R"({"LevelName":"L1","IsComplete":true,"BoostersUsed":false,"CoinsCollected":false}])",
            R"("LevelProgressDatas":[)"
            R"({"LevelName":"L3","IsComplete":true,"BoostersUsed":false,"CoinsCollected":true},)"
            R"({"LevelName":"L2","IsComplete":false,"BoostersUsed":false,"CoinsCollected":true}])",
            R"("LevelProgressDatas":[)"
            R"({"LevelName":"L2","IsComplete":true,"BoostersUsed":false,"CoinsCollected":true,"IsLocked":false},)"
            R"({"LevelName":"L1","IsComplete":true,"BoostersUsed":false,"CoinsCollected":false,"IsLocked":false},)"
            R"({"LevelName":"L3","IsComplete":true,"BoostersUsed":false,"CoinsCollected":true,"IsLocked":false}])"},
        MergeCase{
            "progress: a level named twice on one side is combined",
            R"("LevelProgressDatas":[)"
            R"({"LevelName":"L1","IsComplete":true,"BoostersUsed":true,"CoinsCollected":false},)"
            R"({"LevelName":"L1","IsComplete":false,"BoostersUsed":true,"CoinsCollected":true}])",
            "",
            R"("LevelProgressDatas":[)"
            R"({"LevelName":"L1","IsComplete":true,"BoostersUsed":true,"CoinsCollected":true,"IsLocked":false}])"},
        MergeCase{"members of a newer version: the later side's, then the other's",
                  std::string(R"("Season":1,"OnlyLocal":"a",)") + kEarly,
                  std::string(R"("Season":2,"OnlyRemote":"b",)") + kLate,
                  R"("Season":2,"OnlyRemote":"b","OnlyLocal":"a")"},
        MergeCase{"the merged record is stamped now", kEarly, kLate,
                  R"("SaveTime":"2025-03-04T05:06:07+02:00")"}),
    CaseName);

// This fixture runs no engine, so no frame could finish the task later: it must be complete on
// return. The handler gets no time as an argument, and the stamp matches FixedNow because the
// fixture set the save clock. A null side comes back as a faulted task instead of an exception
// thrown at the caller.
TEST_F(CloudMergeTest, TheHandlerAnswersMergeAtOnce) {
    MergeDataHandler handler;
    const auto task = handler.ResolveConflictAsync(Record(R"("Stars":3)"), Record(R"("Stars":8)"));
    // Result is read only once completion is certain, hence ASSERT.
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(task.Result().versionToKeep, tallow::ConflictResolution::Merge);
    EXPECT_EQ(task.Result().mergedData->stars, 8);
    EXPECT_EQ(task.Result().mergedData->saveTime, test::FixedNow());
    EXPECT_TRUE(handler.ResolveConflictAsync(nullptr, Record("")).IsFaulted());
}

TEST(MergeUtils, RulesTakeTheLocalSideOnATie) {
    using namespace MergeUtils;
    // t1 is 09:00:00 UTC, the same instant as t2 and one second before t3. Comparing wall-clock
    // digits would put t1's 10:00:00 after t3 and give 1 instead of 2 in the second check.
    const auto t1 = *tallow::DateTimeOffset::Parse("2025-01-01T10:00:00+01:00");
    const auto t2 = *tallow::DateTimeOffset::Parse("2025-01-01T09:00:00Z");  // same instant
    const auto t3 = *tallow::DateTimeOffset::Parse("2025-01-01T09:00:01Z");
    EXPECT_EQ(TakeLatestInt(t1, t2, 1, 2), 1);
    EXPECT_EQ(TakeLatestInt(t1, t3, 1, 2), 2);
    EXPECT_EQ(TakeLatestInt(t3, t1, 1, 2), 1);
    // -0.0f equals 0.0f, so this check passes whichever argument is returned. Only the sign bit in
    // the next line shows that the first one, the local side, won the tie.
    EXPECT_EQ(TakeHigherFloat(-0.0f, 0.0f), -0.0f);
    EXPECT_TRUE(std::signbit(TakeHigherFloat(-0.0f, 0.0f)));
    EXPECT_EQ(TakeHigherLong(-5, 3), 3);
    VindlePlayerData record;
    record.levelProgressDatas.push_back({"Level_1", true, false, false, false});
    // Level names match exactly, including case.
    EXPECT_TRUE(ContainsLevelIdentifier(record, "Level_1"));
    EXPECT_FALSE(ContainsLevelIdentifier(record, "level_1"));
}

}  // namespace
}  // namespace vindle

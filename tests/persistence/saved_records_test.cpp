// The JSON form of the two saved records, and the player record's own rules.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/core_game_controller.hpp"
#include "engine/core/log.hpp"
#include "persistence/player_data_base.hpp"
#include "persistence/vindle_player_data.hpp"
#include "persistence/vindle_player_model.hpp"
#include "persistence/vindle_settings_data.hpp"
#include "tests/persistence/persistence_fixture.hpp"

namespace vindle {
namespace {

using tallow::ParseRecord;
using tallow::SerializeRecord;
using test::PersistenceTest;

// Goes through the same reader as a stored record but runs no load hook, so a test that needs the
// repairs of OnPostLoad must call it itself. The name "test" is what a JsonError gives back as its
// source.
std::shared_ptr<VindlePlayerData> ParsePlayer(const std::string& text) {
    return ParseRecord<VindlePlayerData>(text, "test");
}

using SavedRecordsTest = PersistenceTest;

// Comparing the whole text pins the member names, their order and the number forms at once, so a
// member added, renamed or moved in the record must be changed here too. The expected SaveTime can
// only match while the clock and its UTC offset are held fixed.
TEST_F(SavedRecordsTest, NewPlayerRecordHasItsDefaultsInMemberOrder) {
    EXPECT_EQ(SerializeRecord(*VindlePlayerData::GetDefaultData(), false),
              R"({"LevelProgressDatas":[],"LevelsFinished":0,"LevelPack":0,)"
              R"("LevelsFinishedForPack":[0,0],"InitialLogin":0,"Coins":0,"Stars":0,)"
              R"("DailyHighscore":0.0,"DailyRunSeed":0.0,"BallSelection":0,"BallsUnlocked":[],)"
              R"("Boosters":{"HammerAmount":0,"BarrierAmount":0,"MagnetAmount":0},)"
              R"("DailyRewardTimestamp":0,"DailyRewardDay":0,"HasShownNewLevelsBadge":false,)"
              R"("LevelPackPopupShown":0,"SaveTime":"2025-03-04T05:06:07+02:00"})");
    // The plain record, as the reader and the cloud merge make it, has no pack list, no
    // boosters and no time.
    EXPECT_EQ(SerializeRecord(VindlePlayerData{}, false),
              R"({"LevelProgressDatas":[],"LevelsFinished":0,"LevelPack":0,)"
              R"("LevelsFinishedForPack":null,"InitialLogin":0,"Coins":0,"Stars":0,)"
              R"("DailyHighscore":0.0,"DailyRunSeed":0.0,"BallSelection":0,"BallsUnlocked":[],)"
              R"("Boosters":null,"DailyRewardTimestamp":0,"DailyRewardDay":0,)"
              R"("HasShownNewLevelsBadge":false,"LevelPackPopupShown":0,)"
              R"("SaveTime":"0001-01-01T00:00:00+00:00"})");
}

// Settings are compared as whole text for the same reason: their member order is part of the
// stored form.
TEST_F(SavedRecordsTest, NewSettingsRecordHasNotificationsOnAndEverythingElseOff) {
    EXPECT_EQ(SerializeRecord(*VindleSettingsModel::GetDefaultData(), false),
              R"({"MuteAudio":false,"DisableHaptics":false,"MuteMusic":false,)"
              R"("EnableNotifications":true,"RatingsCooldown":0,)"
              R"("SaveTime":"2025-03-04T05:06:07+02:00"})");
}

// The text is already in the writer's own form, without spaces and in member order, so reading and
// writing must return it byte for byte. That includes the quarter second and the -03:00 offset of
// SaveTime, and a pack list with three entries where a new record has two.
TEST_F(SavedRecordsTest, StoredRecordReadsBackAsWritten) {
    const std::string text =
        R"({"LevelProgressDatas":[{"LevelName":"Level_2","IsComplete":true,"BoostersUsed":false,)"
        R"("CoinsCollected":true,"IsLocked":false}],"LevelsFinished":3,"LevelPack":1,)"
        R"("LevelsFinishedForPack":[4,2,1],"InitialLogin":1,"Coins":250,"Stars":17,)"
        R"("DailyHighscore":123.4,"DailyRunSeed":20150.0,"BallSelection":2,)"
        R"("BallsUnlocked":["0","2"],"Boosters":{"HammerAmount":1,"BarrierAmount":2,)"
        R"("MagnetAmount":3},"DailyRewardTimestamp":1741046400,"DailyRewardDay":5,)"
        R"("HasShownNewLevelsBadge":true,"LevelPackPopupShown":1,)"
        R"("SaveTime":"2025-03-01T10:00:00.25-03:00"})";
    const auto record = ParsePlayer(text);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->coins, 250);
    // Exact comparison is meant: the parsed value must be the same float that the literal 123.4f
    // gives, not merely a near one.
    EXPECT_EQ(record->dailyHighscore, 123.4f);
    EXPECT_EQ(record->levelsFinishedForPack, (std::vector<int>{4, 2, 1}));
    EXPECT_EQ(record->boosters->magnetAmount, 3);
    EXPECT_EQ(record->dailyRewardTimestamp, 1741046400);
    // With every member declared, the holder for unknown members stays unset, not set and empty,
    // and nothing extra is written.
    EXPECT_FALSE(record->extraData.has_value());
    EXPECT_EQ(SerializeRecord(*record, false), text);
}

// Members that the record has no field for must pass through a load and save unchanged, or saving
// with this build would drop data stored by another.
TEST_F(SavedRecordsTest, UndeclaredMembersSurviveAReadAndAWrite) {
    const auto record = ParsePlayer(
        R"({"Coins":5,"SeasonPass":{"tier":3,"claimed":[1,2]},"SaveTime":"2025-01-01T00:00:00Z",)"
        R"("Nickname":"ana"})");
    ASSERT_TRUE(record);
    ASSERT_TRUE(record->extraData.has_value());
    // Changing a declared member in between shows that the fields are written from their current
    // values while the extras are carried along.
    record->coins = 6;
    const std::string written = SerializeRecord(*record, false);
    // Written back flat at the top level, after the declared members, in the order read.
    EXPECT_NE(written.find(R"("SaveTime":"2025-01-01T00:00:00+00:00","SeasonPass":{"tier":3,)"
                           R"("claimed":[1,2]},"Nickname":"ana"})"),
              std::string::npos)
        << written;
    // A second pass would show extras that were nested one level deeper or lost at each save. They
    // must compare equal to the first set.
    const auto again = ParsePlayer(written);
    EXPECT_EQ(again->extraData, record->extraData);
    EXPECT_EQ(again->coins, 6);
}

TEST_F(SavedRecordsTest, AbsentAndNullMembersKeepTheirMeaning) {
    // An older record: no pack list, no boosters. Null reads as absent, except the progress
    // list, which a record always needs.
    const auto record = ParsePlayer(
        R"({"LevelProgressDatas":null,"LevelsFinishedForPack":null,"Boosters":null,"Coins":2})");
    // A null member is not an error: the optional members end up without a value, while the
    // progress list ends up empty and usable.
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->levelsFinishedForPack.has_value());
    EXPECT_FALSE(record->boosters.has_value());
    EXPECT_TRUE(record->levelProgressDatas.empty());
    // A lookup must also work on a record whose list was null, and answer with an entry that is
    // not complete.
    EXPECT_EQ(record->GetLevelProgressForLevel("Level_1").isComplete, false);

    // An empty list is kept apart from an absent one at this stage: the optional has a value that
    // holds no entries. Only the repair in OnPostLoad treats the two alike.
    const auto empty = ParsePlayer(R"({"LevelsFinishedForPack":[]})");
    ASSERT_TRUE(empty->levelsFinishedForPack.has_value());
    EXPECT_TRUE(empty->levelsFinishedForPack->empty());
}

// There are two outcomes to keep apart: a literal null gives a null pointer without throwing, even
// behind a UTF-8 byte order mark, while anything else that is not a record throws JsonError.
TEST_F(SavedRecordsTest, TextThatIsNoRecordIsRefusedOrEmpty) {
    EXPECT_EQ(ParsePlayer("null"), nullptr);
    EXPECT_EQ(ParsePlayer("\xEF\xBB\xBFnull"), nullptr);
    // Numbers are refused, not bent to fit: 1.5 is not cut to 1, and 3000000000 is above
    // 2147483647, the largest 32-bit signed value. The last entry nests 200 arrays and must end in
    // the same error as the others.
    for (const std::string& bad : std::vector<std::string>{
             "", "{", "[]", "42", R"({"Coins":"many"})", R"({"Coins":1.5})",
             R"({"Coins":3000000000})", R"({"SaveTime":"yesterday"})",
             R"({"LevelProgressDatas":[{"LevelName":7}]})", R"({"Boosters":[1,2,3]})",
             std::string(200, '[') + std::string(200, ']')}) {
        // The cut to 40 characters keeps the trace readable for the nested case, which is 400
        // long.
        SCOPED_TRACE(bad.substr(0, 40));
        try {
            // Returning at all is the failure here, whatever the result. An exception of another
            // type is not caught below and fails the test as well.
            ParsePlayer(bad);
            ADD_FAILURE() << "read";
        } catch (const eng::JsonError& e) {
            EXPECT_EQ(e.Source(), "test");
        }
    }
}

// Each value must come back as the same float after a write and a read, from very small to large
// ones.
TEST_F(SavedRecordsTest, FloatsAreWrittenInTheirShortestForm) {
    VindlePlayerData record;
    for (float value : {0.1f, 1e-7f, 123456.78f, -0.0f, 3.0f}) {
        record.dailyHighscore = value;
        const auto back = ParsePlayer(SerializeRecord(record, false));
        EXPECT_EQ(back->dailyHighscore, value);
    }
    record.dailyHighscore = 0.1f;
    // A float widened to double before printing would show as 0.10000000149 and still read back
    // correctly, so the text itself is checked too.
    EXPECT_NE(SerializeRecord(record, false).find(R"("DailyHighscore":0.1,)"), std::string::npos);
    // JSON has no number for infinity, so it is stored as a quoted word, which the reader must
    // accept for a float member.
    record.dailyHighscore = std::numeric_limits<float>::infinity();
    EXPECT_NE(SerializeRecord(record, false).find(R"("DailyHighscore":"Infinity")"),
              std::string::npos);
    EXPECT_TRUE(std::isinf(ParsePlayer(SerializeRecord(record, false))->dailyHighscore));
}

// After OnPostLoad the pack list has at least two entries. LevelsFinished is 7 in each case and
// seeds the first entry only where the list is absent, null or empty. A stored [3] keeps its 3 and
// becomes {3, 0}, and a list of three is not shortened.
TEST_F(SavedRecordsTest, PackProgressRepairGivesEveryLoadedRecordTwoEntries) {
    struct Case {
        const char* stored;  // the member as stored, or nothing
        std::vector<int> loaded;
    };
    const Case cases[] = {
        {nullptr, {7, 0}},  // an older record: seeded from LevelsFinished
        {"null", {7, 0}},  {"[]", {7, 0}},         {"[3]", {3, 0}},
        {"[3,1]", {3, 1}}, {"[4,2,1]", {4, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        // The closing brace is left off so that the member can be appended, or left out altogether
        // for the absent case.
        std::string text = R"({"LevelsFinished":7)";
        if (c.stored)
            text += std::string(R"(,"LevelsFinishedForPack":)") + c.stored;
        text += "}";
        const auto record = ParsePlayer(text);
        record->OnPostLoad();
        EXPECT_EQ(record->levelsFinishedForPack, c.loaded);
    }
    // One line for each of the six cases, so the hook logs once per load whether or not it had to
    // repair something.
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "Post load"), 6);
}

// Asking about a level changes the record: the unknown level gets an entry that is not complete,
// counts boosters as used, has no coins and is locked.
TEST_F(SavedRecordsTest, ProgressLookupOfAnUnplayedLevelAddsALockedEntryOnce) {
    const auto record = VindlePlayerData::GetDefaultData();
    const LevelProgressData first = record->GetLevelProgressForLevel("Level_9");
    EXPECT_EQ(first, (LevelProgressData{"Level_9", false, true, false, true}));
    // The second lookup must find the entry made by the first. The single log line below proves
    // that it was not made again.
    EXPECT_EQ(record->GetLevelProgressForLevel("Level_9"), first);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "level not in progress table"), 1);

    // The list follows at the next save through the model.
    EXPECT_TRUE(record->levelProgressDatas.empty());
    // New entries live only in the lookup table until OnPreSave carries them over to the list that
    // is serialized.
    record->OnPreSave();
    ASSERT_EQ(record->levelProgressDatas.size(), 1u);
    EXPECT_EQ(record->levelProgressDatas[0], first);
}

// The two flags passed are boosters used and coins collected. A completion also marks the level
// complete and unlocked, and one that comes again takes over the old entry's place, so B stays
// ahead of A.
TEST_F(SavedRecordsTest, CompletionsReplaceTheEntryAndKeepTheFirstOrder) {
    const auto record = VindlePlayerData::GetDefaultData();
    record->UpdateProgressForLevel("B", false, true);
    record->UpdateProgressForLevel("A", true, false);
    record->UpdateProgressForLevel("B", true, false);  // a worse result still replaces
    record->OnPreSave();
    ASSERT_EQ(record->levelProgressDatas.size(), 2u);
    EXPECT_EQ(record->levelProgressDatas[0], (LevelProgressData{"B", true, true, false, false}));
    EXPECT_EQ(record->levelProgressDatas[1].levelName, "A");
    record->OnPostSave();
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "Post Save"), 1);
    // The table must outlive the save, since later lookups and the next OnPreSave work from it.
    EXPECT_EQ(record->ProgressTable().Size(), 2u);
}

// Duplicates are merged flag by flag to the better result: L1 is complete from its first entry,
// and has no boosters used and its coins collected from its second.
TEST_F(SavedRecordsTest, ALevelNamedTwiceIsCombinedNotRefused) {
    const auto record = ParsePlayer(
        R"({"LevelProgressDatas":[)"
        R"({"LevelName":"L1","IsComplete":true,"BoostersUsed":true,"CoinsCollected":false},)"
        R"({"LevelName":"L2","IsComplete":true,"BoostersUsed":false,"CoinsCollected":false},)"
        R"({"LevelName":"L1","IsComplete":false,"BoostersUsed":false,"CoinsCollected":true}]})");
    record->OnPostLoad();
    EXPECT_EQ(record->GetLevelProgressForLevel("L1"),
              (LevelProgressData{"L1", true, false, true, false}));
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Warning, "more than once"), 1);
    // Three stored entries become two at the next save, with L1 in the place where it first
    // appeared and L2 after it.
    record->OnPreSave();
    ASSERT_EQ(record->levelProgressDatas.size(), 2u);
    EXPECT_EQ(record->levelProgressDatas[1].levelName, "L2");
}

TEST_F(SavedRecordsTest, ARecordNeverLoadedStillKnowsItsProgress) {
    // The local copy is the model's first record and is read without hooks; saving it must
    // not drop its list.
    const auto record = ParsePlayer(
        R"({"LevelProgressDatas":[{"LevelName":"L1","IsComplete":true,"BoostersUsed":false,)"
        R"("CoinsCollected":true,"IsLocked":false}]})");
    // The lookup comes without OnPostLoad, so the table must be filled from the stored list by
    // some other step than that hook.
    EXPECT_TRUE(record->GetLevelProgressForLevel("L1").isComplete);
    record->OnPreSave();
    EXPECT_EQ(record->levelProgressDatas.size(), 1u);
}

TEST_F(SavedRecordsTest, PostLoadRaisesTheHubEvent) {
    int raised = 0;
    // The event is shared by the whole program and the handler refers to a local. The counter is
    // declared first, so it outlives the subscription.
    auto subscription = CoreGameController::OnPostDataLoad.Add([&] { ++raised; });
    // Even a plain record without a pack list must get through the hook and raise the event
    // exactly once.
    VindlePlayerData{}.OnPostLoad();
    EXPECT_EQ(raised, 1);
}

}  // namespace
}  // namespace vindle

// The local copy: its key, unreadable copies, whose key a save goes to, and the local merge
// end to end through the live model.

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/world.hpp"
#include "persistence/local_save.hpp"
#include "persistence/player_prefs_source.hpp"
#include "persistence/vindle_player_model.hpp"
#include "tests/persistence/persistence_fixture.hpp"

namespace vindle {
namespace {

using tallow::ParseRecord;

// An empty component is enough to run the model's routines through StartRoutine.
class Host final : public eng::Component {};

class LocalSaveTest : public test::PersistenceSceneTest {
protected:
    LocalSaveTest()
        : localSave(eng::CreateObject("LocalSave").AddComponent<LocalSave>()),
          model(eng::CreateObject("PlayerModel").AddComponent<VindlePlayerModel>()),
          host_(eng::CreateObject("Host").AddComponent<Host>()) {}

    // Gives the tests the component on which they start the model's save and load routines.
    Host& host() { return host_; }

    /// The start-up's steps for a player on the editor's key-value source.
    void StartUp(const std::string& playerId) {
        // An existing copy is left alone, so a second start-up for the same player still finds
        // what the last run stored; the offline test depends on this.
        if (!localSave.FileExists(playerId, ""))
            localSave.CreateFile(playerId, "");
        // The copy has to be read before the model can load, since the provider passed below hands
        // out whatever GetDefaultData holds when the source asks for it.
        localSave.SetDefaultData(playerId, "");
        model.Initialize(
            playerId,
            std::make_shared<tallow::PlayerPrefsDataSourceParameters<VindlePlayerData>>(
                "Save0", [this] { return localSave.GetDefaultData(); }),
            std::make_shared<tallow::PlayerPrefsSource<VindlePlayerData>>());
    }
    // Reads through PrefsOnDisk rather than the live store, so a value that was set but never
    // flushed is not found.
    std::shared_ptr<VindlePlayerData> StoredCopy(const std::string& key) const {
        return ParseRecord<VindlePlayerData>(PrefsOnDisk()->GetString(key), "stored copy");
    }

    LocalSave& localSave;
    VindlePlayerModel& model;
    Host& host_;
};

TEST_F(LocalSaveTest, TheCopyOfANewPlayerIsOnDiskUnderTheDoubleUnderscoreKey) {
    EXPECT_EQ(LocalSave::Key("p1", ""), "p1__SAVE");
    EXPECT_FALSE(localSave.FileExists("p1", ""));
    localSave.CreateFile("p1", "");
    EXPECT_TRUE(localSave.FileExists("p1", ""));
    EXPECT_EQ(PrefsOnDisk()->GetString("p1__SAVE"),
              tallow::SerializeRecord(*VindlePlayerData::GetDefaultData(), false));
}

TEST_F(LocalSaveTest, TheCopyIsReadWithoutHooksAndAnsweredAsOneObject) {
    eng::Prefs::SetString("p1__SAVE", R"({"Coins":7,"LevelsFinished":4})");
    localSave.SetDefaultData("p1", "");
    const auto copy = localSave.GetDefaultData();
    EXPECT_EQ(copy->coins, 7);
    // The stored text has no such member, and a plain read leaves it unset.
    EXPECT_FALSE(copy->levelsFinishedForPack.has_value());  // no repair ran
    // Shared pointers compare by address, so both calls must answer the very same object, not two
    // equal records.
    EXPECT_EQ(localSave.GetDefaultData(), copy);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "Post load"), 0);
}

TEST_F(LocalSaveTest, AnUnreadableCopyIsKeptAsideAndMadeAgain) {
    struct Case {
        const char* stored;
        const char* asideKey;
    };
    // The cases share one store and run in order. Each leaves its text behind, so the next one
    // takes the next free number: no suffix, then 2, then 3. The last two are valid JSON but not
    // records.
    const Case cases[] = {
        {"{\"Coins\":", "p1__SAVE_CORRUPT"},
        {"null", "p1__SAVE_CORRUPT2"},  // an earlier corrupt copy is not replaced
        {"[1,2]", "p1__SAVE_CORRUPT3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        eng::Prefs::SetString("p1__SAVE", c.stored);
        localSave.SetDefaultData("p1", "");
        // The defaults stand in for the copy that could not be read.
        EXPECT_EQ(localSave.GetDefaultData()->coins, 0);
        EXPECT_EQ(PrefsOnDisk()->GetString(c.asideKey), c.stored);
        EXPECT_NE(StoredCopy("p1__SAVE"), nullptr);
    }
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "Local copy 'p1__SAVE' could not be read"),
              3);
}

TEST_F(LocalSaveTest, OnlyTheLastFewUnreadableCopiesAreKept) {
    // A store from before the limit, with more copies than it keeps.
    for (int n = 1; n <= 6; ++n)
        eng::Prefs::SetString("p1__SAVE_CORRUPT" + (n == 1 ? std::string() : std::to_string(n)),
                              "old " + std::to_string(n));
    // Three copies are kept, the newest last. After "new 1" they are old 5, old 6, new 1; after
    // "new 2" they are old 6, new 1, new 2, moved down to the first three names.
    for (const char* stored : {"new 1", "new 2"}) {
        eng::Prefs::SetString("p1__SAVE", stored);
        localSave.SetDefaultData("p1", "");
    }
    const auto disk = PrefsOnDisk();
    EXPECT_EQ(disk->GetString("p1__SAVE_CORRUPT"), "old 6");
    EXPECT_EQ(disk->GetString("p1__SAVE_CORRUPT2"), "new 1");
    EXPECT_EQ(disk->GetString("p1__SAVE_CORRUPT3"), "new 2");
    // Goes up to 7 because a seventh name would appear if "new 1" were simply added after the six
    // old copies.
    for (int n = 4; n <= 7; ++n)
        EXPECT_FALSE(disk->HasKey("p1__SAVE_CORRUPT" + std::to_string(n))) << n;
    // Both rounds report the same name, as the newest copy takes the third place each time.
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "kept it as 'p1__SAVE_CORRUPT3'"), 2);
}

TEST_F(LocalSaveTest, ASaveStoresTheTableUnderTheRecordsOwner) {
    StartUp("EDITOR_USER");
    // Initialize alone already gives the model a live record, so no load is needed before changing
    // it.
    model.Data()->UpdateProgressForLevel("Level_3", false, true);
    // Callers pass whoever they believe is playing; the copy belongs to the record's owner.
    localSave.Save("NoUserID", "");
    EXPECT_FALSE(PrefsOnDisk()->HasKey("NoUserID__SAVE"));
    const auto stored = StoredCopy("EDITOR_USER__SAVE");
    ASSERT_EQ(stored->levelProgressDatas.size(), 1u);
    EXPECT_EQ(stored->levelProgressDatas[0],
              (LevelProgressData{"Level_3", true, false, true, false}));
    EXPECT_EQ(stored->saveTime, test::FixedNow());
}

TEST_F(LocalSaveTest, OfflineProgressSurvivesTheLoadTheMergeAndTheNextSave) {
    // Last run: Level_2 finished on this device only; the stored record knows Level_1.
    StartUp("p1");
    model.Data()->UpdateProgressForLevel("Level_1", true, false);
    // A routine that is no longer running when StartRoutine returns has finished within the call,
    // so the next lines may rely on its result.
    EXPECT_FALSE(host().StartRoutine(model.SaveData()).IsRunning());
    model.Data()->UpdateProgressForLevel("Level_2", false, true);
    model.Data()->coins = 30;
    localSave.Save("p1", "");
    // The stored record is set back to 10 coins while the local copy holds 30. The 30 expected
    // after the merge can therefore only come from the local copy.
    auto stale =
        tallow::ParseRecord<VindlePlayerData>(eng::Prefs::GetString("p1_Save0_SAVE"), "record");
    stale->coins = 10;
    eng::Prefs::SetString("p1_Save0_SAVE", tallow::SerializeRecord(*stale, false));

    // This run.
    StartUp("p1");
    EXPECT_FALSE(host().StartRoutine(model.LoadData()).IsRunning());
    // Before the merge the live record comes from the stored one, which knows only Level_1; a
    // level without an entry reads as not complete.
    EXPECT_FALSE(model.Data()->GetLevelProgressForLevel("Level_2").isComplete);
    // Has to follow the load, since the merge works on the live record and the load decides what
    // that is.
    localSave.MergeLocalSave("p1", "");
    EXPECT_TRUE(model.Data()->GetLevelProgressForLevel("Level_2").isComplete);
    EXPECT_EQ(model.Data()->coins, 30);
    // The merge also writes its result back to the local copy, with both levels in it.
    EXPECT_EQ(StoredCopy("p1__SAVE")->levelProgressDatas.size(), 2u);

    EXPECT_FALSE(host().StartRoutine(model.SaveData()).IsRunning());
    // The merged progress reaches the stored record through this save, with Level_2 placed after
    // Level_1.
    const auto saved = StoredCopy("p1_Save0_SAVE");
    ASSERT_EQ(saved->levelProgressDatas.size(), 2u);
    EXPECT_EQ(saved->levelProgressDatas[1].levelName, "Level_2");
}

TEST_F(LocalSaveTest, MergingAnUnreadableCopyKeepsItAsideAndStoresTheLiveRecord) {
    StartUp("p1");
    model.Data()->stars = 5;
    eng::Prefs::SetString("p1__SAVE", "garbage");
    localSave.MergeLocalSave("p1", "");
    EXPECT_EQ(PrefsOnDisk()->GetString("p1__SAVE_CORRUPT"), "garbage");
    // There was nothing to merge, so the live record with its 5 stars becomes the new copy.
    EXPECT_EQ(StoredCopy("p1__SAVE")->stars, 5);
}

TEST_F(LocalSaveTest, TheMergeReadsAndWritesTheOwnersCopyOnly) {
    StartUp("A");
    model.Data()->coins = 3;
    // Had the merge gone by the id it is given, the live record would show B's 900 coins instead
    // of its own 3, or B's copy would have been overwritten.
    eng::Prefs::SetString("B__SAVE", R"({"Coins":900,"BallsUnlocked":["0","1","2"]})");
    // Player B signed in meanwhile; the live record is still A's.
    localSave.MergeLocalSave("B", "");
    EXPECT_EQ(model.Data()->coins, 3);
    EXPECT_EQ(StoredCopy("A__SAVE")->coins, 3);
    EXPECT_EQ(StoredCopy("B__SAVE")->coins, 900);
    EXPECT_EQ(
        log.CountContaining(eng::LogLevel::Warning, "merged the copy of the record's owner 'A'"),
        1);
}

// StartUp is not called, so the model has no record. Each of the two calls logs its own error and
// returns without writing the key.
TEST_F(LocalSaveTest, WithoutALiveRecordNothingIsStored) {
    localSave.Save("p1", "");
    localSave.MergeLocalSave("p1", "");
    EXPECT_FALSE(PrefsOnDisk()->HasKey("p1__SAVE"));
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "no live player record"), 2);
}

}  // namespace
}  // namespace vindle

// The level flow's building side: which level of which pack is built, what a build leaves in the
// manager, resets after deaths by mode, and the queries and records around it. The level-start
// sequence runs in the game scene's scenario tests (tests/app).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/core_game_controller.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/world.hpp"
#include "levels/level_manager.hpp"
#include "persistence/vindle_player_model.hpp"
#include "play/player_controller.hpp"
#include "sdk/core/velmora_games_sdk.hpp"
#include "sdk/stats/stats_api.hpp"
#include "tests/levels/level_build_fixture.hpp"

namespace vindle::test {
namespace {

// Gives each test two packs, A1 to A3 and B1 to B2, whose levels all hold a TrapHole at height 3
// and a TargetHole at height 9. Tests overwrite single level files before building, and change the
// saved state through record().
class LevelManagerTest : public LevelBuildTest {
protected:
    LevelManagerTest() {
        // The pack list is static and outlives a test, so it is dropped before the order files are
        // written. Otherwise a list read by an earlier test would answer in place of these files.
        LevelManager::ResetLevelPackList();
        WriteResource("Levels/LevelOrder_0", R"({"LevelOrder": ["A1", "A2", "A3"]})");
        WriteResource("Levels/LevelOrder_1", R"({"LevelOrder": ["B1", "B2"]})");
        for (const char* name : {"A1", "A2", "A3", "B1", "B2"})
            WriteLevel(MakeLevel(name, {Place("TrapHole", -2, 3), Place("TargetHole", 1, 9)}));

        // The data source below hands out this same record, so an edit made through record() is
        // what the manager reads next, with no save in between.
        record_ = std::make_shared<VindlePlayerData>();
        model_ = &eng::CreateObject("PlayerModel").AddComponent<VindlePlayerModel>();
        model_->Initialize("p1",
                           std::make_shared<tallow::DataSourceParameters<VindlePlayerData>>(
                               "Save0", [this] { return record_; }),
                           nullptr);
        manager_ = &eng::CreateObject("LevelManager").AddComponent<LevelManager>();
        Engine().RunFrames(1);
    }
    // Drops the static list again, so that the orders written here do not reach tests that run
    // later in the process.
    ~LevelManagerTest() override { LevelManager::ResetLevelPackList(); }

    LevelManager& manager() { return *manager_; }
    VindlePlayerData& record() { return *record_; }

    /// The object of the current level built from the record named `name`.
    LevelObjectBase& Object(std::string_view name) {
        // Empty references are skipped because a level's list can hold objects that are gone. When
        // several records share a name, the first in the list is returned.
        for (const auto& ref : manager().CurrentLevel()->LevelObjects())
            if (ref && ref->Data().name == name)
                return *ref;
        // The result is a reference, so a wrong name has no null to return and ends the test with
        // an exception.
        throw std::logic_error("no object " + std::string(name));
    }

    eng::LogCapture log;

private:
    std::shared_ptr<VindlePlayerData> record_;
    VindlePlayerModel* model_ = nullptr;
    LevelManager* manager_ = nullptr;
};

// With two packs the valid range is 0 to 1: a stored 5 reads as pack 1 and gives B1, and a stored
// -1 reads as pack 0 and gives A1.
TEST_F(LevelManagerTest, TheSavedPackChoosesTheLevelOrderAndAnOutOfRangePackIsClampedWhenRead) {
    struct Case {
        int storedPack;
        const char* firstLevel;
    };
    for (const Case c : {Case{0, "A1"}, Case{1, "B1"}, Case{5, "B1"}, Case{-1, "A1"}}) {
        SCOPED_TRACE(c.storedPack);
        record().levelPack = c.storedPack;
        EXPECT_EQ(LevelManager::CurrentLevelList().levelOrder.front(), c.firstLevel);
        // Reading never repairs the record: the merge and the menus own it.
        EXPECT_EQ(record().levelPack, c.storedPack);
    }
}

TEST_F(LevelManagerTest, TheLevelOrdersAreReadOnceAndAMissingOrderIsAnErrorNamingIt) {
    ASSERT_EQ(LevelManager::LevelPackList().size(), 2u);
    // Rewriting the file after the first read must change nothing, since the list is cached: the
    // front stays A1.
    WriteResource("Levels/LevelOrder_0", R"({"LevelOrder": ["Changed"]})");
    EXPECT_EQ(LevelManager::LevelPackList()[0].levelOrder.front(), "A1");

    std::filesystem::remove(root_ / "Levels/LevelOrder_1.json");
    // Without this reset the cached list would answer, the removed file would never be looked for
    // and nothing would be thrown.
    LevelManager::ResetLevelPackList();
    try {
        LevelManager::LevelPackList();
        FAIL() << "a missing order file was read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Levels/LevelOrder_1"), std::string::npos) << e.what();
    }
}

// The expected top of 14 is the height of the TargetHole, which is also the highest object here;
// the others sit at 2, 5 and 2. Two of the four records are coins, hence the expected 2.
TEST_F(LevelManagerTest, AnArcadeBuildLeavesTheLevelReadyWithItsTopAndCountsItsCoins) {
    WriteLevel(MakeLevel("A2", {Place("Coin", 0, 2), Place("TargetHole", 1, 14),
                                Place("Coin", 1, 5), Place("Spike", 2, 2)}));
    std::vector<Level*> loaded;
    const eng::Subscription listening =
        CoreGameController::OnPostLevelLoaded.Add([&](Level* level) { loaded.push_back(level); });
    // A count left over from earlier play, set so that the zero checked below can only come from
    // the build.
    manager().LevelProgress.Deaths = 3;
    manager().currentLevelIndex = 1;

    manager().GenerateCurrentLevel(0);

    ASSERT_NE(manager().CurrentLevel(), nullptr);
    EXPECT_EQ(manager().CurrentLevel()->Data()->Name(), "A2");
    EXPECT_TRUE(manager().LevelReady());
    EXPECT_TRUE(manager().LevelLoaded());
    EXPECT_FLOAT_EQ(manager().MaxPosition(), 14);
    EXPECT_EQ(manager().maxCoins, 2);
    EXPECT_EQ(manager().LevelProgress.Deaths, 0);
    // Comparing whole lists checks two things at once: the event was raised exactly once, and it
    // carried the level that is now current.
    EXPECT_EQ(loaded, std::vector<Level*>{manager().CurrentLevel()});
}

// A failed build must throw and also take the previous level down with it, so nothing half built
// or out of date can be played.
TEST_F(LevelManagerTest, ALevelThatCannotBeBuiltLeavesNoLevelAndNothingReady) {
    manager().GenerateCurrentLevel(0);
    ASSERT_NE(manager().CurrentLevel(), nullptr);

    struct Case {
        const char* what;
        int index;
        std::function<void()> prepare;
    };
    // The order has indices 0 to 2, so 3 is the first one past it. Damage to A2 and A3 lasts for
    // the rest of the loop, which is fine because each is used by one case and A1 stays intact.
    const Case cases[] = {
        {"index past the order", 3, [] {}},
        {"missing file", 1, [this] { std::filesystem::remove(root_ / "Levels/A2.json"); }},
        {"object without a pool", 2,
         [this] { WriteLevel(MakeLevel("A3", {Place("Nowhere", 0, 1)})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a good build of A1. Without a level and active instances to lose,
        // the checks after the failure would pass even if the failed build cleaned nothing up.
        manager().GenerateCurrentLevel(0);
        c.prepare();
        manager().currentLevelIndex = c.index;
        EXPECT_ANY_THROW(manager().GenerateCurrentLevel(0));
        EXPECT_EQ(manager().CurrentLevel(), nullptr);
        EXPECT_FALSE(manager().LevelReady());
        EXPECT_EQ(ActiveInstances(), 0);
        // Back to A1, or the good build at the top of the next pass would fail too.
        manager().currentLevelIndex = 0;
    }
}

// Builds the same level twice to tell the two ways an instance leaves a level apart: a plain one
// returns to its pool, while one that had a behaviour added is destroyed, so the addition cannot
// turn up in a later level.
TEST_F(LevelManagerTest, ASecondBuildReusesPooledInstancesAndDestroysThoseThatCarriedBehaviours) {
    LevelObjectData coin = Place("Coin", 0, 2);
    coin.behaviors.push_back(Behavior(std::nullopt));
    WriteLevel(MakeLevel("A1", {Place("TargetHole", 1, 9), coin}));
    manager().GenerateCurrentLevel(0);
    LevelObjectPoolHolder& holes = Holder("Holes_TargetHole");
    // Counts the instances under the holder, so an equal count after the second build means that
    // no new hole was made.
    const int made = holes.GetTransform().ChildCount();
    // A reference that reads as empty once its object is destroyed, so it can still be asked after
    // the rebuild, when a plain pointer would dangle.
    eng::Ref<LevelObjectBase> withBehaviour = &Object("Coin");

    manager().GenerateCurrentLevel(0);
    // Runs a frame so that pending destruction is finished before the instances are counted.
    Engine().RunFrames(1);

    // The hole came from the instances already made; the coin that carried a behaviour was not
    // put back for reuse.
    EXPECT_EQ(holes.GetTransform().ChildCount(), made);
    EXPECT_TRUE(holes.IsActive(Object("TargetHole")));
    EXPECT_FALSE(withBehaviour);
    EXPECT_NE(&Object("Coin"), withBehaviour.Get());
}

// The scheme is otherwise picked at random, so both halves repeat their builds. With four schemes,
// ten zeros in a row for each pack are very unlikely to come from luck.
TEST_F(LevelManagerTest, TheFirstLevelOfEitherPackAlwaysGetsColourSchemeZero) {
    manager().levelColourSchemes.resize(4);
    for (int pack : {0, 1}) {
        record().levelPack = pack;
        for (int i = 0; i < 10; ++i) {
            manager().currentLevelIndex = 0;
            manager().GenerateCurrentLevel(0);
            EXPECT_EQ(manager().currentColourScheme, 0);
        }
    }
    // The second level is free to vary: each of 40 picks must lie within 0 to 3, and at least two
    // different values must turn up. A fixed zero for every level would fail here.
    std::set<int> seen;
    for (int i = 0; i < 40; ++i) {
        manager().currentLevelIndex = 1;
        manager().GenerateCurrentLevel(0);
        ASSERT_GE(manager().currentColourScheme, 0);
        ASSERT_LT(manager().currentColourScheme, 4);
        seen.insert(manager().currentColourScheme);
    }
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(LevelManagerTest, TheSchemeColoursTheHoleBordersAndTheFlag) {
    auto texture = eng::Texture::FromPixels("flag", 1, 1, std::vector<std::uint8_t>{1, 2, 3, 4});
    ColourScheme scheme;
    scheme.holeBorderColour = {0.1f, 0.2f, 0.3f, 1};
    scheme.flag = texture;
    // This is the only scheme and the level is the first of its pack, so the build must apply
    // index 0 and the colours do not depend on chance.
    manager().levelColourSchemes.push_back(scheme);
    manager().holeMaterials = {eng::Material::Create(), eng::Material::Create()};
    manager().flagMaterial = eng::Material::Create();

    manager().GenerateCurrentLevel(0);

    // Every hole material has to be recoloured, not just the first.
    for (const auto& material : manager().holeMaterials)
        EXPECT_EQ(material->GetColor(LevelManager::_BorderColour),
                  (eng::Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(manager().flagMaterial->GetTexture("MainTex"), texture);
}

TEST_F(LevelManagerTest, AfterADeathOnlyObjectsThatResetOnDeathGoBackAndOnlyInTheArcadeMode) {
    WriteLevel(MakeLevel("A1", {Place("Coin", 0, 2), Place("Spike", 3, 4)}));
    manager().GenerateCurrentLevel(0);
    LevelObjectBase& coin = Object("Coin");
    LevelObjectBase& spike = Object("Spike");
    // The flag is the only relevant difference between the two objects: after a death it keeps the
    // spike where it was moved to, while the coin returns.
    spike.SetResetOnDeath(false);
    auto displace = [&] {
        coin.GetTransform().SetPosition({9, 9, 0});
        spike.GetTransform().SetPosition({9, 9, 0});
    };
    // Height alone tells the places apart: the records put the coin at 2 and the spike at 4, and
    // displacing moves both to 9.
    auto coinBack = [&] { return coin.GetTransform().Position().y == 2; };
    auto spikeBack = [&] { return spike.GetTransform().Position().y == 4; };

    // Nothing joined yet: the handler follows the mode, and no mode was set.
    displace();
    CoreGameController::FireEvent(CoreGameController::OnLevelFailed);
    EXPECT_FALSE(coinBack());

    CoreGameController::SetGameMode(GameMode::Arcade, true);
    // Setting the same mode again must not join the handler a second time, or each death would
    // reset the level twice; the count of 1 below checks this.
    CoreGameController::SetGameMode(GameMode::Arcade, true);
    CoreGameController::FireEvent(CoreGameController::OnLevelFailed);
    // Both objects are still where they were displaced before the first failure, so the coin's
    // return comes from this second event.
    EXPECT_TRUE(coinBack());
    EXPECT_FALSE(spikeBack());
    EXPECT_EQ(CoreGameController::OnLevelFailed.Count(), 1);

    // Leaving the arcade mode must take the handler off again, so that a failure in the endless
    // mode leaves the objects alone.
    CoreGameController::SetGameMode(GameMode::Endless, true);
    EXPECT_EQ(CoreGameController::OnLevelFailed.Count(), 0);

    // A restart of the level resets everything.
    CoreGameController::SetGameMode(GameMode::Arcade, true);
    displace();
    manager().ResetLevel(false);
    // The spike returns here although its flag still says not to reset on death: the flag limits
    // deaths, not restarts.
    EXPECT_TRUE(coinBack());
    EXPECT_TRUE(spikeBack());
}

TEST_F(LevelManagerTest, ClearingTheLevelPutsItsObjectsAwayAndIsNotReady) {
    manager().GenerateCurrentLevel(0);
    ASSERT_GT(ActiveInstances(), 0);
    manager().ClearLevel(false);
    EXPECT_FALSE(manager().LevelReady());
    EXPECT_EQ(ActiveInstances(), 0);
    // LevelLoaded is never set back.
    EXPECT_TRUE(manager().LevelLoaded());
    // Clearing with no level present must also be harmless; the test passes if this call returns
    // normally.
    manager().ClearLevel(false);
}

// A booster tutorial needs both the tutorial flag and one of the three types, so the last row, a
// Hammer type without the flag, is not one.
TEST_F(LevelManagerTest, BoosterTutorialsAreTheMagnetHammerAndBlockersTutorials) {
    struct Case {
        bool isTutorial;
        TutorialType type;
        bool booster;
    };
    const Case cases[] = {
        {true, TutorialType::Magnet, true},     {true, TutorialType::Hammer, true},
        {true, TutorialType::Blockers, true},   {true, TutorialType::Movement, false},
        {true, TutorialType::Slingshot, false}, {false, TutorialType::Hammer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        LevelData level = MakeLevel("A1", {Place("TargetHole", 1, 9)});
        level.isTutorial = c.isTutorial;
        level.tutorialType = c.type;
        EXPECT_EQ(LevelManager::isBoosterTutorial(level), c.booster);
        WriteLevel(level);
        manager().GenerateCurrentLevel(0);
        EXPECT_EQ(manager().isBoosterTutorial(), c.booster);

        // Completing some other tutorial must not count. Hammer serves as the other type, except
        // in the Hammer cases, which use Magnet. The check after it also shows that a completion
        // from the previous case has not carried over.
        manager().SetTutorialComplete(c.type == TutorialType::Hammer ? TutorialType::Magnet
                                                                     : TutorialType::Hammer);
        EXPECT_FALSE(manager().LevelProgress.TutorialComplete);
        manager().SetTutorialComplete(c.type);
        // Even the matching type completes nothing when the level is not flagged as a tutorial.
        EXPECT_EQ(manager().LevelProgress.TutorialComplete, c.isTutorial);
    }
}

TEST_F(LevelManagerTest, TheDailyScoreKeepsTheDaysBestAndStartsOverOnANewDay) {
    auto& player = eng::CreateObject("PlayerController").AddComponent<PlayerController>();
    std::vector<float> submitted;
    int today = 0;
    // The seed identifies the day: the same value means the same day, and a different one starts
    // the best over. The lambda reads the variable when called, so the loop can change the day.
    manager().endlessRun.randomSeed = [&] { return today; };
    manager().endlessRun.submitDailyScore = [&](float score) { submitted.push_back(score); };
    // An earlier day with a best of 500. The first run is on day 100, so the 500 must be dropped;
    // if it were kept, 120 would not be a new high score.
    record().dailyRunSeed = 99;
    record().dailyHighscore = 500;

    struct Run {
        int day;
        float distance;
        float bonus;
        bool newHighscore;
        float kept;
    };
    const Run runs[] = {
        {100, 110, 10, true, 120},  // a new day starts from 0: any distance beats it
        {100, 80, 0, false, 120},   // shorter on the same day: kept, and still submitted
        {101, 0, 0, false, 0},      // a new day with no distance is no new high score
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.day);
        today = r.day;
        player.distanceTravelled = r.distance;
        player.additionalDistance = r.bonus;
        manager().SaveDailyRunScore();
        // The current score is the run's own, distance plus bonus, even when the day's best is
        // higher: the second run shows 80 while 120 is kept.
        EXPECT_FLOAT_EQ(manager().currentScore, r.distance + r.bonus);
        EXPECT_EQ(manager().newHighscore, r.newHighscore);
        EXPECT_FLOAT_EQ(record().dailyHighscore, r.kept);
        EXPECT_FLOAT_EQ(record().dailyRunSeed, static_cast<float>(r.day));
    }
    // What is submitted is the day's best after each run, not the run's score, so the second run
    // sends 120 again rather than 80.
    EXPECT_EQ(submitted, (std::vector<float>{120, 120, 0}));
}

// The games service as the daily score reaches it: only the stats it was given.
class RecordingStatsSdk final : public sdk::IVelmoraGamesSdk, public sdk::IStatsApi {
public:
    sdk::IAccessApi* AccessApi() override { return nullptr; }
    sdk::IProfilesApi* ProfilesApi() override { return nullptr; }
    sdk::IBlobStoreApi* BlobStoreApi() override { return nullptr; }
    // One object plays both roles, so what the daily score submits ends up in the list the test
    // holds.
    sdk::IStatsApi* StatsApi() override { return this; }
    sdk::ILeaderboardsApi* LeaderboardsApi() override { return nullptr; }
    sdk::IAchievementsApi* AchievementsApi() override { return nullptr; }
    void SubmitStatRecord(const sdk::StatRecord& record) override { submitted.push_back(record); }
    std::vector<sdk::StatRecord> submitted;
};

TEST_F(LevelManagerTest, TheDaysBestGoesToTheGamesServiceAsTheDailyScoreStat) {
    auto games = std::make_shared<RecordingStatsSdk>();
    // The submit hook is left at its default in this test, so the score takes the real route
    // through this global instance.
    sdk::VelmoraGamesSdk::SetInstance(games);
    auto& player = eng::CreateObject("PlayerController").AddComponent<PlayerController>();
    manager().endlessRun.randomSeed = [] { return 300; };
    // The seed stays at 300, so all four runs share one day. The stat is a whole number with
    // halves rounded to the even side: 12.5 gives 12 and 13.5 gives 14. The runs of 7 and -3 do
    // not beat 13.5, so 14 is sent again.
    const std::pair<float, int> runs[] = {{12.5f, 12}, {13.5f, 14}, {7, 14}, {-3, 14}};
    for (const auto& [distance, stat] : runs) {
        player.distanceTravelled = distance;
        manager().SaveDailyRunScore();
        // Stops the test before back() is called on an empty list, which would be undefined
        // behaviour.
        ASSERT_FALSE(games->submitted.empty());
        EXPECT_EQ(games->submitted.back().Name, "Daily_Score");
        EXPECT_EQ(games->submitted.back().Value, stat) << distance;
    }
    EXPECT_EQ(games->submitted.size(), 4u);
    // The instance is global, so it is removed to keep later tests from submitting to this
    // recorder.
    sdk::VelmoraGamesSdk::SetInstance(nullptr);
}

TEST_F(LevelManagerTest, PoolCapacitiesDefaultToFive) {
    // A listed zero is a real capacity and must not be taken for a missing entry; only the
    // unlisted Spike falls back to 5.
    manager().objectPoolCapacities = {{"Coin", 20}, {"Laser", 0}};
    EXPECT_EQ(manager().GetPoolCapacity("Coin"), 20);
    EXPECT_EQ(manager().GetPoolCapacity("Laser"), 0);
    EXPECT_EQ(manager().GetPoolCapacity("Spike"), 5);
}

}  // namespace
}  // namespace vindle::test

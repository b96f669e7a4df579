// The results of a won level: medals once earned stay, each new one is a star, the attempt's
// coins join the total, winning the newest open level opens the next, and all of it is saved
// locally before the results come up.

#include <gtest/gtest.h>

#include <limits>

#include "core/core_game_controller.hpp"
#include "tests/progression/progression_fixture.hpp"

namespace vindle::test {
namespace {

// Wins levels through the fixture's Win and checks what the results step leaves in the player
// record, the saved copy and the menus. Win sets the attempt's counters and calls OnLevelComplete,
// which compares them with the level's stored entry, adds a star for each new medal, adds the
// coins and opens the next level. The record carries over between wins inside one test, so the
// order of the rows matters. Which medals are new is read from the star movements: complete, all
// coins, no boosters.
class LevelCompleteTest : public ProgressionTest {
protected:
    std::array<bool, 3> NewMedals() const {
        return {completion->starMovements[0].isActive, completion->starMovements[1].isActive,
                completion->starMovements[2].isActive};
    }
};

TEST_F(LevelCompleteTest, MedalsOnceEarnedStayAndOnlyNewOnesGiveStars) {
    struct Win_ {
        const char* what;
        int coins;
        int boosters;
        int stars;
        std::array<bool, 3> medals;  // complete, all coins, no boosters
        bool allCoins;
        bool boostersUsed;
    };
    // The rows build on each other: 2 of 5 coins with a booster gives 1 star, 5 of 5 adds the
    // second, and a win without boosters adds the third. Losing a condition later takes nothing
    // back.
    const Win_ wins[] = {
        {"first win, boosters, coins missing", 2, 1, 1, {true, false, false}, false, true},
        {"then with all coins", 5, 1, 2, {false, true, false}, true, true},
        {"then missing coins again", 1, 1, 2, {false, false, false}, true, true},
        {"then without boosters", 1, 0, 3, {false, false, true}, true, false},
        {"replayed perfectly", 5, 0, 3, {false, false, false}, true, false},
    };
    for (const Win_& w : wins) {
        SCOPED_TRACE(w.what);
        Win(0, w.coins, 5, w.boosters);
        EXPECT_EQ(record().stars, w.stars);
        EXPECT_EQ(NewMedals(), w.medals);
        const LevelProgressData* entry = record().ProgressTable().Find("P0_1");
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isComplete);
        EXPECT_EQ(entry->coinsCollected, w.allCoins);
        EXPECT_EQ(entry->boostersUsed, w.boostersUsed);
    }
}

TEST_F(LevelCompleteTest, APerfectFirstWinEarnsAllThreeMedals) {
    Win(1, 3, 3, 0);
    EXPECT_EQ(record().stars, 3);
    EXPECT_EQ(NewMedals(), (std::array<bool, 3>{true, true, true}));
    // A level without coins has them all.
    Win(2, 0, 0, 0);
    EXPECT_EQ(record().stars, 6);
}

TEST_F(LevelCompleteTest, WinningTheNewestOpenLevelOpensTheNextAndReplaysChangeNothing) {
    // Four of pack 0's five levels are finished, so index 4 is its newest open level.
    record().levelsFinishedForPack = std::vector<int>{4, 0};
    struct Case {
        int pack;
        int index;
        std::vector<int> finished;
    };
    const Case cases[] = {
        {0, 4, {5, 0}},
        {0, 2, {5, 0}},
        {1, 0, {5, 1}},
        {5, 1, {5, 2}},  // a stored pack out of range plays, and opens, the last pack
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        record().levelPack = c.pack;
        Win(c.index, 0, 0, 0);
        EXPECT_EQ(*record().levelsFinishedForPack, c.finished);
    }
}

TEST_F(LevelCompleteTest, ARecordWithoutPackProgressIsRepairedBeforeTheUnlock) {
    record().levelsFinishedForPack.reset();
    record().levelsFinished = 0;
    Win(0, 0, 0, 0);
    ASSERT_TRUE(record().levelsFinishedForPack);
    // The repair gives one zero for each of the two packs, and the win then raises the first to 1.
    EXPECT_EQ(*record().levelsFinishedForPack, (std::vector<int>{1, 0}));
}

TEST_F(LevelCompleteTest, TheAttemptsCoinsJoinTheTotalAndTheRecordIsSavedLocallyAtOnce) {
    record().coins = 10;
    Win(0, 4, 6, 0);
    EXPECT_EQ(record().coins, 14);
    const auto stored = StoredCopy();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->coins, 14);
    // 4 of 6 coins without boosters earns two medals: complete and no boosters.
    EXPECT_EQ(stored->stars, 2);
    EXPECT_TRUE(stored->ProgressTable().Find("P0_1"));
}

TEST_F(LevelCompleteTest, CountsAtTheTopStayThereInsteadOfTurningNegative) {
    constexpr int kTop = std::numeric_limits<int>::max();
    // Three new stars and three coins would both overflow an int from here, so each sum has to
    // stop at the maximum, and the maximum has to survive the trip to disk.
    record().stars = kTop;
    record().coins = kTop - 1;
    Win(1, 3, 3, 0);
    EXPECT_EQ(record().stars, kTop);
    EXPECT_EQ(record().coins, kTop);
    const auto stored = StoredCopy();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->stars, kTop);
    EXPECT_EQ(stored->coins, kTop);
}

TEST_F(LevelCompleteTest, TheResultsComeUpAfterPlay) {
    menus->currentMenuState = MenuState::Game;
    Win(0, 0, 0, 0);
    Engine().RunFrames(1);
    EXPECT_EQ(menus->currentMenuState, MenuState::LevelComplete);
    EXPECT_EQ(menus->previousMenuState, MenuState::Game);
    const Menu* results = menus->FindMenu(MenuState::LevelComplete);
    EXPECT_EQ(results->canvasGroup->alpha, 1);
    // One frame in, the screen is visible but still locked.
    EXPECT_FALSE(results->canvasGroup->interactable);
}

}  // namespace
}  // namespace vindle::test

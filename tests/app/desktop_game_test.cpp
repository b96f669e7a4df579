/*
 * Drives the desktop game headless, stepping frames by hand, to check which level follows a win
 * and how the input split follows the screen width. The order of levels is checked as a table
 * through NextLevelOnWin::After. The win test then adds that component to a running scene and
 * compares a win that shows results with a bare completion event.
 */
#include "app/desktop_game.hpp"
#include "app/next_level_on_win.hpp"

#include <gtest/gtest.h>

#include "core/core_game_controller.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "menus/menu_manager.hpp"
#include "play/input_manager.hpp"
#include "play/player_controller.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {

namespace {

using app::LevelChoice;
using app::NextLevelOnWin;

class DesktopGameTest : public HeadlessTest {};

}  // namespace

// Pack 0 holds sixteen levels and pack 1 twelve.
TEST_F(DesktopGameTest, TheNextLevelFollowsThePacksAndComesBackToTheStart) {
    struct Case {
        int pack, index;
        LevelChoice next;
    };
    // Both packs step on until index 19: {0, 19} goes to {1, 0}, and {1, 19} wraps round to {0,
    // 0}. Pack 7, which has no place in that order, also leads to the start.
    const Case cases[] = {
        {0, 0, {0, 1, {}}}, {0, 4, {0, 5, {}}},   {0, 15, {0, 16, {}}}, {0, 19, {1, 0, {}}},
        {1, 2, {1, 3, {}}}, {1, 11, {1, 12, {}}}, {1, 19, {0, 0, {}}},  {7, 0, {0, 0, {}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextLevelOnWin::After(c.pack, c.index), c.next) << c.pack << ":" << c.index;
}

TEST_F(DesktopGameTest, AWinsResultsAreThePlayersAndOnlyResultsThatNeverComeMoveOnByThemselves) {
    struct Case {
        const char* what;
        // The ball in the target hole; else only the event, which no results follow.
        bool intoTheHole;
        // The level index expected once the wait is over: 0 stays on the results, 1 has moved on.
        int levelAfter;
    };
    const Case cases[] = {{"results with their buttons", true, 0}, {"no results", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshFolder();
        app::HeadlessRun run(AtLevel("Level_1", ""));
        eng::CreateObject("NextLevelOnWin").AddComponent<NextLevelOnWin>().SetScene(run.Scene());
        LevelManager& levels = *run.Scene().levelManager;
        // Sixty frames without a win must leave the level alone, so a later change can only come
        // from what follows.
        for (int i = 0; i < 60; ++i)
            run.Step();
        ASSERT_EQ(levels.currentLevelIndex, 0);

        if (c.intoTheHole)
            PlayerController::Instance()->OnHoleEntered(true);
        else
            CoreGameController::FireEvent(CoreGameController::OnLevelComplete,
                                          levels.CurrentLevel());
        const int wonAt = run.Frame();
        // Past the results' whole presentation and the time given up after.
        const int giveUp = static_cast<int>(NextLevelOnWin::kGiveUpSeconds * 60);
        // Leaves as soon as the index changes. When the results hold the level, it runs for twice
        // the give-up time, long enough to show that the timer does not fire behind them.
        while (levels.currentLevelIndex == 0 && run.Frame() - wonAt < 2 * giveUp)
            run.Step();
        EXPECT_EQ(levels.currentLevelIndex, c.levelAfter);
        if (c.levelAfter == 0) {
            const Menu* results = run.Scene().menus->FindMenu(MenuState::LevelComplete);
            EXPECT_EQ(run.Scene().menus->currentMenuState, MenuState::LevelComplete);
            ASSERT_NE(results, nullptr);
            EXPECT_TRUE(results->canvasGroup->interactable) << "no buttons to press";
            continue;
        }
        // One frame of slack is allowed in the count.
        EXPECT_GE(run.Frame() - wonAt, giveUp - 1) << "moved on before giving the results up";
        // The next level plays: it becomes ready again.
        int ready = 0;
        // Added only after the move, so readiness of the first level is not counted. The loop
        // below stops at the first event or after 600 frames.
        auto subscription = CoreGameController::OnLevelReady.Add([&](vindle::Level*) { ++ready; });
        for (int i = 0; i < 600 && ready == 0; ++i)
            run.Step();
        EXPECT_EQ(ready, 1);
    }
}

// A window that changes width moves the middle the game splits its halves at.
TEST_F(DesktopGameTest, AWiderWindowMovesTheGamesSplit) {
    app::HeadlessRun run(AtLevel("Level_1", ""));
    auto* touch = dynamic_cast<TouchInputSource*>(&run.Scene().input->CurrentInputSource());
    ASSERT_NE(touch, nullptr);
    EXPECT_FLOAT_EQ(touch->screenThreshold, 540) << "half the virtual screen at wake";
    // The split is half the new width: 700 / 2 = 350.
    app::FollowScreenWidth(700, 900);
    EXPECT_FLOAT_EQ(touch->screenThreshold, 350);
}

}  // namespace vindle::test

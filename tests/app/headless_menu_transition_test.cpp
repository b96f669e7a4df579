// The menu transition into play, in the real scene: the wipe, the build, the wait when play is
// entered from a menu, and a level that cannot be built, which must not leave the game frozen
// behind the wipe.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/core_game_controller.hpp"
#include "engine/core/log.hpp"
#include "levels/level_manager.hpp"
#include "menus/menu_manager.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

using HeadlessMenuTransitionTest = HeadlessAssetsCopyTest;

/// Frames until the transition has ended; -1 when it does not end within `limit`.
int Transition(app::HeadlessRun& run, MenuState next, int limit = 600) {
    MenuManager& menus = *MenuManager::Instance();
    menus.StartRoutine(menus.MenuStateTransition(next));
    const int start = run.Frame();
    while (menus.inTransition) {
        if (run.Frame() - start >= limit)
            return -1;
        run.Step();
    }
    return run.Frame() - start;
}

TEST_F(HeadlessMenuTransitionTest, PlayEnteredFromAMenuWaitsASecondAndARestartDoesNot) {
    app::HeadlessRun run(AtLevel("Level_1", "", 2000));
    MenuManager& menus = *MenuManager::Instance();
    menus.currentMenuState = MenuState::Home;

    const int fromHome = Transition(run, MenuState::Game);
    ASSERT_GT(fromHome, 0);
    EXPECT_EQ(menus.currentMenuState, MenuState::Game);
    EXPECT_TRUE(menus.eventSystem->ActiveSelf());
    const int restart = Transition(run, MenuState::Game);
    ASSERT_GT(restart, 0);
    // 0.4 s in, 0.25 s held, a frame, (1 s), 0.4 s out at 60 frames a second.
    EXPECT_NEAR(fromHome - restart, 60, 2);
    EXPECT_NEAR(restart, 24 + 15 + 1 + 24, 4);
}

TEST_F(HeadlessMenuTransitionTest, ALevelThatCannotBeBuiltReturnsHomeUsableWithTheErrorLogged) {
    app::HeadlessRun run(AtLevel("Level_1", "", 2000));
    MenuManager& menus = *MenuManager::Instance();
    LevelManager& levels = *LevelManager::Instance();
    std::filesystem::remove(Folder() / "res/Levels/Level_2.json");
    levels.currentLevelIndex = 1;

    ASSERT_GT(Transition(run, MenuState::Game), 0) << "frozen behind the wipe";
    EXPECT_EQ(menus.currentMenuState, MenuState::Home);
    EXPECT_FALSE(menus.inTransition);
    EXPECT_TRUE(menus.eventSystem->ActiveSelf());
    EXPECT_FALSE(menus.transitionCanvas->ActiveSelf());
    EXPECT_EQ(menus.FindMenu(MenuState::Home)->canvasGroup->alpha, 1);
    EXPECT_EQ(menus.FindMenu(MenuState::Game)->canvasGroup->alpha, 0);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "Could not enter Game"), 1);
    EXPECT_EQ(levels.CurrentLevel(), nullptr);
    EXPECT_FALSE(levels.LevelReady());

    // The game goes on: another level plays.
    levels.currentLevelIndex = 0;
    int ready = 0;
    const eng::Subscription counting =
        CoreGameController::OnLevelReady.Add([&](Level*) { ++ready; });
    ASSERT_GT(Transition(run, MenuState::Game), 0);
    for (int i = 0; i < 200 && ready == 0; ++i)
        run.Step();
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(menus.currentMenuState, MenuState::Game);
}

}  // namespace
}  // namespace vindle::test

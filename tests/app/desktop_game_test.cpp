#include "app/desktop_game.hpp"
#include "app/next_level_on_win.hpp"

#include <gtest/gtest.h>

#include "core/core_game_controller.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "menus/menu_manager.hpp"
#include "play/input_manager.hpp"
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
    const Case cases[] = {
        {0, 0, {0, 1, {}}}, {0, 4, {0, 5, {}}},   {0, 15, {0, 16, {}}}, {0, 19, {1, 0, {}}},
        {1, 2, {1, 3, {}}}, {1, 11, {1, 12, {}}}, {1, 19, {0, 0, {}}},  {7, 0, {0, 0, {}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextLevelOnWin::After(c.pack, c.index), c.next) << c.pack << ":" << c.index;
}

TEST_F(DesktopGameTest, AWinStartsTheNextLevelAfterTheResultsHaveShown) {
    app::HeadlessRun run(AtLevel("Level_1", ""));
    eng::CreateObject("NextLevelOnWin").AddComponent<NextLevelOnWin>().SetScene(run.Scene());
    LevelManager& levels = *run.Scene().levelManager;
    for (int i = 0; i < 60; ++i)
        run.Step();
    ASSERT_EQ(levels.currentLevelIndex, 0);

    CoreGameController::FireEvent(CoreGameController::OnLevelComplete, levels.CurrentLevel());
    const int wonAt = run.Frame();
    int resultsAt = -1;
    while (levels.currentLevelIndex == 0 && run.Frame() - wonAt < 1200) {
        run.Step();
        if (resultsAt < 0 && run.Scene().menus->currentMenuState == MenuState::LevelComplete)
            resultsAt = run.Frame();
    }
    ASSERT_EQ(levels.currentLevelIndex, 1) << "no next level within 20 s of the win";
    const int shownFor = run.Frame() - (resultsAt >= 0 ? resultsAt : wonAt);
    EXPECT_GE(shownFor, static_cast<int>(NextLevelOnWin::kResultsSeconds * 60) - 1)
        << "the results were cut short";
    EXPECT_NE(levels.CurrentLevel(), nullptr);

    // The next level plays: it becomes ready again.
    int ready = 0;
    auto subscription = CoreGameController::OnLevelReady.Add([&](vindle::Level*) { ++ready; });
    for (int i = 0; i < 600 && ready == 0; ++i)
        run.Step();
    EXPECT_EQ(ready, 1);
}

// A window that changes width moves the middle the game splits its halves at.
TEST_F(DesktopGameTest, AWiderWindowMovesTheGamesSplit) {
    app::HeadlessRun run(AtLevel("Level_1", ""));
    auto* touch = dynamic_cast<TouchInputSource*>(&run.Scene().input->CurrentInputSource());
    ASSERT_NE(touch, nullptr);
    EXPECT_FLOAT_EQ(touch->screenThreshold, 540) << "half the virtual screen at wake";
    app::FollowScreenWidth(700, 900);
    EXPECT_FLOAT_EQ(touch->screenThreshold, 350);
}

}  // namespace vindle::test

// The outcome sequences in the real scene, between the drawn menus: Home's play button into the
// level, a win onto the results and from there Home or on, a death back into play; and what the
// play button chooses to start.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/core_game_controller.hpp"
#include "engine/input/input_types.hpp"
#include "engine/ui/ui_query.hpp"
#include "engine/ui/ui_system.hpp"
#include "levels/level.hpp"
#include "menus/menu_manager.hpp"
#include "persistence/vindle_player_model.hpp"
#include "play/player_controller.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

// Any menu outside the three reads "other", so an unexpected one still lands in the story and
// breaks the comparison instead of passing unseen.
const char* StateName(MenuState state) {
    switch (state) {
        case MenuState::Home:
            return "Home";
        case MenuState::Game:
            return "Game";
        case MenuState::LevelComplete:
            return "LevelComplete";
        default:
            return "other";
    }
}

/// A run started up onto Home, with what happened from there in order: the menu states as they
/// change and the level flow's events ("ready Level_1").
class HeadlessMenuFlowTest : public HeadlessTest {
protected:
    // Joins the events after startup, so the startup itself leaves nothing in the story. An ASSERT
    // in here returns from this helper alone, which is why the tests call it inside
    // ASSERT_NO_FATAL_FAILURE.
    void Open() {
        run_.emplace(FromSplash(100000));
        ASSERT_TRUE(UntilStartedUp(*run_));
        menus_ = MenuManager::Instance();
        using C = CoreGameController;
        joins_.push_back(C::OnPostLevelLoaded.Add(
            [this](Level* level) { story.push_back("loaded " + Name(level)); }));
        joins_.push_back(C::OnLevelReady.Add([this](Level* level) {
            story.push_back("ready " + Name(level));
            ready = Name(level);
        }));
        joins_.push_back(C::OnLevelComplete.Add([this](Level*) { story.push_back("complete"); }));
        joins_.push_back(C::OnLevelFailed.Add([this] { story.push_back("failed"); }));
        // Seeds the comparison in Step with the menu now open; without it the first Step could
        // report a change that happened before the story began.
        state_ = menus_->currentMenuState;
    }

    // Handlers write to the story while the frame runs and the menu state is compared afterwards.
    // An event and a menu change in the same frame are therefore told event first.
    void Step() {
        run_->Step();
        if (menus_->currentMenuState != state_) {
            state_ = menus_->currentMenuState;
            story.push_back(std::string("menu ") + StateName(state_));
        }
    }

    /// Steps until `done`; false when it does not come within `limit` frames.
    template <class F>
    bool Until(F done, int limit = 900) {
        // The condition is tested before stepping, so one that already holds costs no frame. It is
        // called again for the result, so it must have no side effects.
        for (int i = 0; i < limit && !done(); ++i)
            Step();
        return done();
    }

    /// A touch where the element is now, lifted a frame later, as a script's press is.
    void Press(const std::string& path) {
        const eng::UiPressPoint at = eng::FindPressPoint(*eng::UiSystem::Current(), path);
        ASSERT_TRUE(at.ok) << at.error;
        auto& touches = run_->Touches();
        // Frames are absolute, so the touch is set relative to the current one: at frame 100 the
        // finger goes down at 101 and up at 102. Nothing is stepped here; the caller must step for
        // the press to happen.
        touches.Add(run_->Frame() + 1, eng::InputEvent::FingerDown(5, at.point));
        touches.Add(run_->Frame() + 2, eng::InputEvent::FingerUp(5));
    }

    // Asks the same lookup as Press without queuing a touch, so true means Press would find its
    // point now.
    bool Pressable(const std::string& path) const {
        return eng::FindPressPoint(*eng::UiSystem::Current(), path).ok;
    }

    // The wait compares with the last level that became ready. Clear `ready` first if it may
    // already hold this name, or the wait ends before the press has done anything.
    void PlayFromHome(const std::string& level) {
        Press("Home/PlayButton");
        ASSERT_TRUE(Until([&] { return ready == level; })) << "no " << level;
    }

    /// The target hole's win, then the results until their presentation lets them be pressed.
    void WinOntoTheResults() {
        // Reports the hole to the controller directly, so no ball has to be steered there. The
        // results state comes before its buttons can be pressed, hence a second, longer wait.
        PlayerController::Instance()->OnHoleEntered(true);
        ASSERT_TRUE(Until([&] { return menus_->currentMenuState == MenuState::LevelComplete; }));
        ASSERT_TRUE(Until([&] { return Pressable("Level/Buttons/HomeButton"); }, 1200))
            << eng::FindPressPoint(*eng::UiSystem::Current(), "Level/Buttons/HomeButton").error;
    }

    static std::string Name(Level* level) {
        return level && level->Data() ? level->Data()->Name() : "?";
    }

    std::vector<std::string> story;
    std::string ready;
    // Optional, so a test with several cases can end one run and Open the next.
    std::optional<app::HeadlessRun> run_;
    MenuManager* menus_ = nullptr;

private:
    MenuState state_ = MenuState::Home;
    // The handlers capture the fixture. Declared last, the subscriptions are destroyed first,
    // before the story and the run.
    std::vector<eng::Subscription> joins_;
};

TEST_F(HeadlessMenuFlowTest, AWinLeadsFromTheResultsHomeOrOnToTheNextLevel) {
    struct Case {
        const char* button;
        MenuState lands;
        // Behind the wipe the next level is built before the state becomes Game.
        std::vector<std::string> then;
    };
    const Case cases[] = {
        {"Level/Buttons/HomeButton", MenuState::Home, {"menu Home"}},
        {"Level/Buttons/NextButton",
         MenuState::Game,
         {"loaded Level_2", "menu Game", "ready Level_2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        ASSERT_NO_FATAL_FAILURE(Open());
        VindlePlayerData& data = *VindlePlayerModel::Instance()->Data();
        data.levelPack = 0;
        // Nothing won in either pack, so both cases start at Level_1 whatever the case before has
        // won.
        data.levelsFinishedForPack = std::vector<int>{0, 0};
        ASSERT_TRUE(Pressable("Home/PlayButton"));
        ASSERT_FALSE(Pressable("Level/Buttons/HomeButton"));
        PlayFromHome("Level_1");
        EXPECT_TRUE(Pressable("Game/PauseButton"));
        WinOntoTheResults();
        ASSERT_TRUE(Pressable(c.button));
        EXPECT_FALSE(Pressable("Game/PauseButton"));

        story.clear();
        // `ready` still holds Level_1 from the start; emptied, any name in it means a level
        // started after this press.
        ready.clear();
        Press(c.button);
        ASSERT_TRUE(Until([&] {
            // The Game state is set before the level is ready, so that landing also waits for a
            // name in `ready`. Home starts no level and must not wait for one.
            return !menus_->inTransition && menus_->currentMenuState == c.lands &&
                   (c.lands != MenuState::Game || !ready.empty());
        }));
        EXPECT_EQ(story, c.then);
        EXPECT_FALSE(Pressable("Level/Buttons/HomeButton"));
        if (c.lands == MenuState::Home) {
            // Home again, and play goes on with the level after the one won.
            EXPECT_FALSE(LevelManager::Instance()->LevelReady());
            EXPECT_FALSE(Pressable("Game/PauseButton"));
            ready.clear();
            PlayFromHome("Level_2");
        } else {
            EXPECT_TRUE(Pressable("Game/PauseButton"));
        }
        // Ends this run before the next case resets the statics it uses.
        run_.reset();
    }
}

TEST_F(HeadlessMenuFlowTest, HomeIntoPlayAndAWinRunInOrderBetweenTheMenus) {
    ASSERT_NO_FATAL_FAILURE(Open());
    PlayFromHome("Level_1");
    WinOntoTheResults();
    Press("Level/Buttons/HomeButton");
    ASSERT_TRUE(Until(
        [&] { return menus_->currentMenuState == MenuState::Home && !menus_->inTransition; }));
    EXPECT_EQ(story, (std::vector<std::string>{"loaded Level_1", "menu Game", "ready Level_1",
                                               "complete", "menu LevelComplete", "menu Home"}));
}

TEST_F(HeadlessMenuFlowTest, ADeathKeepsTheGameMenuAndGivesItsPauseButtonBack) {
    ASSERT_NO_FATAL_FAILURE(Open());
    PlayFromHome("Level_1");
    story.clear();
    ready.clear();
    PlayerController::Instance()->OnLevelFailed(BallDeathSource::Fall);
    // Waits for the button to go dead before waiting for control to return; otherwise the later
    // checks could pass on the state from before the death.
    ASSERT_TRUE(Until([&] { return !Pressable("Game/PauseButton"); }, 300))
        << "pressable while the board returns";
    // Being unpressable is not enough: the reason must be the canvas group, not a missing or
    // covered button.
    const eng::UiPressPoint during =
        eng::FindPressPoint(*eng::UiSystem::Current(), "Game/PauseButton");
    EXPECT_NE(during.error.find("disabled by a canvas group"), std::string::npos) << during.error;
    // Control comes back without a new level start.
    ASSERT_TRUE(Until([&] { return LevelManager::Instance()->LevelReady(); }));
    EXPECT_EQ(story, (std::vector<std::string>{"failed"}));
    EXPECT_EQ(menus_->currentMenuState, MenuState::Game);
    EXPECT_TRUE(Pressable("Game/PauseButton"));
}

TEST_F(HeadlessMenuFlowTest, PlayStartsTheSavedPacksNextLevelWithinThePacksBounds) {
    constexpr int kLast = -1;   // the pack's last level
    constexpr int kAll = 1000;  // more won than any pack holds
    struct Case {
        const char* name;
        int pack;
        std::vector<int> finished;
        int packAfter;
        int index;
    };
    // With two packs, 7 is brought down to 1 and -3 up to 0. The won count of that pack is the
    // index to play: {kAll, 1} in pack 1 gives index 1. A count past the end gives the last level,
    // and a pack without an entry counts as nothing won.
    const Case cases[] = {
        {"a new player", 0, {0, 0}, 0, 0},           {"two levels won", 0, {2, 0}, 0, 2},
        {"every level won", 0, {kAll, 0}, 0, kLast}, {"a pack past the last", 7, {kAll, 1}, 1, 1},
        {"a negative pack", -3, {1, 0}, 0, 1},       {"no progress for the pack", 1, {kAll}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        ASSERT_NO_FATAL_FAILURE(Open());
        const auto packs = LevelManager::LevelPackList();
        ASSERT_EQ(packs.size(), 2u);
        const auto& order = packs[static_cast<std::size_t>(c.packAfter)].levelOrder;
        const std::string expected =
            c.index == kLast ? order.back() : order[static_cast<std::size_t>(c.index)];
        VindlePlayerData& data = *VindlePlayerModel::Instance()->Data();
        data.levelPack = c.pack;
        data.levelsFinishedForPack = c.finished;
        PlayFromHome(expected);
        // The pack brought within bounds is also written back to the player's record.
        EXPECT_EQ(data.levelPack, c.packAfter);
        run_.reset();
    }
}

TEST_F(HeadlessMenuFlowTest, ASecondPressDuringTheTransitionIsIgnored) {
    ASSERT_NO_FATAL_FAILURE(Open());
    Press("Home/PlayButton");
    // Two frames carry the finger down and up again, so the press has landed and the wipe has
    // begun.
    Step();
    Step();
    ASSERT_TRUE(menus_->inTransition);
    TransitionButton* first = menus_->currentTransitionButton.Get();
    // Another press, with other progress and no button, changes nothing.
    VindlePlayerModel::Instance()->Data()->levelsFinishedForPack = std::vector<int>{3, 0};
    // Calls the handlers directly, past whatever blocks touches. Had one been taken, the null
    // button would replace the first, and three levels won would make the index 3 instead of 0.
    menus_->OnPlayButton(nullptr);
    menus_->OnNextLevelButton(nullptr);
    menus_->OnBackButton(nullptr);
    EXPECT_EQ(menus_->currentTransitionButton.Get(), first);
    EXPECT_EQ(LevelManager::Instance()->currentLevelIndex, 0);
    ASSERT_TRUE(Until([&] { return !ready.empty(); }));
    EXPECT_EQ(ready, "Level_1");
    EXPECT_EQ(story, (std::vector<std::string>{"loaded Level_1", "menu Game", "ready Level_1"}));
}

}  // namespace
}  // namespace vindle::test

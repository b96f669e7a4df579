// The pause in a level being played in the real scene: the pause button and Escape, the 3-2-1
// countdown in real time while game time stands still, quitting to Home or restarting, and
// focus lost and regained.

#include <gtest/gtest.h>

#include <string>

#include "core/core_game_controller.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/time.hpp"
#include "levels/level_manager.hpp"
#include "menus/menu_canvases.hpp"
#include "menus/menu_manager.hpp"
#include "menus/pause.hpp"
#include "play/ball.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

// A fixture that plays Level_1 and records the pause events in order. Its buttons are pressed
// through their own Press call, not by touch, so these tests check what a button does and not
// whether a finger could reach it.
class HeadlessPauseTest : public HeadlessTest {
protected:
    HeadlessPauseTest() {
        subscriptions_.push_back(
            CoreGameController::OnGamePaused.Add([this] { events.push_back("paused"); }));
        subscriptions_.push_back(
            CoreGameController::OnGameResumed.Add([this] { events.push_back("resumed"); }));
    }

    /// Level 1 in play, ready for input.
    std::unique_ptr<app::HeadlessRun> Playing(std::string script = "") {
        // The caller owns the run, which ends with the pointer. The check below is an EXPECT
        // because a function that returns a value cannot use ASSERT.
        auto run = std::make_unique<app::HeadlessRun>(AtLevel("Level_1", std::move(script), 3000));
        for (int i = 0; i < 600 && !LevelManager::Instance()->LevelReady(); ++i)
            run->Step();
        EXPECT_TRUE(LevelManager::Instance()->LevelReady());
        // The hub cleared its events as it woke; listen again.
        subscriptions_.push_back(
            CoreGameController::OnLevelQuit.Add([this] { events.push_back("quit"); }));
        return run;
    }

    static eng::Button& PauseMenuButton(const char* name) {
        return MenuTemplates::ButtonAt(*MenuManager::Instance()->pauseCanvas.Get(),
                                       std::string("Panel/") + name);
    }
    static eng::Button& PauseButton() {
        return MenuTemplates::ButtonAt(
            MenuManager::Instance()->FindMenu(MenuState::Game)->canvasGroup->GetSceneObject(),
            "PauseButton");
    }
    static bool CountdownShown() {
        return Pause::Instance()->countdownText->GetSceneObject().ActiveSelf();
    }
    static std::string Count() { return Pause::Instance()->countdownText->GetText(); }
    static void Steps(app::HeadlessRun& run, int n) {
        for (int i = 0; i < n; ++i)
            run.Step();
    }

    std::vector<std::string> events;

private:
    std::vector<eng::Subscription> subscriptions_;
};

TEST_F(HeadlessPauseTest, PausingStopsPlayAndResumingCountsDownInRealTime) {
    auto run = Playing();
    Pause& pause = *Pause::Instance();
    MenuManager& menus = *MenuManager::Instance();
    PauseButton().Press();
    EXPECT_TRUE(pause.isPaused);
    EXPECT_EQ(eng::Time::TimeScale(), 0);
    EXPECT_TRUE(menus.pauseCanvas->ActiveSelf());
    EXPECT_FALSE(menus.FindMenu(MenuState::Game)->canvasGroup->interactable);
    // Taken after the pause, so thirty more frames must leave the ball at exactly this position.
    const eng::Vec3 ball = Ball::Instance()->ballTransform->Position();
    Steps(*run, 30);
    EXPECT_EQ(Ball::Instance()->ballTransform->Position(), ball) << "time stands still";

    PauseMenuButton("ResumeButton").Press();
    EXPECT_FALSE(menus.pauseCanvas->ActiveSelf());
    ASSERT_TRUE(CountdownShown());
    // Each digit shows half a second of real time, though game time stands still.
    std::string shown;
    // Three digits of half a second make 90 frames at 60 a second; 95 leaves a little room and
    // still ends the loop if the countdown hangs.
    for (int frame = 0; frame < 95 && CountdownShown(); ++frame) {
        // Adds the text when its last character differs from the last one noted, so thirty frames
        // of "3" add a single 3 and the whole countdown reads "321".
        if (shown.empty() || shown.back() != Count().back())
            shown += Count();
        PauseButton().Press();  // nothing during the countdown
        run->Step();
        // The pause must hold through the first 89 steps, frames 0 to 88. From frame 89, the 90th
        // step, it may end.
        EXPECT_TRUE(frame >= 89 || pause.isPaused) << frame;
    }
    EXPECT_EQ(shown, "321");
    EXPECT_FALSE(CountdownShown());
    EXPECT_FALSE(pause.isPaused);
    EXPECT_FALSE(menus.inTransition);
    EXPECT_EQ(eng::Time::TimeScale(), 1);
    EXPECT_TRUE(menus.FindMenu(MenuState::Game)->canvasGroup->interactable);
    EXPECT_EQ(events, (std::vector<std::string>{"paused", "resumed"}));
}

TEST_F(HeadlessPauseTest, QuittingFromThePauseMenuGoesHomeAndRestartingPlaysTheLevelAgain) {
    struct Case {
        const char* button;
        MenuState endsIn;
        bool levelReady;
    };
    const Case cases[] = {{"QuitButton", MenuState::Home, false},
                          {"RestartButton", MenuState::Game, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Both cases share one fixture, so the events of the first would otherwise be counted in
        // the second.
        events.clear();
        auto run = Playing();
        PauseButton().Press();
        Steps(*run, 10);
        PauseMenuButton(c.button).Press();
        // Time runs again as soon as the button is pressed, before the transition has been
        // stepped.
        EXPECT_EQ(eng::Time::TimeScale(), 1);
        EXPECT_FALSE(Pause::Instance()->isPaused);
        MenuManager& menus = *MenuManager::Instance();
        for (int i = 0; i < 300 && menus.inTransition; ++i)
            run->Step();
        EXPECT_FALSE(menus.inTransition);
        EXPECT_EQ(menus.currentMenuState, c.endsIn);
        EXPECT_FALSE(menus.pauseCanvas->ActiveSelf());
        // Waits for the level after a restart; after quitting no level is expected, so the loop
        // does not run.
        for (int i = 0; i < 600 && c.levelReady && !LevelManager::Instance()->LevelReady(); ++i)
            run->Step();
        EXPECT_EQ(LevelManager::Instance()->LevelReady(), c.levelReady);
        // Leaving through the pause menu tells of a quit and not of a resume.
        EXPECT_EQ(events, (std::vector<std::string>{"paused", "quit"}));
        EXPECT_FALSE(Pause::Instance()->isPaused);
        EXPECT_EQ(eng::Time::TimeScale(), 1);
    }
}

TEST_F(HeadlessPauseTest, EscapeIsThePauseButtonOnThePlayScreenOnly) {
    // Frames of the level's script: Escape twice, the second time after the pause.
    auto run = Playing("1 key_down Escape\n2 key_up Escape\n");
    EXPECT_FALSE(Pause::Instance()->isPaused) << "pressed before the level was ready";
    // Script frames are absolute, so they are counted from the present one. From frame 300 the
    // presses come at 302 and 320; the steps below stop at 305, between them, and at 325, after
    // both.
    run->Touches().AddScript(std::to_string(run->Frame() + 2) + " key_down Escape\n" +
                             std::to_string(run->Frame() + 3) + " key_up Escape\n" +
                             std::to_string(run->Frame() + 20) + " key_down Escape\n" +
                             std::to_string(run->Frame() + 21) + " key_up Escape\n");
    Steps(*run, 5);
    EXPECT_TRUE(Pause::Instance()->isPaused);
    EXPECT_FALSE(CountdownShown());
    Steps(*run, 20);
    EXPECT_TRUE(CountdownShown()) << "the second press resumes";
}

TEST_F(HeadlessPauseTest, LosingFocusInPlayStopsTimeAndRegainingItCountsDown) {
    auto run = Playing();
    eng::Engine& engine = *eng::Engine::Current();
    engine.SetApplicationFocus(false);
    // Losing focus stops time without setting the pause flag; the flag comes with the regained
    // focus, together with the countdown.
    EXPECT_EQ(eng::Time::TimeScale(), 0);
    EXPECT_FALSE(Pause::Instance()->isPaused);
    EXPECT_FALSE(MenuManager::Instance()->pauseCanvas->ActiveSelf()) << "no pause menu";
    Steps(*run, 10);
    engine.SetApplicationFocus(true);
    EXPECT_TRUE(Pause::Instance()->isPaused);
    EXPECT_TRUE(CountdownShown());
    // Outlasts the 90 frames of the countdown.
    Steps(*run, 95);
    EXPECT_FALSE(Pause::Instance()->isPaused);
    EXPECT_EQ(eng::Time::TimeScale(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"paused"})) << "a regained focus resumes quietly";

    // On Home, focus changes nothing.
    MenuManager::Instance()->currentMenuState = MenuState::Home;
    // The level is still loaded and just the menu state was changed, so it is that state which
    // makes focus count for nothing.
    engine.SetApplicationFocus(false);
    engine.SetApplicationFocus(true);
    EXPECT_EQ(eng::Time::TimeScale(), 1);
    EXPECT_FALSE(Pause::Instance()->isPaused);
}

TEST_F(HeadlessPauseTest, FocusChangesNothingInATransitionOrOverThePauseMenu) {
    auto run = Playing();
    eng::Engine& engine = *eng::Engine::Current();
    MenuManager& menus = *MenuManager::Instance();
    Pause& pause = *Pause::Instance();

    // Sets the flag by hand, with no transition running, to test the flag alone. It is cleared
    // again below before the pause button is used.
    menus.inTransition = true;
    engine.SetApplicationFocus(false);
    engine.SetApplicationFocus(true);
    EXPECT_EQ(eng::Time::TimeScale(), 1);
    EXPECT_FALSE(pause.isPaused);
    EXPECT_FALSE(CountdownShown());
    menus.inTransition = false;

    // Paused by hand, the menu stays up through a lost and regained focus.
    PauseButton().Press();
    engine.SetApplicationFocus(false);
    engine.SetApplicationFocus(true);
    Steps(*run, 5);
    // A regained focus must not start the countdown here, since the player asked for this pause
    // and has to end it.
    EXPECT_TRUE(pause.isPaused);
    EXPECT_TRUE(menus.pauseCanvas->ActiveSelf());
    EXPECT_FALSE(CountdownShown());
    EXPECT_EQ(eng::Time::TimeScale(), 0);
    // The focus lost over the menu adds no second "paused".
    EXPECT_EQ(events, (std::vector<std::string>{"paused"}));
}

}  // namespace
}  // namespace vindle::test

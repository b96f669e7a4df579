// A player's way through the game in one headless run, pressing the interface's own buttons:
// Home, the levels tab, level 2 of the first pack, its overlay's play button, a win, the results
// to their buttons, Next into level 3, the pause button, resume after the countdown, Escape and
// quit to Home; the record on disk then holds the wins, and a second run starts with the same
// progress on its buttons, and the results' Home button leads back to the hub.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/headless_runner.hpp"
#include "core/core_game_controller.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/selectable.hpp"
#include "levels/level.hpp"
#include "menus/hub_controller.hpp"
#include "menus/level_selection.hpp"
#include "menus/menu_canvases.hpp"
#include "menus/menu_manager.hpp"
#include "menus/pause.hpp"
#include "persistence/local_save.hpp"
#include "persistence/player_data_base.hpp"
#include "persistence/vindle_player_model.hpp"
#include "play/ball.hpp"
#include "progression/level_complete.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

struct ReadyWatch : eng::Component {
    std::string ready;
    int frame = -1;
    int now = 0;
    void Update() override { ++now; }
    void OnReady(Level* level) {
        ready = level && level->Data() ? level->Data()->Name() : "?";
        frame = now;
    }
};

std::string WinScript(const std::string& level) {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "win_scripts" /
                     (level + ".txt"));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The win script's touches as raw lines of the run's own script, moved from the frame its
/// level was ready at when it was found to `readyAt`.
std::string Shifted(const std::string& script, int readyAt) {
    std::smatch found;
    if (!std::regex_search(script, found, std::regex(R"(ready at frame (\d+))")))
        return {};
    const int delta = readyAt - std::stoi(found[1]);
    std::istringstream lines(script);
    std::string line, out;
    const std::regex hold(R"(^\s*hold\s+(left|right)\s+(\d+)\s+(\d+))");
    const std::regex tap(R"(^\s*tap\s+(left|right)\s+(\d+))");
    while (std::getline(lines, line)) {
        std::smatch m;
        int from = 0, to = 0;
        std::string side;
        if (std::regex_search(line, m, hold)) {
            side = m[1];
            from = std::stoi(m[2]);
            to = std::stoi(m[3]);
        } else if (std::regex_search(line, m, tap)) {
            side = m[1];
            from = std::stoi(m[2]);
            to = from + 1;
        } else {
            continue;
        }
        const int finger = side == "left" ? 0 : 1;
        const int x = side == "left" ? 270 : 810;
        out += std::to_string(from + delta) + " down " + std::to_string(finger) + " " +
               std::to_string(x) + " 960\n";
        out += std::to_string(to + delta) + " up " + std::to_string(finger) + "\n";
    }
    return out;
}

class PlayThroughTest : public HeadlessTest {
protected:
    void Steps(app::HeadlessRun& run, int n) {
        for (int i = 0; i < n; ++i)
            run.Step();
    }
    /// Steps until `done` or `limit` frames; false on the limit.
    template <class F>
    bool Until(app::HeadlessRun& run, F done, int limit = 1200) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            run.Step();
        }
        return done();
    }
    /// Steps until game time is a whole number of physics steps. The physics keeps a step of
    /// its own, not one a frame, so where between two steps a level becomes ready changes the
    /// ball's path under the same touches; and the start-up before it ends after a number of
    /// frames that varies from run to run (the clock answers from a worker thread). Pressed from
    /// here, play starts the level at the same step phase in every run, one its win script wins
    /// from.
    static void UntilStepsLineUp(app::HeadlessRun& run) {
        const double step = eng::Time::FixedDeltaTime();
        for (int i = 0; i < 600; ++i) {
            const double into = std::fmod(static_cast<double>(eng::Time::TimeSinceStart()), step);
            if (std::min(into, step - into) < 1e-4)
                return;
            run.Step();
        }
        ADD_FAILURE() << "the frames never line up with the physics steps";
    }
    static eng::Button& ButtonOf(const eng::Ref<eng::RectTransform>& rect) {
        return *rect->GetSceneObject().GetComponent<eng::Button>();
    }
    static MenuManager& Menus() { return *MenuManager::Instance(); }
    static eng::Button& PauseButton() {
        return MenuTemplates::ButtonAt(
            Menus().FindMenu(MenuState::Game)->canvasGroup->GetSceneObject(), "PauseButton");
    }
    static eng::Button& PauseMenuButton(const char* name) {
        return MenuTemplates::ButtonAt(*Menus().pauseCanvas.Get(), std::string("Panel/") + name);
    }
    static bool CountdownShown() {
        return Pause::Instance()->countdownText->GetSceneObject().ActiveSelf();
    }
    static eng::Vec3 BallAt() { return Ball::Instance()->ballTransform->Position(); }
    /// The medals a level's saved progress holds: complete, all coins, no boosters.
    static int Medals(const LevelProgressData& p) {
        return int{p.isComplete} + int{p.coinsCollected} + int{p.isComplete && !p.boostersUsed};
    }
    static VindlePlayerData& Record() { return *VindlePlayerModel::Instance()->Data(); }

    /// Plays the level's win script from now, the level having just become ready, and steps
    /// until the results' presentation has ended and its buttons are in.
    bool WinToTheResultsButtons(app::HeadlessRun& run, const std::string& level) {
        const std::string touches = Shifted(WinScript(level), run.Frame());
        if (touches.empty())
            return false;
        run.Touches().AddScript(touches);
        if (!Until(
                run, [] { return Menus().currentMenuState == MenuState::LevelComplete; }, 3000) ||
            !Until(
                run, [] { return !LevelComplete::Instance()->SequenceRunning(); }, 3000))
            return false;
        Steps(run, 30);
        return true;
    }

    /// From Home to level `index` of the first pack through the levels tab and the overlay.
    ReadyWatch& PlayFromLevelSelection(app::HeadlessRun& run, int index) {
        auto& watch = eng::CreateObject("ReadyWatch").AddComponent<ReadyWatch>();
        CoreGameController::OnLevelReady.Add(&watch, &ReadyWatch::OnReady);
        HubController& hub = *HubController::Instance();
        ButtonOf(hub.GroupOf(MenuState::LevelSelection)->buttonTransform).Press();
        EXPECT_TRUE(Until(run, [] { return !Menus().inTransition; }));
        EXPECT_EQ(Menus().currentMenuState, MenuState::LevelSelection);
        Steps(run, 2);
        LevelSelection& selection = *LevelSelection::Instance();
        LevelButton& button =
            *selection.allLevelPackButtons[0].buttons[static_cast<std::size_t>(index)];
        EXPECT_FALSE(button.isLocked);
        button.levelButton->Press();
        // The overlay opens and takes touches.
        EXPECT_TRUE(Until(run, [] {
            return Menus().FindMenu(MenuState::SelectedLevel)->canvasGroup->interactable;
        }));
        Steps(run, 2);
        UntilStepsLineUp(run);
        ButtonOf(selection.playButtonTransform).Press();
        EXPECT_TRUE(Until(run, [&] { return !watch.ready.empty(); }));
        return watch;
    }
};

TEST_F(PlayThroughTest, HomeToLevelTwoToItsResultsAndOnByTheButtonsKeepingTheProgress) {
    // The first level is won already, so level 2 is open.
    ASSERT_EQ(app::RunHeadlessLevel(AtLevel("Level_1", WinScript("Level_1"))).report.at("outcome"),
              "complete");
    ResetHubStatics();
    LevelManager::ResetLevelPackList();

    const app::HeadlessSettings settings = FromSplash(100000);
    int starsAfterLevel2 = 0;
    LevelProgressData level1, level2;
    {
        app::HeadlessRun run(settings);
        ASSERT_TRUE(UntilStartedUp(run));
        ASSERT_EQ(Menus().currentMenuState, MenuState::Home);
        EXPECT_EQ(HubController::Instance()->levelParams->Shown(), "LEVEL 2");
        ASSERT_NE(Record().ProgressTable().Find("Level_1"), nullptr);
        level1 = *Record().ProgressTable().Find("Level_1");

        ReadyWatch& watch = PlayFromLevelSelection(run, 1);
        ASSERT_EQ(watch.ready, "Level_2");
        EXPECT_EQ(Menus().currentMenuState, MenuState::Game);
        // The hub and the overlay are put away under play.
        EXPECT_FALSE(Menus().hub.canvasGroup->GetSceneObject().ActiveInHierarchy());
        EXPECT_FALSE(
            Menus().FindMenu(MenuState::SelectedLevel)->canvasGroup->GetSceneObject().ActiveSelf());

        ASSERT_TRUE(WinToTheResultsButtons(run, "Level_2"));
        LevelComplete& results = *LevelComplete::Instance();
        EXPECT_TRUE(Menus().FindMenu(MenuState::LevelComplete)->canvasGroup->interactable);

        const LevelProgressData* won = Record().ProgressTable().Find("Level_2");
        ASSERT_NE(won, nullptr);
        EXPECT_TRUE(won->isComplete);
        level2 = *won;
        EXPECT_EQ((*Record().levelsFinishedForPack)[0], 2);
        starsAfterLevel2 = Record().stars;
        EXPECT_GE(starsAfterLevel2, 2);
        EXPECT_EQ(results.totalStarsText->GetText(),
                  (starsAfterLevel2 < 10 ? "0" : "") + std::to_string(starsAfterLevel2));

        // Next: level 3 starts.
        watch.ready.clear();
        Steps(run, 2);
        ButtonOf(results.levelButtons[0]).Press();
        ASSERT_TRUE(Until(run, [&] { return !watch.ready.empty(); }));
        EXPECT_EQ(watch.ready, "Level_3");
        EXPECT_EQ(LevelManager::Instance()->currentLevelIndex, 2);

        // The pause button stops time: the ball stands still under the pause menu.
        Steps(run, 20);
        Pause& pause = *Pause::Instance();
        PauseButton().Press();
        ASSERT_TRUE(pause.isPaused);
        EXPECT_EQ(eng::Time::TimeScale(), 0);
        EXPECT_TRUE(Menus().pauseCanvas->ActiveSelf());
        const eng::Vec3 still = BallAt();
        Steps(run, 30);
        EXPECT_EQ(BallAt(), still);

        // Resume counts down first, the right half held meanwhile: nothing moves until the
        // count ends, then play goes on under the held board.
        PauseMenuButton("ResumeButton").Press();
        EXPECT_FALSE(Menus().pauseCanvas->ActiveSelf());
        ASSERT_TRUE(CountdownShown());
        const int countdownFrom = run.Frame();
        run.Touches().AddScript(std::to_string(countdownFrom + 1) + " down 1 810 960\n" +
                                std::to_string(countdownFrom + 130) + " up 1\n");
        while (CountdownShown() && run.Frame() < countdownFrom + 300) {
            EXPECT_EQ(eng::Time::TimeScale(), 0);
            EXPECT_TRUE(pause.isPaused);
            EXPECT_EQ(BallAt(), still) << "frame " << run.Frame();
            run.Step();
        }
        // Three counts of half a second.
        EXPECT_NEAR(run.Frame() - countdownFrom, 90, 2);
        EXPECT_FALSE(pause.isPaused);
        EXPECT_EQ(eng::Time::TimeScale(), 1);
        EXPECT_TRUE(Menus().FindMenu(MenuState::Game)->canvasGroup->interactable);
        Steps(run, 45);
        EXPECT_NE(BallAt(), still) << "play did not go on";

        // Escape pauses as the button does; quit from the pause menu leads Home.
        run.Touches().AddScript(std::to_string(run.Frame() + 1) + " key_down Escape\n" +
                                std::to_string(run.Frame() + 2) + " key_up Escape\n");
        Steps(run, 3);
        ASSERT_TRUE(pause.isPaused);
        EXPECT_EQ(eng::Time::TimeScale(), 0);
        EXPECT_TRUE(Menus().pauseCanvas->ActiveSelf());
        EXPECT_FALSE(CountdownShown());
        PauseMenuButton("QuitButton").Press();
        ASSERT_TRUE(Until(run, [] {
            return !Menus().inTransition && Menus().currentMenuState == MenuState::Home;
        }));
        EXPECT_FALSE(pause.isPaused);
        EXPECT_EQ(eng::Time::TimeScale(), 1);
        EXPECT_FALSE(Menus().pauseCanvas->ActiveSelf());
        EXPECT_FALSE(LevelManager::Instance()->LevelReady());
        EXPECT_TRUE(Menus().hub.canvasGroup->GetSceneObject().ActiveInHierarchy());
        EXPECT_EQ(HubController::Instance()->levelParams->Shown(), "LEVEL 3");
        run.Quit();
    }

    // The wins are on disk, in the player record's store and in the local copy alike, with
    // their medals and the stars those make; the quit level is not.
    {
        eng::PrefsStore disk((Folder() / "prefs.json").string());
        for (const std::string& key :
             {std::string("EDITOR_USER_Save0_SAVE"), LocalSave::Key("EDITOR_USER", "")}) {
            SCOPED_TRACE(key);
            ASSERT_TRUE(disk.HasKey(key));
            const auto saved = tallow::ParseRecord<VindlePlayerData>(disk.GetString(key), key);
            ASSERT_NE(saved, nullptr);
            const LevelProgressData* one = saved->ProgressTable().Find("Level_1");
            const LevelProgressData* two = saved->ProgressTable().Find("Level_2");
            ASSERT_NE(one, nullptr);
            ASSERT_NE(two, nullptr);
            EXPECT_EQ(*one, level1);
            EXPECT_EQ(*two, level2);
            EXPECT_EQ(saved->stars, Medals(*one) + Medals(*two));
            EXPECT_EQ(saved->stars, starsAfterLevel2);
            const LevelProgressData* three = saved->ProgressTable().Find("Level_3");
            EXPECT_TRUE(!three || !three->isComplete);
            EXPECT_EQ((*saved->levelsFinishedForPack)[0], 2);
        }
    }

    // A second run shows the same progress on its buttons, and Home leads back to the hub.
    ResetHubStatics();
    LevelManager::ResetLevelPackList();
    {
        app::HeadlessRun run(settings);
        ASSERT_TRUE(UntilStartedUp(run));
        EXPECT_EQ(Record().stars, starsAfterLevel2);
        EXPECT_EQ(HubController::Instance()->levelParams->Shown(), "LEVEL 3");
        LevelSelection& selection = *LevelSelection::Instance();
        const auto& pack = selection.allLevelPackButtons[0].buttons;
        for (const auto& [button, saved] :
             {std::pair{pack[0], level1}, std::pair{pack[1], level2}}) {
            SCOPED_TRACE(saved.levelName);
            const auto shown = [&](bool earned) {
                return earned ? selection.look.star : selection.look.emptyStar;
            };
            EXPECT_FALSE(button->isLocked);
            EXPECT_EQ(button->completeStar->color, shown(saved.isComplete));
            EXPECT_EQ(button->allCoinsStar->color, shown(saved.coinsCollected));
            EXPECT_EQ(button->noBoostersStar->color, shown(!saved.boostersUsed));
        }
        EXPECT_FALSE(pack[2]->isLocked);
        EXPECT_TRUE(pack[3]->isLocked);

        ReadyWatch& watch = PlayFromLevelSelection(run, 1);
        ASSERT_EQ(watch.ready, "Level_2");
        ASSERT_TRUE(WinToTheResultsButtons(run, "Level_2"));
        LevelComplete& results = *LevelComplete::Instance();
        // A replay earns no new star.
        EXPECT_EQ(Record().stars, starsAfterLevel2);
        Steps(run, 2);
        ButtonOf(results.levelButtons[2]).Press();
        ASSERT_TRUE(Until(run, [] {
            return !Menus().inTransition && Menus().currentMenuState == MenuState::Home;
        }));
        EXPECT_TRUE(Menus().hub.canvasGroup->GetSceneObject().ActiveInHierarchy());
        EXPECT_TRUE(HubController::Instance()
                        ->GroupOf(MenuState::Home)
                        ->canvasTransform->GetSceneObject()
                        .ActiveInHierarchy());
        EXPECT_EQ(HubController::Instance()->levelParams->Shown(), "LEVEL 3");
    }
}

}  // namespace
}  // namespace vindle::test

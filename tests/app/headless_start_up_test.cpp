// The game's own start in the real scenes: splash, the start-up's steps in order, both branches
// (the editor's player on the key-value store; the platform's player through the cloud and the
// settings file), saved settings applied at start and kept across a restart, and a change of
// player on the stand-in platform at the awkward moments, which must never leave one player's
// record under another's id.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/core_game_controller.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/world.hpp"
#include "feedback/audio_manager.hpp"
#include "feedback/haptic_manager.hpp"
#include "levels/level.hpp"
#include "levels/level_manager.hpp"
#include "menus/menu_manager.hpp"
#include "menus/pause.hpp"
#include "menus/settings.hpp"
#include "menus/velmora_manager.hpp"
#include "persistence/local_save.hpp"
#include "persistence/velmora_cloud_save_source.hpp"
#include "persistence/vindle_player_model.hpp"
#include "sdk/core/velmora_games_sdk.hpp"
#include "sdk/platform/stand_in_platform.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

// The helpers are public because free functions further down, such as StoredBlob and PlayLevelOne,
// call StepUntil from outside the class, and a table of lambdas reads Steps through a reference to
// the test.
class HeadlessStartUpTest : public HeadlessTest {
public:
    /// The start-up's own lines, in the order written.
    std::vector<std::string> Steps() const {
        // The prefix "Start-up: " is ten characters long, so substr(10) leaves the step's own
        // words. The whole log is read, not just the lines of the latest run.
        std::vector<std::string> steps;
        for (const eng::LogLine& line : log.Lines())
            if (line.message.starts_with("Start-up: "))
                steps.push_back(line.message.substr(10));
        return steps;
    }

    static app::HeadlessSettings OnThePlatform() {
        app::HeadlessSettings settings = FromSplash();
        settings.launchSdk = true;
        return settings;
    }

    /// Steps while the platform's thread answers; false after a few seconds without `done`.
    template <class Done>
    static bool StepUntil(app::HeadlessRun& run, Done done) {
        // Real time limits the wait, not a number of frames, since the answers come from other
        // threads. `done` is asked before the first step, so a condition already met costs no
        // frame. The sleep of 200 microseconds gives those threads time to work and keeps a full
        // wait of ten seconds to about 50,000 steps at most.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            run.Step();
        }
        return true;
    }

    /// A fresh process for the next run of the same folder.
    static void Restart() {
        // The run before must have ended by now, which is why the tests that restart keep their
        // first run in a block or function of its own. Files and stored records are left as they
        // are, so the next start finds them.
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
    }
};

TEST_F(HeadlessStartUpTest, TheSplashHandsOverToTheStartUpWhichEndsOnHomeWithInputOn) {
    app::HeadlessRun run(FromSplash());
    run.Step();
    ASSERT_NE(eng::SceneManager::GetSceneByName("Splash"), nullptr);
    ASSERT_NE(eng::SceneManager::GetSceneByName("Game"), nullptr) << "loaded on top at once";
    MenuManager& menus = *MenuManager::Instance();

    // Input stays off from the splash to the start-up's last step.
    int firstStepAt = -1;
    // isInitialLogin is false before the start-up, true while it works and false again afterwards.
    // This loop waits for it to rise and the next one for it to fall; the limits of 900 and 1800
    // frames end the wait if a start hangs.
    while (!menus.isInitialLogin && run.Frame() < 900) {
        EXPECT_FALSE(menus.isInitialLogin);
        run.Step();
    }
    firstStepAt = run.Frame();
    // 1 s, the platform logo's 1 s, the studio logo's 1 s in, 1 s held, 1 s out.
    EXPECT_NEAR(firstStepAt, 5 * 60, 6);
    while (menus.isInitialLogin && run.Frame() < 1800) {
        EXPECT_FALSE(menus.eventSystem->ActiveSelf()) << "frame " << run.Frame();
        run.Step();
    }
    ASSERT_TRUE(UntilStartedUp(run));

    // The list is compared whole, so a step that is missing, added or moved fails the test. The
    // record has to be loaded before the local copy is merged into it, and input comes last.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"player of the editor", "settings loaded",
                                                 "player record loaded", "local copy merged",
                                                 "initialised", "splash unloaded",
                                                 "pool built, transition out", "input on"}));
    EXPECT_EQ(eng::SceneManager::GetSceneByName("Splash"), nullptr);
    EXPECT_EQ(menus.currentMenuState, MenuState::Home);
    EXPECT_EQ(menus.FindMenu(MenuState::Home)->canvasGroup->alpha, 1);
    EXPECT_EQ(menus.hub.canvasGroup->alpha, 1);
    EXPECT_FALSE(menus.loader->ActiveSelf());

    // The editor's branch: its player, the key-value store, and local saves under the same id.
    const auto& model = *VindlePlayerModel::Instance();
    EXPECT_EQ(model.PlayerId(), "EDITOR_USER");
    EXPECT_EQ(menus.currentPlayerId, "EDITOR_USER");
    EXPECT_TRUE(eng::Prefs::HasKey("EDITOR_USER_Save0_SAVE"));
    EXPECT_TRUE(eng::Prefs::HasKey("EDITOR_USER__SAVE"));
    EXPECT_TRUE(std::filesystem::exists(Folder() / "Saves/EDITOR_USER_EDITOR_USER_SAVE.json"));
    const eng::Json report = run.Report();
    int loads = 0;
    for (const eng::Json& e : report.at("events"))
        loads += e.at("event").get<std::string>() == "OnPostDataLoad";
    EXPECT_GE(loads, 1) << "the player record was loaded";
}

TEST_F(HeadlessStartUpTest, OnThePlatformTheRecordGoesThroughTheCloudAndTheSettingsFile) {
    app::HeadlessRun run(OnThePlatform());
    ASSERT_TRUE(UntilStartedUp(run));
    ASSERT_NE(run.StandIn(), nullptr);

    ASSERT_FALSE(Steps().empty());
    EXPECT_EQ(Steps().front(), "player of the platform");
    const auto& model = *VindlePlayerModel::Instance();
    EXPECT_EQ(model.PlayerId(), "local_player");
    EXPECT_EQ(MenuManager::Instance()->currentPlayerId, "local_player");
    // The cast gives null for any other kind of source, so this tells the cloud branch from the
    // editor's by type. The check on the key-value store after it shows that the record did not
    // also go there.
    EXPECT_NE(dynamic_cast<tallow::VelmoraCloudSaveSource<VindlePlayerData>*>(model.Source().get()),
              nullptr);
    EXPECT_FALSE(eng::Prefs::HasKey("local_player_Save0_SAVE")) << "not the editor's store";
    EXPECT_TRUE(std::filesystem::exists(Folder() / "Saves/local_player_local_player_SAVE.json"));
    EXPECT_TRUE(run.StandIn()->AccessButtonVisible());

    auto blobs = sdk::VelmoraGamesSdk::Instance()->BlobStoreApi()->GetPlayerBlobs();
    ASSERT_TRUE(StepUntil(run, [&] { return blobs.IsCompleted(); }));
    EXPECT_EQ(blobs.Result().Data(), (std::vector<std::string>{"Save0"}));

    // The access button belongs to Home: away in play, back on the way home.
    MenuManager& menus = *MenuManager::Instance();
    menus.OnPlayButton(nullptr);
    // The transition is waited out first, and only then the button, whose change may take further
    // frames to arrive from the platform's side.
    ASSERT_TRUE(StepUntil(run, [&] { return !menus.inTransition; }));
    EXPECT_TRUE(StepUntil(run, [&] { return !run.StandIn()->AccessButtonVisible(); }));
    menus.OnBackButton(nullptr);
    ASSERT_TRUE(StepUntil(run, [&] { return !menus.inTransition; }));
    EXPECT_TRUE(StepUntil(run, [&] { return run.StandIn()->AccessButtonVisible(); }));
}

TEST_F(HeadlessStartUpTest, OnThePlatformEveryRunStartsUpInTheSameFrames) {
    // The platform and the clock answer from threads of their own; a run must still see their
    // answers at the same frames, on a fresh install and on later launches alike.
    struct Run {
        int homeAt = -1;
        eng::Json events;
    };
    const auto play = [this] {
        Restart();
        app::HeadlessRun run(OnThePlatform());
        Run seen;
        // Each run lasts the full 900 frames and does not stop at Home, so that both event lists
        // cover the same span. homeAt is set once, at the first frame with the start-up ended and
        // input on.
        while (run.Frame() < 900) {
            run.Step();
            const MenuManager* menus = MenuManager::Instance();
            if (seen.homeAt < 0 && menus && menus->startUpEnded && menus->eventSystem->ActiveSelf())
                seen.homeAt = run.Frame();
        }
        seen.events = run.Report().at("events");
        return seen;
    };
    for (const char* launch : {"fresh install", "later launches"}) {
        SCOPED_TRACE(launch);
        const Run first = play();
        // In the first round the folder is emptied between the two runs, so both are first
        // launches; in the second it is kept, so both find what earlier runs stored. The
        // string_view makes this a comparison of text, where == on two char pointers would compare
        // addresses.
        if (std::string_view(launch) == "fresh install")
            FreshFolder();
        const Run second = play();
        // Without this, two runs that never reached Home would agree with each other at -1.
        ASSERT_GT(first.homeAt, 0) << "Home never took input";
        EXPECT_EQ(first.homeAt, second.homeAt);
        EXPECT_EQ(first.events, second.events);
    }
}

TEST_F(HeadlessStartUpTest, TheSdksNoOpRootTakesTheEditorsBranch) {
    app::HeadlessSettings settings = OnThePlatform();
    settings.noPlatform = true;
    app::HeadlessRun run(settings);
    ASSERT_TRUE(UntilStartedUp(run));
    ASSERT_EQ(run.StandIn(), nullptr);
    ASSERT_FALSE(Steps().empty());
    EXPECT_EQ(Steps().front(), "player of the editor");
    EXPECT_EQ(VindlePlayerModel::Instance()->PlayerId(), "EDITOR_USER");
    EXPECT_EQ(VelmoraManager::Instance()->currentPlayerId, "NoUserID");
    EXPECT_EQ(MenuManager::Instance()->currentPlayerId, "EDITOR_USER");
    EXPECT_TRUE(eng::Prefs::HasKey("EDITOR_USER_Save0_SAVE"));
}

TEST_F(HeadlessStartUpTest, ASavedPackPastThePacksStartsAndPlays) {
    {
        app::HeadlessRun run(FromSplash());
        ASSERT_TRUE(UntilStartedUp(run));
        // The pack number is put into the loaded record and saved locally, so the second start
        // meets it as a stored value, the way a real launch would.
        VindlePlayerModel::Instance()->Data()->levelPack = 7;
        ASSERT_TRUE(LocalSave::Instance()->Save("EDITOR_USER", ""));
    }
    Restart();
    app::HeadlessRun run(FromSplash());
    ASSERT_TRUE(UntilStartedUp(run));
    EXPECT_EQ(MenuManager::Instance()->currentMenuState, MenuState::Home);

    int ready = 0;
    const eng::Subscription counting =
        CoreGameController::OnLevelReady.Add([&](Level*) { ++ready; });
    MenuManager::Instance()->OnPlayButton(nullptr);
    // The wait stops at the first announcement, so a count of exactly 1 also shows that the level
    // was not announced twice within that step.
    for (int i = 0; i < 600 && ready == 0; ++i)
        run.Step();
    EXPECT_EQ(ready, 1);
}

TEST_F(HeadlessStartUpTest, SavedSoundMusicAndHapticsAreAppliedAtTheNextStart) {
    {
        app::HeadlessRun run(FromSplash());
        ASSERT_TRUE(UntilStartedUp(run));
        Settings& settings = *Settings::Instance();
        // The clicks below are toggles, so they switch things off only if all three start out on.
        // The few frames after them let the save happen before the run ends.
        EXPECT_TRUE(settings.soundOn && settings.musicOn && settings.hapticOn);
        settings.OnSoundButtonClick();
        settings.OnMusicButtonClick();
        settings.OnHapticButtonClick();
        for (int i = 0; i < 5; ++i)
            run.Step();
    }
    Restart();
    app::HeadlessRun run(FromSplash());
    ASSERT_TRUE(UntilStartedUp(run));
    const Settings& settings = *Settings::Instance();
    EXPECT_FALSE(settings.soundOn);
    EXPECT_FALSE(settings.musicOn);
    EXPECT_FALSE(settings.hapticOn);
    const AudioManager& audio = *AudioManager::Instance();
    EXPECT_EQ(audio.fxGroup->Gain(), 0);
    EXPECT_EQ(audio.musicGroup->Gain(), 0);
    EXPECT_FALSE(run.Scene().feedback.haptics->hapticOnSource());
    // The knobs show it too.
    EXPECT_EQ(settings.soundButton->buttonSwitch->GetTransform().LocalPosition().x,
              settings.offPosition.x);
    EXPECT_EQ(settings.musicButton->buttonImage->color, settings.offColour);
}

TEST_F(HeadlessStartUpTest, ASettingsSaveThatCannotBeWrittenIsLoggedWithWhy) {
    app::HeadlessRun run(FromSplash());
    ASSERT_TRUE(UntilStartedUp(run));
    // A file where the save folder should be: nothing can be written there.
    std::filesystem::remove_all(Folder() / "Saves");
    std::ofstream(Folder() / "Saves") << "in the way";
    Settings::Instance()->OnSoundButtonClick();
    for (int i = 0; i < 5; ++i)
        run.Step();
    int logged = 0;
    for (const eng::LogLine& line : log.Lines())
        if (line.level == eng::LogLevel::Error &&
            line.message.find("save failed") != std::string::npos &&
            line.message.find("Settings") != std::string::npos)
            ++logged;
    EXPECT_EQ(logged, 1) << "said once, with its reason";
    EXPECT_FALSE(Settings::Instance()->soundOn) << "the switch still shows the choice";
}

TEST_F(HeadlessStartUpTest, RemindersSwitchedOnByHandStayOnAcrossAStart) {
    {
        app::HeadlessRun run(FromSplash());
        ASSERT_TRUE(UntilStartedUp(run));
        // A first start, before the reminder prompt: reminders go off.
        EXPECT_FALSE(Settings::Instance()->notificationsOn);
        // The first start has already put reminders off, so this click is the player's own choice.
        // The second start must not repeat the first one's switching off, or the choice would be
        // lost.
        Settings::Instance()->OnNotificationsButtonClick();
        EXPECT_TRUE(Settings::Instance()->notificationsOn);
        for (int i = 0; i < 5; ++i)
            run.Step();
    }
    Restart();
    app::HeadlessRun run(FromSplash());
    ASSERT_TRUE(UntilStartedUp(run));
    EXPECT_TRUE(Settings::Instance()->notificationsOn);
}

// --- a change of player -------------------------------------------------------------------------

constexpr int kFirstPlayersCoins = 4321;

/// The local copy and the cloud blob of the playing player hold a record nobody else has.
void MarkTheFirstPlayersRecord(app::HeadlessRun& run) {
    // The coin count serves as a marker: the tests look for the digits 4321 in stored text to tell
    // whose record it is. The local copy is written at once, while the cloud save has to be
    // stepped to its end, or a switch of player could come before the blob is stored.
    auto& model = *VindlePlayerModel::Instance();
    model.Data()->coins = kFirstPlayersCoins;
    ASSERT_TRUE(LocalSave::Instance()->Save(model.PlayerId(), ""));
    auto saved = model.SaveDataAsync();
    ASSERT_TRUE(HeadlessStartUpTest::StepUntil(run, [&] { return saved.IsCompleted(); }));
}

std::string StoredBlob(app::HeadlessRun& run) {
    auto read = sdk::VelmoraGamesSdk::Instance()->BlobStoreApi()->ReadPlayerBlob("Save0");
    EXPECT_TRUE(HeadlessStartUpTest::StepUntil(run, [&] { return read.IsCompleted(); }));
    // Completion is checked first, because the result may be read only once there is one. A read
    // error or a missing blob then counts as no record, while a read that never ends has already
    // failed the EXPECT above.
    if (!read.IsCompleted() || read.Result().Error() || !read.Result().Data().BlobContainer)
        return "";
    const auto& bytes = read.Result().Data().BlobContainer->Blob;
    return bytes ? std::string(bytes->begin(), bytes->end()) : "";
}

/// The first player plays level 1 with a record of their own.
void PlayLevelOne(app::HeadlessRun& run) {
    ASSERT_TRUE(UntilStartedUp(run));
    MarkTheFirstPlayersRecord(run);
    MenuManager::Instance()->OnPlayButton(nullptr);
    // Both conditions are needed: the level can be ready while the transition still covers it, and
    // the rows that pause or switch player want play fully under way.
    ASSERT_TRUE(HeadlessStartUpTest::StepUntil(run, [] {
        return LevelManager::Instance()->LevelReady() && !MenuManager::Instance()->inTransition;
    }));
}

bool ReloadedFor(const std::string& player) {
    const VelmoraManager* velmora = VelmoraManager::Instance();
    const MenuManager* menus = MenuManager::Instance();
    const auto* model = VindlePlayerModel::Instance();
    // The ids are checked as well as the flags, because just after a switch the old player's scene
    // can still have its start-up ended and input on. The instances are fetched anew on each call
    // and tested for null, since a reload may replace them between two frames.
    return velmora && menus && model && velmora->currentPlayerId == player &&
           !velmora->Reloading() && menus->startUpEnded && model->PlayerId() == player &&
           menus->eventSystem->ActiveSelf() && !menus->transitionCanvas->ActiveSelf();
}

TEST_F(HeadlessStartUpTest, AChangeOfPlayerReloadsForTheNewOneAndWritesNothingUnderTheWrongId) {
    struct Row {
        const char* when;
        /// Brings the run of the first player to the moment the platform switches.
        void (*before)(HeadlessStartUpTest& test, app::HeadlessRun& run);
        std::vector<std::string> switches;
    };
    const Row rows[] = {
        {"during play",
         [](HeadlessStartUpTest&, app::HeadlessRun& run) { PlayLevelOne(run); },
         {"p2"}},
        {"while paused",
         [](HeadlessStartUpTest&, app::HeadlessRun& run) {
             PlayLevelOne(run);
             ASSERT_FALSE(MenuManager::Instance()->inTransition);
             ASSERT_EQ(MenuManager::Instance()->currentMenuState, MenuState::Game);
             Pause::Instance()->PauseGame();
             ASSERT_TRUE(Pause::Instance()->isPaused);
             ASSERT_EQ(eng::Time::TimeScale(), 0);
         },
         {"p2"}},
        {"during the start-up",
         [](HeadlessStartUpTest& test, app::HeadlessRun& run) {
             // Stops as soon as the merge is logged, while isInitialLogin is still true, so the
             // switch lands in the middle of the start-up. The marker goes only into the local
             // copy here, not into the cloud.
             ASSERT_TRUE(StepUntil(run, [&] {
                 const auto steps = test.Steps();
                 return std::find(steps.begin(), steps.end(), "local copy merged") != steps.end();
             }));
             ASSERT_TRUE(MenuManager::Instance() && MenuManager::Instance()->isInitialLogin);
             VindlePlayerModel::Instance()->Data()->coins = kFirstPlayersCoins;
             ASSERT_TRUE(LocalSave::Instance()->Save("local_player", ""));
         },
         {"p2"}},
        {"twice in a row",
         [](HeadlessStartUpTest&, app::HeadlessRun& run) {
             ASSERT_TRUE(UntilStartedUp(run));
             MarkTheFirstPlayersRecord(run);
         },
         {"p2", "p3"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.when);
        FreshFolder();
        app::HeadlessRun run(OnThePlatform());
        row.before(*this, run);
        // An ASSERT that fails inside `before` leaves only that function, so the test has to ask
        // here whether to go on.
        if (HasFatalFailure())
            return;
        // No frame is stepped between the switches, so with p2 and p3 the second arrives before
        // the first has been dealt with. The run must then end up with p3, the last one named.
        for (const std::string& player : row.switches)
            run.StandIn()->SwitchPlayer(player, "Player " + player);
        const std::string& now = row.switches.back();
        ASSERT_TRUE(StepUntil(run, [&] { return ReloadedFor(now); }));

        const MenuManager& menus = *MenuManager::Instance();
        EXPECT_EQ(menus.currentMenuState, MenuState::Home);
        EXPECT_EQ(menus.currentPlayerId, now);
        EXPECT_FALSE(menus.loader->ActiveSelf());
        // In the paused row the scale was 0 when the player changed, so the reload has to work
        // with time stopped and also set it running again.
        EXPECT_EQ(eng::Time::TimeScale(), 1);
        EXPECT_FALSE(Pause::Instance()->isPaused);
        EXPECT_FALSE(LevelManager::Instance()->LevelReady());
        EXPECT_NE(VindlePlayerModel::Instance()->Data()->coins, kFirstPlayersCoins);
        EXPECT_TRUE(
            std::filesystem::exists(Folder() / ("Saves/" + now + "_" + now + "_SAVE.json")));
        // Nothing of the first player under another id, on the device or in the cloud.
        for (const std::string& other : row.switches)
            EXPECT_EQ(eng::Prefs::GetString(LocalSave::Key(other, ""))
                          .find(std::to_string(kFirstPlayersCoins)),
                      std::string::npos)
                << other;
        EXPECT_EQ(StoredBlob(run).find(std::to_string(kFirstPlayersCoins)), std::string::npos);
        // The counterpart of the searches above: the marker is still found under the first
        // player's own key, so its absence elsewhere is not due to a record that was never
        // written.
        EXPECT_NE(eng::Prefs::GetString(LocalSave::Key("local_player", ""))
                      .find(std::to_string(kFirstPlayersCoins)),
                  std::string::npos)
            << "the first player's own copy keeps it";
    }
}

}  // namespace
}  // namespace vindle::test

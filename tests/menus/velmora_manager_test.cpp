// The service manager against a recording platform: the access button reaches the platform only
// when the state asked for changes (and again after a lost player), and access events move the
// game to another player only when the player really changed.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/world.hpp"
#include "menus/menu_manager.hpp"
#include "menus/velmora_manager.hpp"
#include "persistence/local_save.hpp"
#include "persistence/user_save_data.hpp"
#include "persistence/vindle_player_model.hpp"
#include "tests/core/hub_fixture.hpp"
#include "tests/menus/access_recorder.hpp"

namespace vindle::test {
namespace {

using UIState = VelmoraManager::VelmoraUIState;

/// Counts the times the player-scoped preferences switched player.
struct ScopeWatcher final : SaveDataChanged {
    void OnSaveDataChanged() override { ++switches; }
    // Goes up for changes made by a test's own set-up too, so a test zeroes it just before the
    // event it wants to measure.
    int switches = 0;
};

// The recording platform is a member, so it exists before the constructor body creates the
// manager. The preferences and their watcher are also in place before the manager gets its first
// frame.
class VelmoraManagerTest : public HubTest {
protected:
    VelmoraManagerTest() {
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(""));
        preferences = &eng::CreateObject("UserSaveData").AddComponent<UserSaveData>();
        preferences->AddResponder(&watcher);
        velmora = &eng::CreateObject("VelmoraManager").AddComponent<VelmoraManager>();
        Engine().RunFrames(1, 1.0f / 60.0f);
    }
    ~VelmoraManagerTest() override {
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(""));
    }

    InstalledAccessRecorder platform;
    ScopeWatcher watcher;
    UserSaveData* preferences = nullptr;
    VelmoraManager* velmora = nullptr;
};

// The steps run on one manager and build on each other. It remembers the last state asked for and
// calls the platform only when the new one differs. Losing the player sets that memory to
// Undefined, which equals neither request, so the next one goes through even if it repeats the
// last: hide, loss, hide gives two hide calls.
TEST_F(VelmoraManagerTest, TheButtonReachesThePlatformOnlyWhenTheStateAskedForChanges) {
    enum class Ask { Show, Hide, LosePlayer, GainPlayer };
    struct Step {
        const char* what;
        Ask ask;
        std::vector<std::string> calls;
        UIState state;
    };
    const Step steps[] = {
        {"first shown", Ask::Show, {"show"}, UIState::Showing},
        {"shown again", Ask::Show, {}, UIState::Showing},
        {"hidden", Ask::Hide, {"hide"}, UIState::Hidden},
        {"hidden again", Ask::Hide, {}, UIState::Hidden},
        {"player lost", Ask::LosePlayer, {}, UIState::Undefined},
        {"hidden after the loss", Ask::Hide, {"hide"}, UIState::Hidden},
        {"a player again", Ask::GainPlayer, {}, UIState::Hidden},
        {"shown", Ask::Show, {"show"}, UIState::Showing},
        {"lost while shown", Ask::LosePlayer, {}, UIState::Undefined},
        {"shown after the loss", Ask::Show, {"show"}, UIState::Showing},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        switch (s.ask) {
            case Ask::Show:
                velmora->ShowVelmoraUI(true);
                break;
            case Ask::Hide:
                velmora->ShowVelmoraUI(false);
                break;
            case Ask::LosePlayer:
                // The arguments are the previous player and then the current one: a null second id
                // is a loss, a null first id a gain.
                platform.root->Access("p1", nullptr);
                break;
            case Ask::GainPlayer:
                // Gaining a player makes no call by itself and leaves the remembered state at the
                // Hidden of the step before.
                platform.root->Access(nullptr, "p1");
                break;
        }
        // Take also empties the recorder, so each step sees just its own calls; the repeated show
        // expects an empty list right after a step that recorded one.
        EXPECT_EQ(platform.root->Take(), s.calls);
        EXPECT_EQ(velmora->velmoraUIState, s.state);
    }
}

// A move happens when there is a current player and either the event's two ids differ or the
// current id is not the one the manager holds. With c held, an event from a to a still moves to a.
// A loss sets the held id to NoUserID but leaves the preferences in their old scope.
TEST_F(VelmoraManagerTest, AnAccessEventMovesToAnotherPlayerOnlyWhenThePlayerChanged) {
    struct Case {
        const char* what;
        const char* idBefore;
        const char* previous;  // none: null
        const char* current;   // none: the player was lost
        const char* idAfter;
        bool switched;
    };
    const Case cases[] = {
        {"a first player", "NoUserID", nullptr, "a", "a", true},
        {"the same player again", "a", "a", "a", "a", false},
        {"another player", "a", "a", "b", "b", true},
        {"both ids alike but not ours", "c", "a", "a", "a", true},
        {"gained, though we knew them", "a", nullptr, "a", "a", true},
        {"the player lost", "a", "a", nullptr, "NoUserID", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set by hand for each row, so no row depends on the outcome of the one before.
        velmora->currentPlayerId = c.idBefore;
        // The prefix makes the starting scope differ from every id in the table. Where a is both
        // held and gained, moving the preferences to a is therefore still a real change that the
        // watcher can count.
        preferences->SetPlayerID(std::string("scope of ") + c.idBefore);
        // Zeroed after SetPlayerID above, so that the set-up's own change of scope is not counted
        // as the event's.
        watcher.switches = 0;
        platform.root->Access(c.previous, c.current);
        EXPECT_EQ(velmora->currentPlayerId, c.idAfter);
        EXPECT_EQ(watcher.switches, c.switched ? 1 : 0);
        // A row without a move has no new scope to compare; the zero count already shows that the
        // preferences were left alone.
        if (c.switched) {
            EXPECT_EQ(preferences->PlayerID(), c.idAfter);
        }
        EXPECT_FALSE(velmora->Reloading()) << "no game to reload";
    }
}

TEST_F(VelmoraManagerTest, ThePlatformsOverlayComingAndGoingIsLoggedAndChangesNothingElse) {
    eng::LogCapture log;
    velmora->ShowVelmoraUI(true);
    // Drops the show call recorded by the line above, so the empty list expected at the end speaks
    // for the overlay events alone.
    platform.root->Take();
    platform.root->Overlay(true);
    platform.root->Overlay(false);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "event=OnVelmoraUIVisible"), 1);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "event=OnVelmoraUIHidden"), 1);
    // The state follows what the game asked of the button, not whether the platform's overlay is
    // open, so it is still Showing after the overlay has gone.
    EXPECT_EQ(velmora->velmoraUIState, UIState::Showing);
    EXPECT_TRUE(platform.root->Take().empty());
}

TEST_F(VelmoraManagerTest, APlayerGainedDuringTheStartUpOnlyMovesTheId) {
    auto& menus = eng::CreateObject("MenuManager").AddComponent<MenuManager>();
    menus.inEditor = false;
    // With the first login marked as under way, the access event may change the ids but must not
    // begin a reload, which would load the player a second time beside the start-up.
    menus.isInitialLogin = true;
    Engine().RunFrames(1, 1.0f / 60.0f);
    platform.root->Access(nullptr, "p1");
    EXPECT_EQ(velmora->currentPlayerId, "p1");
    EXPECT_EQ(preferences->PlayerID(), "p1");
    EXPECT_FALSE(velmora->Reloading()) << "the start-up loads the player itself";
    EXPECT_TRUE(platform.root->Take().empty());
}

/// The game's records and menus, bare, in a folder of their own.
class VelmoraGameTest : public VelmoraManagerTest {
protected:
    VelmoraGameTest() {
        // A folder left by an earlier process with the same id would bring old saves into the
        // test. The emptied folder becomes the data path before the save and model components are
        // created.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        eng::Paths::SetPersistentDataPath(folder_.string());
        eng::CreateObject("LocalSave").AddComponent<LocalSave>();
        model = &eng::CreateObject("PlayerModel").AddComponent<VindlePlayerModel>();
        eng::CreateObject("SettingsModel").AddComponent<VindleSettingsModel>();
        menus = &eng::CreateObject("MenuManager").AddComponent<MenuManager>();
        menus->inEditor = false;
        // Plain objects are enough for these three, as the tests look only at whether each is
        // active.
        menus->eventSystem = &eng::CreateObject("EventSystem");
        menus->loader = &eng::CreateObject("Loader");
        menus->transitionCanvas = &eng::CreateObject("Transition");
        Frames(1);
    }
    // The data path is reset before the folder it points to is deleted.
    ~VelmoraGameTest() override {
        eng::Paths::SetPersistentDataPath({});
        std::filesystem::remove_all(folder_);
    }
    void Frames(int n) { Engine().RunFrames(n, 1.0f / 60.0f); }
    // Counts the start-up's log lines for one step, which shows how far the routine has come
    // without looking inside it.
    int StepsLogged(std::string_view step) const {
        return log.Count(eng::LogLevel::Info, std::string("Start-up: ") + std::string(step));
    }

    // A member of the derived fixture, so it begins capturing after the base fixture is built;
    // lines logged during that set-up are not counted.
    eng::LogCapture log;
    VindlePlayerModel* model = nullptr;
    MenuManager* menus = nullptr;

private:
    // The process id keeps test processes running at the same time out of each other's folders.
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("vindle-velmora-" + std::to_string(::getpid()));
};

TEST_F(VelmoraGameTest, TheStartUpWaitsBehindTheLoaderUntilThePlatformNamesItsPlayer) {
    menus->StartRoutine(menus->InitialLogin(), "InitialLogin");
    // Thirty frames are half a second of game time, in which a start-up that did not wait for a
    // player would have moved on.
    Frames(30);
    EXPECT_TRUE(menus->isInitialLogin);
    EXPECT_TRUE(menus->loader->ActiveSelf());
    EXPECT_FALSE(menus->eventSystem->ActiveSelf());
    EXPECT_EQ(StepsLogged("player of the platform"), 0);

    // The event supplies the id the routine is waiting for. Two frames later the step has been
    // logged once and the model and the menus both hold p1.
    platform.root->Access(nullptr, "p1");
    Frames(2);
    EXPECT_EQ(StepsLogged("player of the platform"), 1);
    EXPECT_EQ(model->PlayerId(), "p1");
    EXPECT_EQ(menus->currentPlayerId, "p1");
    EXPECT_FALSE(velmora->Reloading()) << "the start-up loads the player itself";
}

TEST_F(VelmoraGameTest, AReloadWhoseRecordCannotBeLoadedSaysSoAndStillEndsOnHomeWithInputOn) {
    // With the start-up marked as ended, a change of player goes through the manager's own reload,
    // the path the start-up test above expects to stay unused.
    menus->startUpEnded = true;
    // This platform has no blob store: the new player's cloud record cannot be read.
    platform.root->Access("p1", "p2");
    // At most 600 frames, ten seconds of game time, so a reload that never ends fails the next
    // check instead of hanging the run.
    for (int i = 0; i < 600 && velmora->Reloading(); ++i)
        Frames(1);
    EXPECT_FALSE(velmora->Reloading());
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "Player record failed with"), 1);
    EXPECT_EQ(model->PlayerId(), "p2");
    EXPECT_NE(model->Data(), nullptr) << "the local copy stands in";
    EXPECT_EQ(menus->currentPlayerId, "p2");
    EXPECT_EQ(menus->currentMenuState, MenuState::Home);
    EXPECT_TRUE(menus->eventSystem->ActiveSelf());
    EXPECT_FALSE(menus->loader->ActiveSelf());
    EXPECT_FALSE(menus->transitionCanvas->ActiveSelf());
    // The whole reload, failed record included, asks the platform for the button exactly once and
    // never hides it.
    EXPECT_EQ(platform.root->Take(), std::vector<std::string>{"show"});
}

}  // namespace
}  // namespace vindle::test

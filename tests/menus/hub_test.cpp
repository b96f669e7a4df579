// The Home hub and level selection on their real canvases: tab slides and what they leave
// behind, the play button's level, the new pack pop-up and badge, and the level grids' locks,
// medals and pack switching from the saved record.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/core_game_controller.hpp"
#include "core/localization.hpp"
#include "core/transition_button.hpp"
#include "engine/haptics/haptics.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/ui_system.hpp"
#include "feedback/haptic_manager.hpp"
#include "levels/level_manager.hpp"
#include "menus/hub_canvas.hpp"
#include "menus/hub_controller.hpp"
#include "menus/level_selection.hpp"
#include "menus/menu_canvases.hpp"
#include "menus/menu_manager.hpp"
#include "menus/pause_settings_canvases.hpp"
#include "menus/settings.hpp"
#include "menus/velmora_manager.hpp"
#include "persistence/local_save.hpp"
#include "persistence/player_data_base.hpp"
#include "persistence/player_prefs_source.hpp"
#include "persistence/vindle_player_model.hpp"
#include "tests/core/hub_fixture.hpp"
#include "tests/menus/access_recorder.hpp"
#include "tests/persistence/record_fixture.hpp"

namespace vindle::test {
namespace {

// Tests drive the hub of menu pages and the level selection through a running engine, from tab and
// level button presses to what the screen and the saved record then hold. The fixture gives a test
// its own folder, prefs file, player record and managers, and a test edits the record before or
// after Start(), which builds the canvases from it. Time moves only when a test runs frames at a
// sixtieth of a second, so animation lengths are counted in frames. Saved values are checked twice
// where it matters: in the live record, and in a second reading of the prefs file.
constexpr const char* kPlayer = "hubplayer";

// Holds the engine, the player's record and raw pointers to components that live in the engine's
// world. The pointers are valid only while engine_ holds an engine, and hub and selection stay
// null until Start() has run.
class HubTest_ : public ::testing::Test {
protected:
    HubTest_() {
        // The process id and the test's name go into the path, so tests running at the same time
        // in separate processes do not share a prefs file. The folder is emptied first, because a
        // run that broke off may have left one behind under a reused id.
        folder_ = std::filesystem::temp_directory_path() /
                  ("vindle-hub-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        eng::Paths::SetPersistentDataPath(folder_.string());
        // The store goes in before the engine and LocalSave exist, so that what the record's start
        // reads and writes goes to this test's file. StoredCopy() later opens the same path.
        eng::Prefs::SetCurrent(
            std::make_shared<eng::PrefsStore>((folder_ / "prefs.json").string()));
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        Localization::Reset();
        engine_.emplace();
        engine_->AddSystem<eng::UiSystem>();
        eng::CreateObject("Hub").AddComponent<CoreGameController>();
        localSave = &eng::CreateObject("LocalSave").AddComponent<LocalSave>();
        model = &eng::CreateObject("PlayerModel").AddComponent<VindlePlayerModel>();
        StartKeyValueRecord(*localSave, *model, kPlayer);
        levels = &eng::CreateObject("LevelManager").AddComponent<LevelManager>();
        menus = &eng::CreateObject("MenuManager").AddComponent<MenuManager>();
        menus->currentPlayerId = kPlayer;
    }
    ~HubTest_() override {
        // The engine goes first, so its objects are destroyed while the paths and the prefs store
        // they worked with are still set. The store is replaced before the folder is deleted, so
        // no current store still points into it.
        engine_.reset();
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(""));
        eng::Paths::SetPersistentDataPath({});
        std::filesystem::remove_all(folder_);
    }

    /// The canvases built and the hub started from the record as it is now.
    void Start() {
        // The order matters: the hub starts on canvases that must be there already, and the two
        // Instance() calls are made only after that start. Changes a test makes to the record
        // before this call are what the first layout shows; later ones need an update call.
        BuildMenuCanvases(*menus);
        StartHub();
        hub = HubController::Instance();
        selection = LevelSelection::Instance();
        Frames(1);
    }
    void Frames(int n) { engine_->RunFrames(n, 1.0f / 60.0f); }
    // Runs frames until the menu transition ends and returns how many it took: 0 if none was
    // running, or -1 if it still runs after `limit` frames. The default of 600 is ten seconds of
    // game time, so a transition that hangs fails the test instead of blocking it.
    int UntilSettled(int limit = 600) {
        int frames = 0;
        while (menus->inTransition) {
            if (++frames > limit)
                return -1;
            Frames(1);
        }
        return frames;
    }
    VindlePlayerData& record() { return *model->Data(); }
    HubGroup& Group(MenuState state) { return *hub->GroupOf(state); }
    // A page at rest in view has x 0; during a slide the sign tells which side it is on.
    static float PageX(const HubGroup& group) {
        return group.canvasTransform->AnchoredPosition().x;
    }
    // Asks for the activity in the hierarchy, so a page under an inactive parent counts as not
    // shown even if its own flag is set.
    static bool PageShown(const HubGroup& group) {
        return group.canvasTransform->GetSceneObject().ActiveInHierarchy();
    }
    // Goes through the button component, as a tap would, so whatever refuses or reports a press is
    // part of the test. Calling a state change directly would skip that.
    void PressTab(MenuState state) {
        Group(state).buttonTransform->GetSceneObject().GetComponent<eng::Button>()->Press();
    }
    LevelButton& Button(int pack, int index) {
        return *selection->allLevelPackButtons[static_cast<std::size_t>(pack)]
                    .buttons[static_cast<std::size_t>(index)];
    }
    // Opens a fresh PrefsStore on the file instead of asking the current one, so it sees only what
    // has been written to disk. A value that was changed in memory but not saved shows up as a
    // difference from record().
    std::shared_ptr<VindlePlayerData> StoredCopy() const {
        eng::PrefsStore disk((folder_ / "prefs.json").string());
        return tallow::ParseRecord<VindlePlayerData>(disk.GetString(LocalSave::Key(kPlayer, "")),
                                                     "local copy");
    }

    std::optional<eng::Engine> engine_;
    LocalSave* localSave = nullptr;
    VindlePlayerModel* model = nullptr;
    LevelManager* levels = nullptr;
    MenuManager* menus = nullptr;
    HubController* hub = nullptr;
    LevelSelection* selection = nullptr;

private:
    std::filesystem::path folder_;
};

TEST_F(HubTest_, ATabSlidesItsPageInFromItsSideAndPutsTheOldPageAway) {
    Start();
    ASSERT_EQ(menus->currentMenuState, MenuState::Home);
    ASSERT_TRUE(PageShown(Group(MenuState::Home)));
    for (MenuState other : {MenuState::BallSelection, MenuState::Leaderboard, MenuState::Settings,
                            MenuState::LevelSelection})
        EXPECT_FALSE(PageShown(Group(other)));

    struct Step {
        MenuState to;
        float entersFrom;  // the sign of the new page's x as it starts to move
    };
    // A step starts on the page the step before it ended on, so the signs belong to this order.
    // Leaderboard comes in from the left because the page before it is LevelSelection, and
    // Settings then comes in from the right of Leaderboard.
    const Step steps[] = {{MenuState::LevelSelection, 1},
                          {MenuState::Leaderboard, -1},
                          {MenuState::Settings, 1},
                          {MenuState::Home, -1}};
    MenuState from = MenuState::Home;
    for (const Step& s : steps) {
        SCOPED_TRACE(static_cast<int>(s.to));
        PressTab(s.to);
        EXPECT_EQ(menus->currentMenuState, s.to);
        Frames(1);
        EXPECT_TRUE(menus->inTransition);
        // Multiplying by the sign lets one check serve both sides: a page entering from the left
        // at x = -300 gives -300 * -1 = 300, which passes, while the same page on the right would
        // give -300 and fail.
        EXPECT_GT(PageX(Group(s.to)) * s.entersFrom, 0);
        // The old page leaves the other way.
        EXPECT_LT(PageX(Group(from)) * s.entersFrom, 0);
        // Another tab meanwhile is refused.
        PressTab(MenuState::BallSelection);
        EXPECT_EQ(menus->currentMenuState, s.to);

        ASSERT_GE(UntilSettled(), 0);
        // The end of the transition only says that inTransition is false. Forty more frames, about
        // two thirds of a second, give the tab's own movement and colours time to reach the values
        // that are compared below.
        Frames(40);
        EXPECT_FLOAT_EQ(PageX(Group(s.to)), 0);
        EXPECT_TRUE(PageShown(Group(s.to)));
        EXPECT_FALSE(PageShown(Group(from)));
        EXPECT_TRUE(Group(s.to).highlight->ActiveInHierarchy());
        EXPECT_FALSE(Group(from).highlight->ActiveInHierarchy());
        EXPECT_EQ(Group(s.to).iconImage->color, hub->selectedIconColor);
        EXPECT_EQ(Group(from).iconImage->color, hub->defaultIconColor);
        EXPECT_FLOAT_EQ(Group(s.to).buttonTransform->AnchoredPosition().y,
                        hub->selectedButtonPosition);
        EXPECT_FLOAT_EQ(Group(from).buttonTransform->AnchoredPosition().y,
                        hub->defaultButtonPosition);
        EXPECT_TRUE(menus->hub.canvasGroup->interactable);
        from = s.to;
    }
}

TEST_F(HubTest_, ThePageShownAlreadyIgnoresItsTab) {
    // With no backend set, the feedback is read from Haptics::Recorder(). The HapticManager is
    // created before the hub starts, so a tab press has something to send its feedback through.
    eng::Haptics::SetBackend(nullptr);
    eng::CreateObject("Haptics").AddComponent<HapticManager>();
    Start();
    PressTab(MenuState::Home);
    Frames(2);
    EXPECT_FALSE(menus->inTransition);
    EXPECT_EQ(menus->currentMenuState, MenuState::Home);
    EXPECT_FLOAT_EQ(PageX(Group(MenuState::Home)), 0);
    EXPECT_EQ(eng::Haptics::Recorder()->Count(), 0) << "not even the tap's feedback";
    // Another page's tab is felt.
    PressTab(MenuState::Settings);
    // The count runs from the start of the test, so one medium impact here means that the Settings
    // press gave exactly one and the earlier Home press added none.
    EXPECT_EQ(eng::Haptics::Recorder()->Count(eng::HapticImpact::Medium), 1);
}

TEST_F(HubTest_, ThePlatformsAccessButtonShowsOnHomeAndSettingsOnly) {
    // Installed before the manager is created, so the recorder is already the services root when
    // the manager comes up.
    InstalledAccessRecorder platform;
    auto& velmora = eng::CreateObject("VelmoraManager").AddComponent<VelmoraManager>();
    // With inEditor set the menus leave the platform's button alone, as the end of this test
    // checks, so the table below would record nothing.
    menus->inEditor = false;
    Start();
    // As the start-up leaves it.
    velmora.ShowVelmoraUI(true);
    // Throws away the call made by the start-up line above, so the first step's list holds only
    // what its own tab press caused.
    platform.root->Take();

    struct Step {
        MenuState to;
        std::vector<std::string> calls;
    };
    // An empty list is a real expectation: moving between two pages that agree on the button must
    // not repeat the call. Home to Settings keeps it shown and BallSelection to Leaderboard keeps
    // it hidden, so only a crossing from one kind to the other makes a call.
    const Step steps[] = {
        {MenuState::Settings, {}},
        {MenuState::Home, {}},
        {MenuState::BallSelection, {"hide"}},
        {MenuState::Leaderboard, {}},
        {MenuState::Settings, {"show"}},
        {MenuState::LevelSelection, {"hide"}},
        {MenuState::Home, {"show"}},
        {MenuState::LevelSelection, {"hide"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(static_cast<int>(s.to));
        PressTab(s.to);
        ASSERT_EQ(menus->currentMenuState, s.to);
        ASSERT_GE(UntilSettled(), 0);
        EXPECT_EQ(platform.root->Take(), s.calls);
        // The tab buttons see the hub unlocked from the next frame.
        Frames(1);
    }
    // Home by the wipe brings it back too.
    menus->StartRoutine(menus->MenuStateTransition(MenuState::Home), "MenuStateTransition");
    ASSERT_GE(UntilSettled(), 0);
    EXPECT_EQ(platform.root->Take(), std::vector<std::string>{"show"});

    // The editor has no platform button to show.
    menus->inEditor = true;
    for (MenuState to : {MenuState::BallSelection, MenuState::Home}) {
        PressTab(to);
        ASSERT_EQ(menus->currentMenuState, to);
        ASSERT_GE(UntilSettled(), 0);
        Frames(1);
    }
    // The same move from Home to BallSelection recorded "hide" in the table above, so an empty
    // list shows that the editor flag stopped both calls.
    EXPECT_TRUE(platform.root->Take().empty());
    EXPECT_EQ(velmora.velmoraUIState, VelmoraManager::VelmoraUIState::Showing);
}

TEST_F(HubTest_, ThePlayButtonShowsTheNextLevelAndAtMostThePacksCount) {
    // Taken from the pack list and not written as a number, so the cases at the edge keep their
    // meaning when levels are added.
    const int count = static_cast<int>(LevelManager::LevelPackList()[0].levelOrder.size());
    struct Case {
        int finished;
        int shown;
    };
    // The button shows the smaller of finished + 1 and the pack's count: 3 finished gives level 4,
    // count - 1 gives the last level, and both count and count + 4 stay on the last one. A saved
    // count above the pack's size must not lead to a level that is not there.
    const Case cases[] = {{0, 1}, {3, 4}, {count - 1, count}, {count, count}, {count + 4, count}};
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finished);
        record().levelsFinishedForPack = std::vector<int>{c.finished, 0};
        hub->UpdateLevelButtonText();
        EXPECT_EQ(hub->levelIndex, c.shown);
        EXPECT_EQ(hub->levelParams->Shown(), "LEVEL " + std::to_string(c.shown));
    }
}

TEST_F(HubTest_, TheNewPackPopUpShowsOnceAndTheBadgeUntilTheLastPackIsPlayed) {
    Start();
    struct Step {
        const char* what;
        std::vector<int> finished;
        bool popUp;
        bool badge;
        int popupShown;
        bool badgeShown;
    };
    // The steps share one record and must run in this order. The second and third have the same
    // {5, 0}; they differ only because the second left levelPackPopupShown at 1, which keeps the
    // pop-up closed from then on while the badge stays.
    const Step steps[] = {
        {"four levels are not enough", {4, 0}, false, false, 0, false},
        {"the fifth opens the pop-up", {5, 0}, true, true, 1, false},
        {"the next visit shows only the badge", {5, 0}, false, true, 1, false},
        {"a win in the last pack ends the badge", {6, 1}, false, false, 1, true},
        {"and it stays away", {6, 1}, false, false, 1, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        record().levelsFinishedForPack = s.finished;
        hub->UpdateNewLevelPackPopUps();
        EXPECT_EQ(hub->newLevelPackPopup->GetSceneObject().ActiveInHierarchy(), s.popUp);
        EXPECT_EQ(hub->newLevelBadge->ActiveInHierarchy(), s.badge);
        EXPECT_EQ(record().levelPackPopupShown, s.popupShown);
        EXPECT_EQ(record().hasShownNewLevelsBadge, s.badgeShown);
        // Both marks must reach the file in the same visit. If they stayed in memory, the pop-up
        // would come back after the next start of the game.
        const auto stored = StoredCopy();
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->levelPackPopupShown, s.popupShown);
        EXPECT_EQ(stored->hasShownNewLevelsBadge, s.badgeShown);
    }
    // The pop-up's close button sends it away.
    record().levelsFinishedForPack = std::vector<int>{5, 0};
    // The steps above left this at 1, which would keep the pop-up closed; it goes back to 0 so
    // that there is one to close.
    record().levelPackPopupShown = 0;
    hub->UpdateNewLevelPackPopUps();
    // The opening gets its time before the close is asked for, and the close gets half a second
    // before the object must be inactive.
    Frames(40);
    hub->CloseNewLevelPackPopUp();
    Frames(30);
    EXPECT_FALSE(hub->newLevelPackPopup->GetSceneObject().ActiveInHierarchy());
}

TEST_F(HubTest_, LevelButtonsAreLockedAndShowMedalsByTheSavedProgress) {
    // Three finished levels open indices 0 to 2 and the next one, index 3. This list decides the
    // locks; the per-level progress set below decides the medals.
    record().levelsFinishedForPack = std::vector<int>{3, 0};
    record().UpdateProgressForLevel("Level_1", false, true);  // every medal
    record().UpdateProgressForLevel("Level_2", true, true);   // boosters used
    record().UpdateProgressForLevel("Level_3", true, false);  // only completed
    Start();
    const LevelButtonLook& look = selection->look;
    const int pack0 = static_cast<int>(selection->allLevelPackButtons[0].buttons.size());
    ASSERT_EQ(pack0, static_cast<int>(LevelManager::LevelPackList()[0].levelOrder.size()));
    for (int i = 0; i < pack0; ++i) {
        SCOPED_TRACE(i);
        LevelButton& b = Button(0, i);
        // With 3 finished, index 3 is the level to play next and is open without any medal, while
        // index 4 is the first locked one. The stars are shown on open buttons only.
        const bool open = i <= 3;
        EXPECT_EQ(b.isLocked, !open);
        EXPECT_EQ(b.levelButton->interactable, open);
        EXPECT_EQ(b.locked->ActiveSelf(), !open);
        EXPECT_EQ(b.levelText->GetText(), std::to_string(i + 1));
        EXPECT_EQ(b.completeStar->GetSceneObject().ActiveSelf(), open);
    }
    struct Medals {
        int index;
        bool complete, noBoosters, allCoins;
    };
    // Index 0 is Level_1. The two flags given to UpdateProgressForLevel above are boosters used
    // and all coins, so (true, true) on Level_2 loses the booster medal and keeps the coin medal.
    // Index 3 has no progress and shows three empty stars.
    for (const Medals& m : {Medals{0, true, true, true}, Medals{1, true, false, true},
                            Medals{2, true, false, false}, Medals{3, false, false, false}}) {
        SCOPED_TRACE(m.index);
        LevelButton& b = Button(0, m.index);
        EXPECT_EQ(b.completeStar->color, m.complete ? look.star : look.emptyStar);
        EXPECT_EQ(b.noBoostersStar->color, m.noBoosters ? look.star : look.emptyStar);
        EXPECT_EQ(b.allCoinsStar->color, m.allCoins ? look.star : look.emptyStar);
    }
    // Only the first level of the second pack is open.
    EXPECT_FALSE(Button(1, 0).isLocked);
    EXPECT_TRUE(Button(1, 1).isLocked);
    // A locked button cannot be pressed.
    Button(0, 5).levelButton->Press();
    Frames(2);
    EXPECT_FALSE(
        menus->FindMenu(MenuState::SelectedLevel)->canvasGroup->GetSceneObject().ActiveSelf());

    // A later win shows at the next refresh.
    record().levelsFinishedForPack = std::vector<int>{4, 0};
    // The buttons keep the look of their last update, so a changed record shows only after this
    // call. Four finished levels then open index 4.
    selection->UpdateLevelSelectionButtons();
    EXPECT_FALSE(Button(0, 4).isLocked);
}

TEST_F(HubTest_, ThePackButtonSwitchesPacksAndBouncesAtTheEnds) {
    Start();
    ASSERT_EQ(selection->currentLevelPack, 0);
    // SwitchPack takes a screen x and compares it with the pack button's middle, so the taps below
    // are placed 100 to either side of it.
    const float middle = eng::RectTransformUtility::WorldToScreenPoint(
                             nullptr, selection->levelPackButton->GetTransform().Position())
                             .x;
    // Reads where a pack's grid lies relative to its parent. At rest that is (pack - current pack)
    // * kPackSpacing, so the current one sits at 0.
    auto areaX = [&](int pack) {
        return selection->allLevelPackButtons[static_cast<std::size_t>(pack)]
            .contentArea->GetTransform()
            .LocalPosition()
            .x;
    };
    // The left half on the first pack bounces right and back.
    selection->SwitchPack(middle - 100, true);
    EXPECT_EQ(selection->currentLevelPack, 0);
    // Three frames catch the bounce while it is still out to the right; a second later the grid
    // must be back. Checking only the end could not tell a bounce from a tap that did nothing.
    Frames(3);
    EXPECT_GT(areaX(0), 0);
    Frames(60);
    EXPECT_NEAR(areaX(0), 0, 0.5f);

    selection->SwitchPack(middle + 100, true);
    EXPECT_EQ(selection->currentLevelPack, 1);
    Frames(60);
    EXPECT_NEAR(areaX(0), -LevelSelection::kPackSpacing, 0.5f);
    EXPECT_NEAR(areaX(1), 0, 0.5f);
    // The scroll view has to take over the new pack's area, or dragging would go on moving the
    // pack that has just left.
    EXPECT_EQ(selection->scrollRect->content.Get(),
              selection->allLevelPackButtons[1].contentArea.Get());
    EXPECT_EQ(selection->levelPackButton->levelParams->Shown(), "PACK 2");
    // The faded arrow marks the side with no further pack: on pack 2 there is one to the left and
    // none to the right.
    EXPECT_FLOAT_EQ(selection->levelPackButton->leftArrow->color.a, 1);
    EXPECT_FLOAT_EQ(selection->levelPackButton->rightArrow->color.a, 0.5f);

    // The right half on the last pack bounces left.
    selection->SwitchPack(middle + 100, true);
    EXPECT_EQ(selection->currentLevelPack, 1);
    Frames(3);
    EXPECT_LT(areaX(1), 0);
    // The saved pack changes only when a level is chosen.
    EXPECT_EQ(record().levelPack, 0);
}

TEST_F(HubTest_, ChoosingALevelOfTheOtherPackSavesItAndOpensItsOverlay) {
    record().levelsFinishedForPack = std::vector<int>{2, 1};
    // Boosters used and all coins collected, so the overlay must show the complete and coins stars
    // lit and the booster star empty.
    record().UpdateProgressForLevel(LevelManager::LevelPackList()[1].levelOrder[0], true, true);
    Start();
    PressTab(MenuState::LevelSelection);
    ASSERT_GE(UntilSettled(), 0);
    Frames(2);
    Button(1, 0).levelButton->Press();
    Frames(60);
    EXPECT_EQ(levels->currentLevelIndex, 0);
    // The index alone does not name a level: 0 exists in both packs. The pack has to be saved
    // together with the choice, in the record and on disk.
    EXPECT_EQ(record().levelPack, 1);
    ASSERT_NE(StoredCopy(), nullptr);
    EXPECT_EQ(StoredCopy()->levelPack, 1);
    const Menu& overlay = *menus->FindMenu(MenuState::SelectedLevel);
    EXPECT_TRUE(overlay.canvasGroup->GetSceneObject().ActiveInHierarchy());
    EXPECT_TRUE(overlay.canvasGroup->interactable);
    // While the overlay is open it alone takes input, so the hub's buttons behind it cannot start
    // another change. Closing must give the hub its input back.
    EXPECT_FALSE(menus->hub.canvasGroup->interactable);
    EXPECT_EQ(selection->levelParams->Shown(), "LEVEL 1");
    EXPECT_EQ(selection->completeStar->color, selection->look.star);
    EXPECT_EQ(selection->noBoosterStar->color, selection->look.emptyStar);
    EXPECT_EQ(selection->coinsStar->color, selection->look.star);
    EXPECT_NEAR(selection->playButtonTransform->GetTransform().LocalPosition().x, -145, 0.5f);

    selection->CloseSelectedLevel();
    ASSERT_GE(UntilSettled(), 0);
    EXPECT_FALSE(overlay.canvasGroup->GetSceneObject().ActiveInHierarchy());
    EXPECT_TRUE(menus->hub.canvasGroup->interactable);
}

TEST_F(HubTest_, ASavedPackBeyondTheGamesPacksShowsTheLastOne) {
    // The game has two packs and the list below has two entries, so 5 used as an index would run
    // past both. The view limits it to the last pack, index 1.
    record().levelPack = 5;
    record().levelsFinishedForPack = std::vector<int>{1, 0};
    Start();
    EXPECT_EQ(selection->currentLevelPack, 1);
    EXPECT_EQ(selection->levelPackButton->levelParams->Shown(), "PACK 2");
    EXPECT_GE(hub->levelIndex, 1);
    // Nothing rewrites the stored pack until the player chooses.
    EXPECT_EQ(record().levelPack, 5);
}

TEST_F(HubTest_, ArrivingHomeShimmersItsButtonsInTurnAndTheOverlayItsPlayButton) {
    Start();
    eng::SceneObject& home = Group(MenuState::Home).canvasTransform->GetSceneObject();
    // The two objects are looked up once and polled directly. ActiveSelf() is used on them below
    // because it tells their own state even when Home's page is hidden.
    eng::SceneObject* shines[] = {&MenuTemplates::At(home, "PlayButton/Shine"),
                                  &MenuTemplates::At(home, "DailyRunButton/Shine")};
    // The hub starts on Home, so the test has to leave first to make an arrival happen.
    PressTab(MenuState::LevelSelection);
    ASSERT_GE(UntilSettled(), 0);
    Frames(1);
    PressTab(MenuState::Home);
    int shownAt[2] = {-1, -1};
    int settledAt = -1;
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1);
        // Only the first frame of each event is kept, with -1 meaning not seen yet. All three are
        // frame numbers of one loop, so they can be subtracted from each other.
        if (settledAt < 0 && !menus->inTransition)
            settledAt = frame;
        for (int i = 0; i < 2; ++i)
            if (shownAt[i] < 0 && shines[i]->ActiveSelf())
                shownAt[i] = frame;
    }
    ASSERT_GE(settledAt, 0);
    EXPECT_GE(shownAt[0], settledAt - 1) << "once the page has arrived";
    // The constant is in seconds and the loop counts frames, hence the factor of 60. Two frames of
    // slack cover rounding at the start of either shimmer.
    EXPECT_NEAR(shownAt[1] - shownAt[0], HubController::kShimmerGapSeconds * 60, 2);
    for (eng::SceneObject* shine : shines)
        EXPECT_FALSE(shine->ActiveSelf()) << "each sweeps once and hides";

    PressTab(MenuState::LevelSelection);
    ASSERT_GE(UntilSettled(), 0);
    Frames(1);
    EXPECT_FALSE(shines[0]->ActiveSelf() || shines[1]->ActiveSelf()) << "Home's stay still";
    eng::SceneObject& play = selection->playButtonTransform->GetSceneObject();
    eng::SceneObject& playShine = MenuTemplates::At(play, "Shine");
    Button(0, 0).levelButton->Press();
    int frames = 0;
    // Stops after 120 frames if the shimmer does not start, so a failure cannot hang the run.
    while (!playShine.ActiveSelf() && frames < 120) {
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, LevelSelection::kPlayShimmerDelay * 60, 2);
}

TEST_F(HubTest_, ARefreshForAnotherPlayersRecordShowsTheirPack) {
    Start();
    ASSERT_EQ(selection->currentLevelPack, 0);
    // The next player's record, as a reload initialises it.
    record().levelPack = 1;
    record().levelsFinishedForPack = std::vector<int>{5, 2};
    // No frames run between this call and the checks, so the grids must be placed at once and not
    // slid. Pack 0 lands at (0 - 1) * kPackSpacing and pack 1 at 0.
    selection->InitialiseLevelSelection();
    EXPECT_EQ(selection->currentLevelPack, 1);
    EXPECT_EQ(selection->scrollRect->content.Get(),
              selection->allLevelPackButtons[1].contentArea.Get());
    for (int pack : {0, 1})
        EXPECT_NEAR(selection->allLevelPackButtons[static_cast<std::size_t>(pack)]
                        .contentArea->GetTransform()
                        .LocalPosition()
                        .x,
                    (pack - 1) * LevelSelection::kPackSpacing, 0.5f)
            << pack;
    EXPECT_EQ(selection->levelPackButton->levelParams->Shown(), "PACK 2");
    // Two levels finished in the second pack open indices 0, 1 and 2, so index 3 is the first
    // locked one.
    EXPECT_FALSE(Button(1, 2).isLocked);
    EXPECT_TRUE(Button(1, 3).isLocked);
}

TEST_F(HubTest_, GoingHomeFromALevelPageLaysTheHubOutOnHome) {
    Start();
    PressTab(MenuState::LevelSelection);
    ASSERT_GE(UntilSettled(), 0);
    // The wipe changes the state without a tab press, so it has to place the pages and move the
    // highlight itself. If it did not, Home would be current while the LevelSelection page and its
    // highlight were still shown.
    menus->StartRoutine(menus->MenuStateTransition(MenuState::Home), "MenuStateTransition");
    ASSERT_GE(UntilSettled(), 0);
    EXPECT_EQ(menus->currentMenuState, MenuState::Home);
    EXPECT_TRUE(PageShown(Group(MenuState::Home)));
    EXPECT_FLOAT_EQ(PageX(Group(MenuState::Home)), 0);
    EXPECT_FALSE(PageShown(Group(MenuState::LevelSelection)));
    EXPECT_TRUE(Group(MenuState::Home).highlight->ActiveInHierarchy());
    EXPECT_FALSE(Group(MenuState::LevelSelection).highlight->ActiveInHierarchy());
}

}  // namespace
}  // namespace vindle::test

namespace vindle::test {
namespace {

/// Anywhere below `root`, inactive parts included.
bool HasDescendant(const eng::Transform& root, std::string_view name) {
    // Goes depth first and stops at the first match. The root's own name is not compared, and an
    // object without children gives false.
    for (int i = 0; i < root.ChildCount(); ++i) {
        const eng::Transform& child = *root.GetChild(i);
        if (child.GetSceneObject().Name() == name || HasDescendant(child, name))
            return true;
    }
    return false;
}

TEST_F(HubTest_, TheSettingsPagesSwitchesWorkAndOnlyADeveloperBuildHasTheDeveloperOnes) {
    Start();
    auto& settings = eng::CreateObject("Settings").AddComponent<Settings>();
    // Comes after Start(), because the page is built into canvases that must exist by then.
    BuildSettingsPage(settings, *menus);
    PressTab(MenuState::Settings);
    ASSERT_GE(UntilSettled(), 0);
    hub->OnEnableSettingsButton(true);
    Frames(1);
    // Both members are references into the Settings component, so r.on read after a press is the
    // new value and not a copy from when the table was made.
    struct Row {
        eng::Ref<SettingsButton>& button;
        bool& on;
    };
    const Row rows[] = {{settings.soundButton, settings.soundOn},
                        {settings.musicButton, settings.musicOn},
                        {settings.hapticButton, settings.hapticOn},
                        {settings.notificationsButton, settings.notificationsOn}};
    for (const Row& r : rows) {
        ASSERT_TRUE(r.button);
        const bool before = r.on;
        r.button->button->Press();
        // Compared with the value before the press, so the test does not depend on which switches
        // start on. Knob and colour are then checked for the new state with no frame run, so they
        // must change within the press itself.
        EXPECT_NE(r.on, before);
        const eng::Vec2 knob = r.on ? settings.onPosition : settings.offPosition;
        EXPECT_FLOAT_EQ(r.button->buttonSwitch->GetTransform().LocalPosition().x, knob.x);
        EXPECT_EQ(r.button->buttonImage->color, r.on ? settings.onColour : settings.offColour);
    }
    // Not hidden in a release build: not there at all.
    const eng::Transform& hubCanvas = menus->hub.canvasGroup->GetTransform();
    // The search also finds inactive objects, so a button that is merely hidden fails a build
    // without the developer tools. In a build with them the same line requires the button to be
    // there.
    EXPECT_EQ(HasDescendant(hubCanvas, "DebugUnlockButton"), VINDLE_DEVELOPER_TOOLS != 0);
    EXPECT_EQ(HasDescendant(hubCanvas, "DebugNotificationsButton"), VINDLE_DEVELOPER_TOOLS != 0);
}

TEST_F(HubTest_, AWipesCaptionShowsItsTermsTextAndAMadeUpCaptionAsWritten) {
    Start();
    struct Case {
        const char* customString;
        const char* shown;
    };
    for (const Case& c : {Case{"Home_DailyRun", "DAILY RUN"}, Case{"Level 5", "Level 5"}}) {
        SCOPED_TRACE(c.customString);
        auto& button = eng::CreateUiObject("Wiper", &menus->hub.canvasGroup->GetTransform())
                           .AddComponent<TransitionButton>();
        button.useCustomString = true;
        button.customString = c.customString;
        menus->currentTransitionButton = &button;
        menus->StartRoutine(menus->CircleWipeIn(), "CircleWipeIn");
        Frames(2);
        EXPECT_EQ(menus->transitionLocalize->GetText(), c.shown);
        // Lets this wipe finish before the next case starts another on the same transition canvas.
        Frames(60);
    }
}

}  // namespace
}  // namespace vindle::test

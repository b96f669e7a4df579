/*
 * Moves the player between the hub's pages, play and the results behind a circle wipe. The button
 * handlers do nothing while inTransition is set; otherwise they store the pressed button, choose
 * mode or level, and let Navigate start MenuStateTransition. That routine turns input off, closes
 * the wipe, swaps the menus, has MenuStateEvents clear up the old state and prepare the new one,
 * then opens the wipe and turns input on. currentMenuState keeps the old state until the wipe has
 * opened, because MenuStateEvents reads it to know what to clear up.
 */
#include "menus/menu_manager.hpp"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string_view>

#include "core/core_game_controller.hpp"
#include "core/localization.hpp"
#include "core/manager_contracts.hpp"
#include "core/yielders.hpp"
#include "engine/core/log.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/time.hpp"
#include "feedback/audio_manager.hpp"
#include "feedback/haptic_manager.hpp"
#include "fx/background_scroll.hpp"
#include "levels/level_manager.hpp"
#include "menus/hub_controller.hpp"
#include "menus/level_selection.hpp"
#include "menus/menu_widgets.hpp"
#include "menus/velmora_manager.hpp"
#include "persistence/local_save.hpp"
#include "persistence/vindle_player_model.hpp"
#include "play/camera_controller.hpp"
#include "play/player_controller.hpp"

namespace vindle {

namespace {

// A squared distance, so 1e-10 means within 0.00001 of the target. Comparing squares needs no
// square root.
constexpr float kReachedSq = 1e-10f;

std::string_view MenuStateName(MenuState state) {
    switch (state) {
        case MenuState::Home:
            return "Home";
        case MenuState::Game:
            return "Game";
        case MenuState::Settings:
            return "Settings";
        case MenuState::Languages:
            return "Languages";
        case MenuState::LevelSelection:
            return "LevelSelection";
        case MenuState::LevelComplete:
            return "LevelComplete";
        case MenuState::Leaderboard:
            return "Leaderboard";
        case MenuState::SelectedLevel:
            return "SelectedLevel";
        case MenuState::BallSelection:
            return "BallSelection";
    }
    // Reached only by a value without a case above, so the log still gets a text.
    return "?";
}

/// The states whose menus are pages of the hub: leaving any of them puts the hub away.
bool IsHubPage(MenuState state) {
    switch (state) {
        case MenuState::Home:
        case MenuState::LevelSelection:
        case MenuState::BallSelection:
        case MenuState::Leaderboard:
        case MenuState::Settings:
            return true;
        // Languages and SelectedLevel land here as well as Game and LevelComplete. MenuStateEvents
        // handles the last two itself and does no leaving work for the first two.
        default:
            return false;
    }
}

// Alpha counts like the other channels: two blacks with alpha 1 and 0 are a distance of 1 apart,
// so a fade that changes only the opacity still runs.
float ColourDistanceSq(eng::Color a, eng::Color b) {
    const float r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b, al = a.a - b.a;
    return r * r + g * g + bl * bl + al * al;
}

// An object that isn't set is skipped, so callers can name optional parts without testing them.
void SetObjectActive(const eng::Ref<eng::SceneObject>& object, bool active) {
    if (object)
        object->SetActive(active);
}

template <class C>
void SetComponentObjectActive(const eng::Ref<C>& component, bool active) {
    if (component)
        component->GetSceneObject().SetActive(active);
}

/// The menus show the first colour scheme's background, whatever the last level showed.
void ShowFirstSchemeBackground() {
    BackgroundScroll* background = BackgroundScroll::Instance();
    const LevelManager* levels = LevelManager::Instance();
    // The empty test has to come before front(), which is undefined on an empty list.
    if (background && levels && !levels->levelColourSchemes.empty())
        background->SetBackgroundTexture(levels->levelColourSchemes.front().background);
}

// Signed on purpose of the arithmetic that uses it: with no packs, PackCount() - 1 is -1, which
// callers can clamp to 0, where an unsigned size would wrap to a huge number.
int PackCount() {
    return static_cast<int>(LevelManager::LevelPackList().size());
}

}  // namespace

// Reuses the canvas group and raycaster that are already on the object and adds those it lacks, so
// it can be called on a whole canvas or on a plain element inside one.
Menu MenuOf(MenuState state, eng::SceneObject& object) {
    Menu menu;
    menu.menuState = state;
    eng::CanvasGroup* group = object.GetComponent<eng::CanvasGroup>();
    menu.canvasGroup = group ? group : &object.AddComponent<eng::CanvasGroup>();
    eng::GraphicRaycaster* raycaster = object.GetComponent<eng::GraphicRaycaster>();
    menu.graphicRaycaster = raycaster ? raycaster : &object.AddComponent<eng::GraphicRaycaster>();
    return menu;
}

// --- canvas groups ------------------------------------------------------------------------------

namespace UpdateCanvasGroup {

void ActivateCanvasGroup(eng::CanvasGroup* group, eng::GraphicRaycaster* raycaster) {
    if (group) {
        group->GetSceneObject().SetActive(true);
        group->alpha = 1;
    }
    ActivateCanvasInteraction(group, raycaster);
}

// The object is switched off last, with alpha and interaction already cleared. If something else
// makes it active again, it stays transparent and takes no input until ActivateCanvasGroup is
// called.
void DeactivateCanvasGroup(eng::CanvasGroup* group, eng::GraphicRaycaster* raycaster) {
    if (group)
        group->alpha = 0;
    DeactivateCanvasInteraction(group, raycaster);
    if (group)
        group->GetSceneObject().SetActive(false);
}

// Alpha and the active state are left alone, so a visible menu can be frozen and released without
// a change in its look. Group and raycaster are handled apart, and either may be null.
void ActivateCanvasInteraction(eng::CanvasGroup* group, eng::GraphicRaycaster* raycaster) {
    if (group) {
        group->interactable = true;
        group->blocksRaycasts = true;
    }
    if (raycaster)
        raycaster->SetEnabled(true);
}

void DeactivateCanvasInteraction(eng::CanvasGroup* group, eng::GraphicRaycaster* raycaster) {
    if (group) {
        group->interactable = false;
        group->blocksRaycasts = false;
    }
    if (raycaster)
        raycaster->SetEnabled(false);
}

}  // namespace UpdateCanvasGroup

// --- menus --------------------------------------------------------------------------------------

void MenuManager::Awake() {
    Singleton<MenuManager>::Awake();
    Contract<IGameMenus>::Bind<MenuManager>();
    eng::Time::SetTargetFrameRate(60);
}

// Returns the first entry with the state, or null, which the callers treat as nothing to do. The
// pointer leads into the table itself, so don't keep it while entries are being added.
Menu* MenuManager::FindMenu(MenuState menuState) {
    for (Menu& menu : menus)
        if (menu.menuState == menuState)
            return &menu;
    return nullptr;
}

void MenuManager::EnableMenu(MenuState menuState) {
    if (Menu* menu = FindMenu(menuState))
        UpdateCanvasGroup::ActivateCanvasGroup(*menu);
}

void MenuManager::DisableMenu(MenuState menuState) {
    if (Menu* menu = FindMenu(menuState))
        UpdateCanvasGroup::DeactivateCanvasGroup(*menu);
}

void MenuManager::EnableMenuInteraction(MenuState menuState) {
    if (Menu* menu = FindMenu(menuState))
        UpdateCanvasGroup::ActivateCanvasInteraction(*menu);
}

void MenuManager::DisableMenuInteraction(MenuState menuState) {
    if (Menu* menu = FindMenu(menuState))
        UpdateCanvasGroup::DeactivateCanvasInteraction(*menu);
}

// Changes the alpha only: the menu stays active and its interaction flags are untouched, unlike
// after DisableMenu.
void MenuManager::HideMenu(MenuState menuState) {
    if (Menu* menu = FindMenu(menuState); menu && menu->canvasGroup)
        menu->canvasGroup->alpha = 0;
}

void MenuManager::SetEventSystemActive(bool active) {
    SetObjectActive(eventSystem, active);
}

// --- navigation ---------------------------------------------------------------------------------

void MenuManager::Navigate(MenuState target) {
    // The routine reads the pressed button, the game mode and the level index as it runs, so
    // handlers must set them before they call Navigate.
    StartRoutine(MenuStateTransition(target), "MenuStateTransition");
    PlayTapFeedback(HapticIntensity::Medium);
}

void MenuManager::OnEndlessMode(TransitionButton* button) {
    if (inTransition)
        return;
    currentTransitionButton = button;
    CoreGameController::SetGameMode(GameMode::Endless, true);
    Navigate(MenuState::Game);
}

void MenuManager::OnPlayButton(TransitionButton* button) {
    if (inTransition)
        return;
    currentTransitionButton = button;
    CoreGameController::SetGameMode(GameMode::Arcade, true);
    auto* model = VindlePlayerModel::Instance();
    LevelManager* levels = LevelManager::Instance();
    if (model && model->Data() && levels) {
        VindlePlayerData& data = *model->Data();
        const int packs = PackCount();
        // Brings a saved pack into the range of the packs that exist: with 2 packs a saved 5
        // becomes 1, and the next line lifts a negative one to 0. It has to happen before the pack
        // is used as an index below.
        if (packs > 0 && data.levelPack >= packs)
            data.levelPack = packs - 1;
        data.levelPack = std::max(data.levelPack, 0);
        const int count = static_cast<int>(LevelManager::CurrentLevelList().levelOrder.size());
        int finished = 0;
        // The list of finished counts may be missing or shorter than the pack number; finished
        // then stays 0 and play starts at the first level.
        if (data.levelsFinishedForPack &&
            data.levelPack < static_cast<int>(data.levelsFinishedForPack->size()))
            finished = (*data.levelsFinishedForPack)[static_cast<std::size_t>(data.levelPack)];
        // Indices start at 0, so the number of finished levels is the index of the next one. With
        // 30 levels, 12 finished gives index 12, the 13th level; all 30 finished gives 29, the
        // last level again.
        levels->currentLevelIndex = finished < count ? std::max(finished, 0) : count - 1;
    }
    Navigate(MenuState::Game);
}

void MenuManager::OnPlayNewLevelPackButton(TransitionButton* button) {
    if (inTransition)
        return;
    currentTransitionButton = button;
    CoreGameController::SetGameMode(GameMode::Arcade, true);
    // Goes to the last pack, or to 0 when there are none.
    if (auto* model = VindlePlayerModel::Instance(); model && model->Data())
        model->Data()->levelPack = std::max(PackCount() - 1, 0);
    if (LevelManager* levels = LevelManager::Instance())
        levels->currentLevelIndex = 0;
    // The new pack is saved before play begins and does not wait for a later save.
    if (LocalSave* local = LocalSave::Instance())
        local->Save(currentPlayerId, "");
    Navigate(MenuState::Game);
}

void MenuManager::OnBackButton(TransitionButton* button) {
    if (inTransition)
        return;
    currentTransitionButton = button;
    Navigate(MenuState::Home);
}

// Mode and level index stay as they are, so the same level is generated again.
void MenuManager::OnReplayButton(TransitionButton* button) {
    if (inTransition)
        return;
    currentTransitionButton = button;
    Navigate(MenuState::Game);
}

void MenuManager::OnNextLevelButton(TransitionButton* button) {
    if (inTransition)
        return;
    LevelManager* levels = LevelManager::Instance();
    // Written before ProgressToNextLevel is called, while the index is still that of the finished
    // level. Index 3 is shown to players as level 4, so the next one is 3 + 2 = "Level 5".
    // Swapping the two steps would make the caption wrong.
    if (button && levels)
        button->customString = "Level " + std::to_string(levels->currentLevelIndex + 2);
    currentTransitionButton = button;
    if (levels)
        levels->ProgressToNextLevel();
    Navigate(MenuState::Game);
}

void MenuManager::OnBallSelectionButton(TransitionButton* button) {
    if (inTransition)
        return;
    currentTransitionButton = button;
    Navigate(MenuState::BallSelection);
}

void MenuManager::ShowRemasterPopUp() {
    PlayTapFeedback(HapticIntensity::Medium);
    // The routine is started on the pop-up and not on this manager, so it runs on the owner object
    // that stays active while the canvas is hidden.
    if (MenuPopUp* popUp = remasterPopUp.Get())
        popUp->StartRoutine(popUp->ShowMenu(), "ShowMenu");
    // The pop-up is closed by a tap, so input has to be on while it shows.
    SetEventSystemActive(true);
}

void MenuManager::CloseRemasterPopUp() {
    PlayTapFeedback(HapticIntensity::Medium);
    if (MenuPopUp* popUp = remasterPopUp.Get())
        popUp->StartRoutine(popUp->HideMenu(true), "HideMenu");
}

// --- state changes ------------------------------------------------------------------------------

eng::Routine MenuManager::MenuStateTransition(MenuState nextState) {
    // Two guards: the flag stops the handlers that test it, and the event system stops taps on
    // everything else.
    inTransition = true;
    SetEventSystemActive(false);
    // The platform's access button belongs to Home.
    if (currentMenuState == MenuState::Home)
        ShowAccessButton(false);
    // The menus must not change until the wipe covers the screen, or the player would see the
    // swap.
    co_await CircleWipeIn();

    if (BackgroundScroll* background = BackgroundScroll::Instance())
        background->SetBackgroundActive(true);
    SetObjectActive(confetti, false);
    // Disable comes before enable because both can be the same state, as in a replay from Game to
    // Game. In the other order that menu would end up switched off.
    DisableMenu(currentMenuState);
    EnableMenu(nextState);
    bool failed = false;
    try {
        co_await MenuStateEvents(nextState);
    } catch (const std::exception& e) {
        // Behind the wipe with input off, an escaping error would freeze the game.
        eng::Log::Error("Could not enter {}: {}. Returning to Home", MenuStateName(nextState),
                        e.what());
        failed = true;
    }
    // The handler above only notes the failure, since C++ allows no co_await inside a catch block.
    // The recovery runs here and then shares the normal wipe-out below.
    if (failed) {
        DisableMenu(nextState);
        if (LevelManager* levels = LevelManager::Instance())
            levels->ClearLevel(false);
        if (PlayerController* player = PlayerController::Instance())
            player->ResetPlayer();
        // From here on the routine behaves like an ordinary arrival at Home. The hub is activated
        // as well, because MenuStateEvents may have put it away before it failed.
        nextState = MenuState::Home;
        UpdateCanvasGroup::ActivateCanvasGroup(hub);
        EnableMenu(nextState);
    }

    co_await CircleWipeOut();
    // Changed only now: up to this point MenuStateEvents and the clean-up need the state that is
    // being left.
    currentMenuState = nextState;
    // The start sequence waits for the open wipe, so its beginning is not hidden behind it. The
    // level itself was already generated in MenuStateEvents.
    if (nextState == MenuState::Game) {
        if (LevelManager* levels = LevelManager::Instance())
            levels->StartRoutine(levels->StartLevelSequence(), "StartLevelSequence");
    }
    if (nextState == MenuState::Home)
        ShowAccessButton(true);
    inTransition = false;
    SetEventSystemActive(true);
}

eng::Routine MenuManager::MenuStateEvents(MenuState menuState) {
    co_await eng::NextFrame{};

    // Decided by the state being left, not by the one being entered. The loop spares the target
    // page, because MenuStateTransition has already enabled it: going from Home to BallSelection
    // must not switch BallSelection off again.
    if (IsHubPage(currentMenuState)) {
        UpdateCanvasGroup::DeactivateCanvasGroup(hub);
        DisableMenu(MenuState::SelectedLevel);
        DisableMenu(MenuState::LevelSelection);
        // Every page of the hub is put away, whichever was left.
        for (MenuState page : {MenuState::Home, MenuState::BallSelection, MenuState::Leaderboard,
                               MenuState::Settings})
            if (page != menuState)
                DisableMenu(page);
        UpdateCanvasGroup::DeactivateCanvasGroup(hub);
    } else if (currentMenuState == MenuState::Game ||
               currentMenuState == MenuState::LevelComplete) {
        // Also runs on a replay, so the old level is cleared before GenerateCurrentLevel builds
        // the new one further down.
        LeavePlay();
        if (IResults* results = Contract<IResults>::Get())
            results->StopGetPlayerPositionCoroutine();
    }

    // The hub may have been switched off a few lines above, so it is activated again here before
    // it is laid out and its level buttons are refreshed.
    if (menuState == MenuState::Home || menuState == MenuState::BallSelection) {
        ShowFirstSchemeBackground();
        // The hub comes back under its page, laid out on it, its grids showing the progress.
        UpdateCanvasGroup::ActivateCanvasGroup(hub);
        if (HubController* hubController = HubController::Instance()) {
            if (menuState == MenuState::Home)
                hubController->ResetHub();
            else
                hubController->ResetBallSelectionHub();
        }
        if (LevelSelection* levels = LevelSelection::Instance())
            levels->UpdateLevelSelectionButtons();
    }
    if (menuState == MenuState::Game) {
        LevelManager* levels = LevelManager::Instance();
        // Caught in MenuStateTransition, which logs it and returns to Home.
        if (!levels)
            throw std::logic_error("The scene has no level manager");
        levels->GenerateCurrentLevel(0);
        // The extra wait is for coming in from another state; a replay from Game goes straight on.
        if (currentMenuState != MenuState::Game)
            co_await Yielders::Get(kEnterGameWait);
    }
}

void MenuManager::ShowAccessButton(bool show) {
    if (inEditor)
        return;
    if (VelmoraManager* velmora = VelmoraManager::Instance())
        velmora->ShowVelmoraUI(show);
}

// Each part is looked up on its own and skipped when absent, so a scene without a camera or
// booster bar can still leave play.
void MenuManager::LeavePlay() {
    SetObjectActive(pauseCanvas, false);
    if (CameraController* camera = CameraController::Instance())
        camera->ResetCameraForMenus();
    if (LevelManager* levels = LevelManager::Instance())
        levels->ClearLevel(false);
    if (PlayerController* player = PlayerController::Instance())
        player->ResetPlayer();
    if (IBoosterBar* boosters = Contract<IBoosterBar>::Get())
        boosters->ResetBoosterController();
}

// Covers the screen at once, without a blend, and leaves input off. Nothing here undoes that, so
// the caller has to see to it that the cover is removed and input comes back.
void MenuManager::ShowLoading() {
    SetEventSystemActive(false);
    SetObjectActive(transitionCanvas, true);
    if (eng::Image* fade = transitionImage.Get()) {
        fade->color = enabledColour;
        fade->GetSceneObject().SetActive(true);
    }
    SetObjectActive(loader, true);
}

// --- wipe, caption and fade ---------------------------------------------------------------------

void MenuManager::SetWipeScale(float scale) {
    if (transitionWipe)
        transitionWipe->GetTransform().SetLocalScale({scale, scale, scale});
}

float MenuManager::WipeScale() const {
    // x can stand for all three axes because SetWipeScale gives them the same value. Without a
    // wipe the scale counts as 0.
    return transitionWipe ? transitionWipe->GetTransform().LocalScale().x : 0.0f;
}

void MenuManager::SetCaptionScale(float scale) {
    if (transitionTextTransform)
        transitionTextTransform->GetTransform().SetLocalScale({scale, scale, scale});
}

bool MenuManager::CaptionShown() const {
    // Tests the whole chain of parents, so the caption counts as hidden while the transition
    // canvas is inactive.
    return transitionTextTransform && transitionTextTransform->GetSceneObject().ActiveInHierarchy();
}

eng::Routine MenuManager::CircleWipeIn() {
    // The plain pointer is used only before the first wait in this routine, so it is not read
    // after frames in which the button could have been destroyed.
    TransitionButton* button = currentTransitionButton.Get();
    SetCaptionScale(0);
    // The last wipe may have left parts of the caption on, so all are switched off before this
    // button's choice is applied.
    SetComponentObjectActive(transitionTextTransform, false);
    SetComponentObjectActive(transitionLocalize, false);
    SetComponentObjectActive(levelParams, false);
    if (transitionWipeImage)
        transitionWipeImage->color = button ? button->transitionColour : eng::Color::Black();

    if (button && button->useCustomString) {
        SetComponentObjectActive(transitionTextTransform, true);
        SetComponentObjectActive(transitionLocalize, true);
        if (transitionLocalize)
            // The caption is a term; a made-up one ("Level 5") shows as written.
            transitionLocalize->SetText(Localization::Lookup(button->customString));
    }
    if (button && button->useCurrentLevel) {
        SetComponentObjectActive(transitionTextTransform, true);
        SetComponentObjectActive(levelParams, true);
        const LevelManager* levels = LevelManager::Instance();
        if (levelParams && levels)
            levelParams->SetText(Localization::ApplyParameters(
                Localization::Lookup("Transition_Level"),
                {{"VALUE", std::to_string(levels->currentLevelIndex + 1)}}));
    }

    if (transitionWipe) {
        eng::RectTransform& wipe = *transitionWipe;
        eng::Transform* from = button ? button->buttonTransform.Get() : nullptr;
        if (from) {
            eng::Transform* parent = wipe.GetTransform().Parent();
            // Borrows the button's position: as its child the wipe is set to local zero, then it
            // goes back to its old parent keeping its world position. It ends up over the button
            // but is still drawn by its own canvas.
            wipe.SetParent(from, true);
            wipe.GetTransform().SetLocalPosition({0, 0, 0});
            wipe.SetParent(parent, true);
            // Changing parents loses the place among the siblings, so it is set again, as the
            // second child.
            wipe.GetTransform().SetSiblingIndex(1);
        } else {
            wipe.SetAnchoredPosition({0, 0});
        }
    }

    // Has to come before the CaptionShown test below. With the canvas still inactive the caption
    // would count as hidden, its routine would not start, and it would stay at scale 0.
    SetObjectActive(transitionCanvas, true);
    SetComponentObjectActive(transitionWipe, true);
    SetWipeScale(0);
    // Started as a routine of its own, so the caption grows while the circle does.
    if (CaptionShown())
        StartRoutine(EnableTransitionText(0), "EnableTransitionText");
    float timer = 0;
    for (;;) {
        const float s = WipeScale();
        // The timer at 1 ends it too, whatever the float comparison says.
        if ((eng::Vec3::One() - eng::Vec3{s, s, s}).SqrMagnitude() < kReachedSq || timer >= 1 ||
            !transitionWipe) {
            // The hold comes after the circle is full, so the caller goes on only when the screen
            // has been covered for that long.
            co_await Yielders::Get(kWipeHoldSeconds);
            co_return;
        }
        // The timer is a share of the duration, so speed doesn't depend on the frame rate: a frame
        // lasting a tenth of kWipeSeconds adds 0.1 to the scale.
        timer = eng::Clamp01(timer + eng::Time::DeltaTime() / kWipeSeconds);
        SetWipeScale(timer);
        co_await eng::NextFrame{};
    }
}

eng::Routine MenuManager::CircleWipeOut() {
    SetComponentObjectActive(transitionWipe, true);
    SetWipeScale(1);
    // Centred again, so the circle closes on the middle of the screen and not on the button it
    // grew from.
    if (transitionWipe)
        transitionWipe->SetAnchoredPosition({0, 0});
    if (CaptionShown())
        StartRoutine(DisableTransitionText(kCaptionHideDelay), "DisableTransitionText");
    float timer = 0;
    for (;;) {
        const float scale = WipeScale();
        // The squared length of a vector with the scale on all three axes: a scale of 0.000005
        // gives 7.5e-11, which is under the limit. A missing wipe ends the routine too, and the
        // canvas is still switched off.
        if (scale * scale * 3 < kReachedSq || timer >= 1 || !transitionWipe) {
            SetWipeScale(0);
            SetComponentObjectActive(transitionWipe, false);
            SetObjectActive(transitionCanvas, false);
            co_return;
        }
        timer = eng::Clamp01(timer + eng::Time::DeltaTime() / kWipeSeconds);
        SetWipeScale(1 - timer);
        co_await eng::NextFrame{};
    }
}

eng::Routine MenuManager::EnableTransitionText(float delay) {
    co_await Yielders::Get(delay);
    float scale = 0;
    while (scale < 1) {
        // The cap makes the last step land exactly on 1: from 0.95 a step of 0.1 gives 1, not
        // 1.05, and the loop ends.
        scale = std::min(1.0f, scale + eng::Time::DeltaTime() * kCaptionSpeed);
        SetCaptionScale(scale);
        co_await eng::NextFrame{};
    }
}

eng::Routine MenuManager::DisableTransitionText(float delay) {
    co_await Yielders::Get(delay);
    float scale = 1;
    while (scale > 0) {
        scale = std::max(0.0f, scale - eng::Time::DeltaTime() * kCaptionSpeed);
        SetCaptionScale(scale);
        co_await eng::NextFrame{};
    }
    // Switched off once it has shrunk to 0, so CaptionShown is false afterwards.
    SetComponentObjectActive(transitionTextTransform, false);
}

eng::Routine MenuManager::Fade(eng::Color from, eng::Color to) {
    float timer = 0;
    for (;;) {
        // Fetched anew each frame, because the image may be gone after a wait; the fade then just
        // ends. The test looks at the image's present colour and not at the timer, so an image
        // that already has the end colour finishes at once.
        eng::Image* image = transitionImage.Get();
        if (!image || ColourDistanceSq(image->color, to) < kReachedSq)
            co_return;
        timer = eng::Clamp01(timer + eng::Time::DeltaTime() / kFadeSeconds);
        // A blend need not land exactly on the end colour: at the end of the time it is set.
        image->color = timer >= 1 ? to : eng::Lerp(from, to, timer);
        co_await eng::NextFrame{};
    }
}

eng::Routine MenuManager::TransitionIn() {
    SetObjectActive(transitionCanvas, true);
    if (transitionImage) {
        // Fade stops when the image already has the end colour, so a colour left from an earlier
        // fade would skip this one. It is also set before the image is shown, so the old colour
        // doesn't flash up.
        transitionImage->color = disabledColour;
        transitionImage->GetSceneObject().SetActive(true);
    }
    co_await Fade(disabledColour, enabledColour);
}

eng::Routine MenuManager::TransitionOut() {
    if (transitionImage) {
        transitionImage->color = enabledColour;
        transitionImage->GetSceneObject().SetActive(true);
    }
    co_await Fade(enabledColour, disabledColour);
    // Image and canvas go off only after the fade has finished, as either would cut it short on
    // screen.
    SetComponentObjectActive(transitionImage, false);
    SetObjectActive(transitionCanvas, false);
}

}  // namespace vindle

#include "menus/menu_manager.hpp"

#include <exception>
#include <string_view>

#include "core/manager_contracts.hpp"
#include "core/yielders.hpp"
#include "engine/core/log.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/time.hpp"
#include "fx/background_scroll.hpp"
#include "levels/level_manager.hpp"
#include "play/camera_controller.hpp"
#include "play/player_controller.hpp"

namespace vindle {

namespace {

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
    return "?";
}

float ColourDistanceSq(eng::Color a, eng::Color b) {
    const float r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b, al = a.a - b.a;
    return r * r + g * g + bl * bl + al * al;
}

void SetObjectActive(const eng::Ref<eng::SceneObject>& object, bool active) {
    if (object)
        object->SetActive(active);
}

/// The menus show the first colour scheme's background, whatever the last level showed.
void ShowFirstSchemeBackground() {
    BackgroundScroll* background = BackgroundScroll::Instance();
    const LevelManager* levels = LevelManager::Instance();
    if (background && levels && !levels->levelColourSchemes.empty())
        background->SetBackgroundTexture(levels->levelColourSchemes.front().background);
}

}  // namespace

// --- canvas groups ------------------------------------------------------------------------------

namespace UpdateCanvasGroup {

void ActivateCanvasGroup(CanvasGroupState& group) {
    SetObjectActive(group.object, true);
    group.alpha = 1;
    ActivateCanvasInteraction(group);
}

void DeactivateCanvasGroup(CanvasGroupState& group) {
    group.alpha = 0;
    DeactivateCanvasInteraction(group);
    SetObjectActive(group.object, false);
}

void ActivateCanvasInteraction(CanvasGroupState& group) {
    group.interactable = true;
    group.blocksRaycasts = true;
    group.raycasterEnabled = true;
}

void DeactivateCanvasInteraction(CanvasGroupState& group) {
    group.interactable = false;
    group.blocksRaycasts = false;
    group.raycasterEnabled = false;
}

}  // namespace UpdateCanvasGroup

// --- menus --------------------------------------------------------------------------------------

void MenuManager::Awake() {
    Singleton<MenuManager>::Awake();
    Contract<IGameMenus>::Bind<MenuManager>();
    eng::Time::SetTargetFrameRate(60);
}

Menu* MenuManager::FindMenu(MenuState menuState) {
    for (Menu& menu : menus)
        if (menu.menuState == menuState)
            return &menu;
    return nullptr;
}

void MenuManager::EnableMenu(MenuState menuState) {
    if (Menu* menu = FindMenu(menuState))
        UpdateCanvasGroup::ActivateCanvasGroup(menu->canvasGroup);
}

void MenuManager::DisableMenu(MenuState menuState) {
    if (Menu* menu = FindMenu(menuState))
        UpdateCanvasGroup::DeactivateCanvasGroup(menu->canvasGroup);
}

void MenuManager::EnableMenuInteraction(MenuState menuState) {
    if (Menu* menu = FindMenu(menuState))
        UpdateCanvasGroup::ActivateCanvasInteraction(menu->canvasGroup);
}

void MenuManager::DisableMenuInteraction(MenuState menuState) {
    if (Menu* menu = FindMenu(menuState))
        UpdateCanvasGroup::DeactivateCanvasInteraction(menu->canvasGroup);
}

void MenuManager::HideMenu(MenuState menuState) {
    if (Menu* menu = FindMenu(menuState))
        menu->canvasGroup.alpha = 0;
}

void MenuManager::SetEventSystemActive(bool active) {
    SetObjectActive(eventSystem, active);
}

// --- state changes ------------------------------------------------------------------------------

eng::Routine MenuManager::MenuStateTransition(MenuState nextState) {
    inTransition = true;
    SetEventSystemActive(false);
    co_await CircleWipeIn();

    if (BackgroundScroll* background = BackgroundScroll::Instance())
        background->SetBackgroundActive(true);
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
    if (failed) {
        DisableMenu(nextState);
        if (LevelManager* levels = LevelManager::Instance())
            levels->ClearLevel(false);
        if (PlayerController* player = PlayerController::Instance())
            player->ResetPlayer();
        nextState = MenuState::Home;
        EnableMenu(nextState);
    }

    co_await CircleWipeOut();
    currentMenuState = nextState;
    if (nextState == MenuState::Game) {
        if (LevelManager* levels = LevelManager::Instance())
            levels->StartRoutine(levels->StartLevelSequence(), "StartLevelSequence");
    }
    inTransition = false;
    SetEventSystemActive(true);
}

eng::Routine MenuManager::MenuStateEvents(MenuState menuState) {
    co_await eng::NextFrame{};

    switch (currentMenuState) {
        case MenuState::Home:
        case MenuState::LevelSelection:
            DisableMenu(MenuState::SelectedLevel);
            DisableMenu(MenuState::LevelSelection);
            break;
        case MenuState::Game:
        case MenuState::LevelComplete:
            SetObjectActive(pauseCanvas, false);
            if (CameraController* camera = CameraController::Instance())
                camera->ResetCameraForMenus();
            if (LevelManager* levels = LevelManager::Instance())
                levels->ClearLevel(false);
            if (PlayerController* player = PlayerController::Instance())
                player->ResetPlayer();
            if (IBoosterBar* boosters = Contract<IBoosterBar>::Get())
                boosters->ResetBoosterController();
            if (IResults* results = Contract<IResults>::Get())
                results->StopGetPlayerPositionCoroutine();
            break;
        default:
            break;
    }

    if (menuState == MenuState::Home || menuState == MenuState::BallSelection)
        ShowFirstSchemeBackground();
    if (menuState == MenuState::Game) {
        LevelManager* levels = LevelManager::Instance();
        if (!levels)
            throw std::logic_error("The scene has no level manager");
        levels->GenerateCurrentLevel(0);
        if (currentMenuState != MenuState::Game)
            co_await Yielders::Get(kEnterGameWait);
    }
}

// --- wipe and fade ------------------------------------------------------------------------------

void MenuManager::SetWipeScale(float scale) {
    if (transitionWipe)
        transitionWipe->SetLocalScale({scale, scale, scale});
}

float MenuManager::WipeScale() const {
    return transitionWipe ? transitionWipe->LocalScale().x : 0.0f;
}

eng::Routine MenuManager::CircleWipeIn() {
    const TransitionButton* button = currentTransitionButton.Get();
    transitionWipeColour = button ? button->transitionColour : eng::Color::Black();
    SetObjectActive(transitionCanvas, true);
    if (transitionWipe)
        transitionWipe->GetSceneObject().SetActive(true);
    SetWipeScale(0);
    float timer = 0;
    for (;;) {
        if ((eng::Vec3::One() - eng::Vec3{WipeScale(), WipeScale(), WipeScale()}).SqrMagnitude() <
                kReachedSq ||
            !transitionWipe) {
            co_await Yielders::Get(kWipeHoldSeconds);
            co_return;
        }
        timer = eng::Clamp01(timer + eng::Time::DeltaTime() / kWipeSeconds);
        SetWipeScale(timer);
        co_await eng::NextFrame{};
    }
}

eng::Routine MenuManager::CircleWipeOut() {
    if (transitionWipe)
        transitionWipe->GetSceneObject().SetActive(true);
    SetWipeScale(1);
    float timer = 0;
    for (;;) {
        const float scale = WipeScale();
        if (scale * scale * 3 < kReachedSq || !transitionWipe) {
            if (transitionWipe)
                transitionWipe->GetSceneObject().SetActive(false);
            SetObjectActive(transitionCanvas, false);
            co_return;
        }
        timer = eng::Clamp01(timer + eng::Time::DeltaTime() / kWipeSeconds);
        SetWipeScale(1 - timer);
        co_await eng::NextFrame{};
    }
}

eng::Routine MenuManager::TransitionIn() {
    SetObjectActive(transitionCanvas, true);
    transitionImageColour = disabledColour;
    SetObjectActive(transitionImage, true);
    float timer = 0;
    while (ColourDistanceSq(transitionImageColour, enabledColour) >= kReachedSq) {
        timer = eng::Clamp01(timer + eng::Time::DeltaTime() / kFadeSeconds);
        transitionImageColour = eng::Lerp(disabledColour, enabledColour, timer);
        co_await eng::NextFrame{};
    }
}

eng::Routine MenuManager::TransitionOut() {
    transitionImageColour = enabledColour;
    SetObjectActive(transitionImage, true);
    float timer = 0;
    while (ColourDistanceSq(transitionImageColour, disabledColour) >= kReachedSq) {
        timer = eng::Clamp01(timer + eng::Time::DeltaTime() / kFadeSeconds);
        transitionImageColour = eng::Lerp(enabledColour, disabledColour, timer);
        co_await eng::NextFrame{};
    }
    SetObjectActive(transitionImage, false);
    SetObjectActive(transitionCanvas, false);
}

}  // namespace vindle

/*
 * Stops and restarts play inside a level through the game time scale, muting the loop and
 * switching the pause menu with it. `isPaused` and the menu manager's `inTransition` decide what a
 * press does: the first pauses, the next starts a countdown that holds `inTransition`, and presses
 * during it are dropped. Leaving the level or resetting skips the countdown and puts time, sound
 * and flag back at once.
 */
#include "menus/pause.hpp"

#include <string>

#include "core/core_game_controller.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "feedback/audio_manager.hpp"
#include "feedback/haptic_manager.hpp"
#include "levels/level_manager.hpp"
#include "menus/menu_manager.hpp"
#include "menus/menu_widgets.hpp"
#include "play/player_controller.hpp"

namespace vindle {

namespace {

constexpr std::string_view kCountdownRoutine = "CountdownSequence";

void MuteLoop(bool muted) {
    if (AudioManager* audio = AudioManager::Instance(); audio && audio->loopSource)
        audio->loopSource->mute = muted;
}

void SetPauseCanvasActive(const eng::Ref<eng::CanvasGroup>& canvas, bool active) {
    if (canvas)
        canvas->GetSceneObject().SetActive(active);
}

}  // namespace

void Pause::Awake() {
    Singleton<Pause>::Awake();
    Contract<IPause>::Bind<Pause>();
}

// False once paused, so a caller that must also act on a paused game tests `isPaused` beside it,
// as Update does.
bool Pause::isAppPausable() const {
    const MenuManager* menus = MenuManager::Instance();
    const LevelManager* levels = LevelManager::Instance();
    return menus && levels && menus->currentMenuState == MenuState::Game && !isPaused &&
           levels->LevelReady() && !menus->inTransition;
}

void Pause::PauseGame() {
    MenuManager* menus = MenuManager::Instance();
    if (!menus || menus->inTransition)
        return;
    PlayTapFeedback(HapticIntensity::Medium);
    // The resumed event goes out at the press, but `isPaused` and the stopped time stay until the
    // countdown ends.
    if (isPaused) {
        CoreGameController::FireEvent(CoreGameController::OnGameResumed);
        StartCountdown();
        return;
    }
    MuteLoop(true);
    CoreGameController::FireEvent(CoreGameController::OnGamePaused);
    menus->DisableMenuInteraction(MenuState::Game);
    SetPauseCanvasActive(pauseCanvas, true);
    isPaused = true;
    eng::Time::SetTimeScale(0);
}

void Pause::StartCountdown() {
    StartRoutine(CountdownSequence(), kCountdownRoutine);
}

void Pause::ShowCount(int count) {
    if (countdownText)
        countdownText->SetText(std::to_string(count));
}

// Shows 3, 2 and 1 for half a second each, 1.5 seconds in all. The last pass writes 0, but no wait
// follows before the text is hidden.
eng::Routine Pause::CountdownSequence() {
    MenuManager* menus = MenuManager::Instance();
    if (menus) {
        // Held to the end of the countdown, this makes PauseGame and LeaveLevel return early.
        menus->inTransition = true;
        menus->DisableMenuInteraction(MenuState::Game);
    }
    SetPauseCanvasActive(pauseCanvas, false);
    int count = kCountdownFrom;
    ShowCount(count);
    if (countdownText)
        countdownText->GetSceneObject().SetActive(true);
    while (count > 0) {
        co_await countdownWait;
        --count;
        if (HapticManager* haptics = HapticManager::Instance())
            haptics->Play(HapticIntensity::Medium);
        ShowCount(count);
    }
    if (countdownText)
        countdownText->GetSceneObject().SetActive(false);
    // Looked up again, since the manager may have gone during the waits.
    if ((menus = MenuManager::Instance())) {
        menus->EnableMenuInteraction(MenuState::Game);
        menus->inTransition = false;
    }
    isPaused = false;
    eng::Time::SetTimeScale(1);
    MuteLoop(false);
}

// Restart and quit both fire OnLevelQuit and differ only in the state they go to. Time runs again
// before the transition's routine starts, so it does not begin with game time stopped.
void Pause::LeaveLevel(MenuState next, TransitionButton* transitionButton) {
    MenuManager* menus = MenuManager::Instance();
    if (!menus || menus->inTransition)
        return;
    CoreGameController::FireEvent(CoreGameController::OnLevelQuit);
    menus->currentTransitionButton = transitionButton;
    PlayTapFeedback(HapticIntensity::Medium);
    if (PlayerController* player = PlayerController::Instance())
        player->ResetPlayer();
    isPaused = false;
    eng::Time::SetTimeScale(1);
    menus->StartRoutine(menus->MenuStateTransition(next), "MenuStateTransition");
    MuteLoop(false);
}

void Pause::OnRestartLevel(TransitionButton* transitionButton) {
    LeaveLevel(MenuState::Game, transitionButton);
}

void Pause::OnQuitLevel(TransitionButton* transitionButton) {
    LeaveLevel(MenuState::Home, transitionButton);
}

void Pause::ResetPause() {
    // The countdown's text is active while the countdown runs, so it tells whether `inTransition`
    // is held by it. Read this before the text is hidden below; a flag set by another transition
    // is left alone.
    const bool counting = countdownText && countdownText->GetSceneObject().ActiveSelf();
    StopRoutine(kCountdownRoutine);
    // A countdown stopped half-way still holds the menus' transition flag.
    if (MenuManager* menus = MenuManager::Instance(); menus && counting)
        menus->inTransition = false;
    if (countdownText)
        countdownText->GetSceneObject().SetActive(false);
    SetPauseCanvasActive(pauseCanvas, false);
    isPaused = false;
    eng::Time::SetTimeScale(1);
    MuteLoop(false);
}

void Pause::Update() {
    // Escape is the pause button, on the play screen only.
    if (!eng::Input::GetKeyDown(eng::KeyCode::Escape))
        return;
    const MenuManager* menus = MenuManager::Instance();
    if (isPaused || isAppPausable())
        if (menus && menus->currentMenuState == MenuState::Game)
            PauseGame();
}

// Losing focus leaves `isPaused` false, so isAppPausable can still hold on return and the
// countdown starts. A game already paused from the menu fails that test both times and stays
// paused.
void Pause::OnApplicationFocus(bool hasFocus) {
    if (!isAppPausable())
        return;
    if (!hasFocus) {
        CoreGameController::FireEvent(CoreGameController::OnGamePaused);
        eng::Time::SetTimeScale(0);
        return;
    }
    eng::Time::SetTimeScale(0);
    isPaused = true;
    StartCountdown();
}

}  // namespace vindle

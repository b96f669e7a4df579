/*
 * Moves the game on after a win when no player is there to press a button. The level-complete
 * event arms a pair of timers, and Update counts them in unscaled time until the results have been
 * up long enough or have failed to appear. It then starts the next level, or the endless run
 * again. Results with pressable buttons disarm it and leave the choice to the player.
 */
#include "app/next_level_on_win.hpp"

#include <exception>

#include "core/core_game_controller.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/time.hpp"
#include "levels/level_manager.hpp"
#include "menus/menu_manager.hpp"

namespace vindle::app {

LevelChoice NextLevelOnWin::After(int pack, int index) {
    const auto packs = LevelManager::LevelPackList();
    if (pack < 0 || pack >= static_cast<int>(packs.size()))
        return {};
    // With 10 levels in the pack, index 8 gives 9, while index 9 fails 10 < 10 and goes on to
    // level 0 of the next pack.
    if (index + 1 < static_cast<int>(packs[static_cast<std::size_t>(pack)].levelOrder.size()))
        return {pack, index + 1, {}};
    if (pack + 1 < static_cast<int>(packs.size()))
        return {pack + 1, 0, {}};
    return {};
}

void NextLevelOnWin::Awake() {
    CoreGameController::OnLevelComplete.Add(this, &NextLevelOnWin::OnLevelComplete);
}

void NextLevelOnWin::OnLevelComplete(Level*) {
    won_ = true;
    sinceWin_ = 0;
    sinceResults_ = 0;
}

void NextLevelOnWin::Update() {
    if (!won_)
        return;
    const float dt = eng::Time::UnscaledDeltaTime();
    sinceWin_ += dt;
    MenuManager* menus = scene_.menus;
    const bool endless = CoreGameController::CurrentMode() == GameMode::Endless;
    bool resultsUp = false;
    if (menus && menus->currentMenuState == MenuState::LevelComplete) {
        const Menu* results = menus->FindMenu(MenuState::LevelComplete);
        // A level's results end their presentation on buttons the player presses.
        if (results && results->canvasGroup && results->canvasGroup->interactable && !endless) {
            won_ = false;
            return;
        }
        resultsUp = true;
        sinceResults_ += dt;
    }
    // Endless goes on when either limit is reached. A level uses one limit, counted from the
    // results once they are up, else from the win.
    if (endless ? sinceResults_ < kResultsSeconds && sinceWin_ < kGiveUpSeconds
                : (resultsUp ? sinceResults_ : sinceWin_) < kGiveUpSeconds)
        return;
    // Cleared before the start, so a start that throws is logged once and not tried again every
    // frame.
    won_ = false;
    if (!scene_.levelManager)
        return;
    if (CoreGameController::CurrentMode() == GameMode::Endless) {
        // The day's run again, on the clock already asked.
        try {
            StartEndlessRun(scene_, false);
        } catch (const std::exception& e) {
            eng::Log::Error("The endless run could not start again: {}", e.what());
        }
        return;
    }
    const LevelChoice next =
        After(LevelManager::CurrentLevelPack(), scene_.levelManager->currentLevelIndex);
    try {
        StartLevel(scene_, next);
    } catch (const std::exception& e) {
        eng::Log::Error("The next level could not start: {}", e.what());
    }
}

}  // namespace vindle::app

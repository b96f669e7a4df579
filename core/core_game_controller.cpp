/*
 * Keeps the game mode, finds the hub that holds the tuning data and empties the shared events at
 * both ends of the hub's life. Because the events are static, a listener added before the hub's
 * Awake is lost.
 */
#include "core/core_game_controller.hpp"

#include "engine/scene/world.hpp"

namespace vindle {

void CoreGameController::SetGameMode(GameMode mode, bool fireEvent) {
    // Stored before the raise, so listeners that read CurrentMode see the new mode.
    currentMode_ = mode;
    if (fireEvent)
        OnGameModeChanged.Raise(mode);
}

std::shared_ptr<const GlobalGameData> CoreGameController::GetGameData() {
    if (!InstanceExists()) {
        if (CoreGameController* found = eng::FindObjectOfType<CoreGameController>())
            Register(found);
    }
    // Read after the lookup, which may just have registered a hub.
    CoreGameController* hub = Instance();
    return hub ? hub->gameData_ : nullptr;
}

void CoreGameController::ClearEvents() {
    OnPostLevelLoaded.Clear();
    OnLevelReady.Clear();
    OnPlayerControlChanged.Clear();
    OnLevelRestart.Clear();
    OnBallDestroyed.Clear();
    OnLevelFailed.Clear();
    OnLevelComplete.Clear();
    OnLevelQuit.Clear();
    OnBallEnteredHole.Clear();
    OnBallHitObstacle.Clear();
    OnBoosterUsed.Clear();
    OnPostDataLoad.Clear();
    OnCoinCollected.Clear();
}

void CoreGameController::Awake() {
    Singleton<CoreGameController>::Awake();
    ClearEvents();
}

void CoreGameController::OnDestroy() {
    Singleton<CoreGameController>::OnDestroy();
    ClearEvents();
}

}  // namespace vindle

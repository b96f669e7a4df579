/*
 * Remembers the checkpoint to respawn at and hands out its transform, or null when there is none.
 * Start joins the level restart event, whose handler clears the reference.
 */
#include "items/check_point_manager.hpp"

#include "core/core_game_controller.hpp"
#include "progression/coin_hud.hpp"

namespace vindle {

void CheckPointManager::Awake() {
    Singleton<CheckPointManager>::Awake();
    Contract<ICheckPoints>::Bind<CheckPointManager>();
}

eng::Transform* CheckPointManager::GetCurrentCheckPoint() const {
    LevelObjectBase* checkPoint = currentCheckPoint_.Get();
    return checkPoint ? &checkPoint->GetTransform() : nullptr;
}

void CheckPointManager::SetCurrentCheckPoint(LevelObjectBase& checkPoint) {
    // A lower checkpoint reached later still banks the coins taken since.
    if (CoinHUD* coins = CoinHUD::Instance())
        coins->CheckpointStoreCoins();
    LevelObjectBase* current = currentCheckPoint_.Get();
    // Equal heights replace too: with the current one at y 40, reaching one at 30 changes nothing,
    // while another at 40 takes over.
    if (!current || checkPoint.GetTransform().Position().y >= current->GetTransform().Position().y)
        currentCheckPoint_ = &checkPoint;
}

void CheckPointManager::Start() {
    CoreGameController::OnLevelRestart.Add(this, &CheckPointManager::LevelRestartHandler);
}

void CheckPointManager::LevelRestartHandler() {
    currentCheckPoint_.Reset();
}

}  // namespace vindle

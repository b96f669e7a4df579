/*
 * Holds control back until the ball's appearing animation has ended, then enables the camera's
 * kill trigger and the player's control, in that order. Other code awaits this through
 * IBoosterBar, which Awake binds to this class. Apart from that, a change of game mode prepares
 * the camera target for booster dragging.
 */
#include "progression/booster_controller.hpp"

#include "core/core_game_controller.hpp"
#include "engine/routine/waits.hpp"
#include "play/ball.hpp"
#include "play/camera_controller.hpp"
#include "play/player_controller.hpp"

namespace vindle {

void BoosterController::Awake() {
    ManagerBase<BoosterController>::Awake();
    Contract<IBoosterBar>::Bind<BoosterController>();
}

eng::Routine BoosterController::InitialiseBoosterContainers() {
    // Below the introduction level there is no bar; from it on the bar itself is still to come
    // and takes the same way.
    co_await HandControlToPlayer();
}

eng::Routine BoosterController::HandControlToPlayer() {
    for (;;) {
        // Looked up again after every frame, because the ball may go away while the routine is
        // suspended. A missing ball or animation ends the wait at once.
        const Ball* ball = Ball::Instance();
        if (!ball || !ball->ballAnim || !ball->ballAnim->IsPlaying())
            break;
        co_await eng::NextFrame{};
    }
    if (CameraController* camera = CameraController::Instance())
        camera->EnableKillTrigger();
    if (PlayerController* player = PlayerController::Instance())
        player->EnablePlayerControl();
}

void BoosterController::ResetBoosterController() {
    isInteractable = false;
}

void BoosterController::OnGameModeChanged(GameMode /*gameMode*/) {
    // An existing target is kept, so later mode changes neither replace it nor reset its values.
    if (!CoreGameController::CanUseBoosters() || BoosterCameraTarget)
        return;
    BoosterCameraTarget = std::make_shared<CameraTarget>();
    BoosterCameraTarget->shouldFollow = false;
    BoosterCameraTarget->offset = 0;
    BoosterCameraTarget->followSpeed = 1.25f;
    BoosterCameraTarget->canFollowIfBelow = true;
}

}  // namespace vindle

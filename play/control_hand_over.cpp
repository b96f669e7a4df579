/*
 * Runs as a routine: it first settles control, suspending on the booster bar if there is one to
 * use, then readies the menu, level flow and camera in a fixed order. A missing object just skips
 * its own step.
 */
#include "play/control_hand_over.hpp"

#include "core/core_game_controller.hpp"
#include "core/manager_contracts.hpp"
#include "play/ball.hpp"
#include "play/camera_controller.hpp"
#include "play/player_controller.hpp"

namespace vindle {

namespace {
constexpr float kBallFollowSpeed = 0.5f;
}

eng::Routine HandOverControl(HandOverAfter after) {
    IBoosterBar* boosters = Contract<IBoosterBar>::Get();
    if (CoreGameController::CanUseBoosters() && boosters) {
        co_await boosters->InitialiseBoosterContainers();
    } else {
        // Without a bar nobody else would give control back.
        if (PlayerController* player = PlayerController::Instance())
            player->EnablePlayerControl();
        if (Ball* ball = Ball::Instance())
            ball->EnableBallPhysics();
    }

    IGameMenus::SetGameMenuInteraction(true);
    ILevelFlow* flow = Contract<ILevelFlow>::Get();
    // Raised before SetLevelReady, so its listeners run before the flow is told it is ready.
    // Without a flow they receive a null level.
    if (after == HandOverAfter::LevelStart)
        CoreGameController::FireEvent(CoreGameController::OnLevelReady,
                                      flow ? flow->CurrentLevel() : nullptr);
    if (flow)
        flow->SetLevelReady(true);
    Ball* ball = Ball::Instance();
    CameraController* camera = CameraController::Instance();
    if (ball) {
        ball->StopAllOverrides();
        ball->BallCameraTarget()->followSpeed = kBallFollowSpeed;
        if (camera)
            camera->currentTarget = ball->BallCameraTarget();
    }
    // Comes last so the camera already holds the ball's target when it resumes.
    if (camera)
        camera->ReturnControl();
}

}  // namespace vindle

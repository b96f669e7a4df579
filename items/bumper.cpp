/*
 * Points the arrow along the throw when the parameters are read, and on contact runs the whole
 * throw in one call. The ball is first freed from its holder, then stopped, pushed and spun, after
 * which the effects play and the player loses control. The board is moved last, so a scene with no
 * platform still gets the full throw.
 */
#include "items/bumper.hpp"

#include "core/vindle_consts.hpp"
#include "engine/anim/tween.hpp"
#include "engine/scene/scene_object.hpp"
#include "items/item_feedback.hpp"
#include "play/ball.hpp"
#include "play/camera_controller.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"

namespace vindle {

void Bumper::ParseParameters() {
    LevelObjectBase::ParseParameters();
    ReadSerializedParameters();
    if (eng::Transform* pointer = arrow.Get()) {
        const eng::Vec3 d = ForceDirection();
        pointer->GetSceneObject().SetActive(d.x != 0 || d.y != 0);
        pointer->SetLocalEulerAngles({0, 0, eng::SignedAngle(eng::Vec2::Up(), d.xy())});
    }
}

void Bumper::OnBallEnter(Ball& ball) {
    ball.StopAllOverrides();
    ball.ReturnControl();
    if (CameraController* camera = CameraController::Instance())
        camera->currentTarget = ball.BallCameraTarget();

    const eng::Vec3 direction = ForceDirection();
    if (eng::Rigidbody2D* body = ball.ballRigidbody.Get()) {
        // The old velocity goes first, so the throw is as strong for a fast ball as for a slow
        // one.
        body->SetVelocity({});
        body->AddForce(direction.xy() * bumperForce, eng::ForceMode2D::Impulse);
        body->SetAngularVelocity(0);
        // A leftward throw takes the negative torque; a vertical one has x = 0 and counts as
        // rightward.
        body->AddTorque(direction.x < 0 ? -kSpinImpulse : kSpinImpulse, eng::ForceMode2D::Impulse);
    }

    if (bumperAnim)
        bumperAnim->Play();
    ball.StartBlink();
    ItemFeedback::PlayOnce(&AudioManager::bumper);
    ItemFeedback::Haptic(HapticIntensity::Heavy);

    if (PlayerController* player = PlayerController::Instance())
        player->SetCanControl(false);
    Platform* platform = Platform::Instance();
    if (!platform || !platform->platformTransform)
        return;
    platform->isActive = false;
    eng::Transform& board = *platform->platformTransform;
    const eng::Vec3 p = board.Position();
    eng::DOMove(board, {0, p.y - VindleConsts::platformOffset, p.z},
                VindleConsts::platformOffsetDuration);
    eng::DORotate(board, eng::Vec3::Zero(), VindleConsts::platformOffsetDuration);
}

}  // namespace vindle

/*
 * Reacts to the ball's touch: the collider goes off, effects play, the visuals start their flag
 * sequence and the manager weighs this checkpoint against its current one. When the platform
 * exists but is inactive, the ball is also halted, pushed upward and the platform sent to it.
 * Enabling the component again makes the collider ready for another touch.
 */
#include "items/check_point.hpp"

#include "engine/scene/scene_object.hpp"
#include "items/check_point_manager.hpp"
#include "items/item_feedback.hpp"
#include "play/ball.hpp"
#include "play/camera_controller.hpp"
#include "play/platform.hpp"

namespace vindle {

using ParticleEffects::ParticleEffectType;

void CheckPoint::Awake() {
    LevelObjectBase::Awake();
    // Across the stage: each reset then places it where its record says.
    const eng::Vec3 p = GetTransform().Position();
    GetTransform().SetPosition({0, p.y, p.z});
}

void CheckPoint::OnEnable() {
    if (eng::Collider2D* collider = Collider())
        collider->SetEnabled(true);
}

void CheckPoint::OnBallEnter(Ball& ball) {
    // Goes off before the rest, so that a further touch can't start the sequence again until
    // OnEnable runs.
    if (eng::Collider2D* collider = Collider())
        collider->SetEnabled(false);
    const eng::Vec3 at = ball.ballTransform ? ball.ballTransform->Position() : eng::Vec3::Zero();
    ItemFeedback::ShowEffect(ParticleEffectType::LockSpark, at);
    ItemFeedback::Haptic(HapticIntensity::Heavy);
    ItemFeedback::PlayOnce(&AudioManager::checkpoint);
    ball.StartBlink();
    if (CheckpointVisuals* look = visuals.Get())
        look->StartFlashSequence(ball);
    if (CheckPointManager* manager = CheckPointManager::Instance())
        manager->SetCurrentCheckPoint(*this);

    Platform* platform = Platform::Instance();
    if (!platform || platform->isActive)
        return;
    // The ball came through the air: it is caught here.
    ball.StopAllOverrides();
    ball.ReturnControl();
    if (eng::Rigidbody2D* body = ball.ballRigidbody.Get()) {
        // Both velocities are cleared first, so the impulse gives the same push however fast the
        // ball came in.
        body->SetAngularVelocity(0);
        body->SetVelocity({});
        body->AddForce({0, kCatchImpulse}, eng::ForceMode2D::Impulse);
    }
    platform->StartRoutine(
        platform->MoveToBall(ball, nullptr, GetTransform().Position().y, kBoardDelay));
    if (CameraController* camera = CameraController::Instance())
        camera->currentTarget = ball.BallCameraTarget();
}

}  // namespace vindle

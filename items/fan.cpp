/*
 * Carries the ball along an air stream and bobs it at the end until it rests on the board.
 * ResetLevelObject sizes the trigger and works out the timing, OnBallEnter starts the carry
 * through StartFan, and Tick moves the ball until FinishFan or StopFan sets isFinished_. IsActive
 * stays set from the start of a carry until the next reset, which blocks a second one, while
 * isFinished_ ends the present one.
 */
#include "items/fan.hpp"

#include <cmath>

#include "core/core_game_controller.hpp"
#include "core/vindle_utils.hpp"
#include "engine/scene/time.hpp"
#include "items/item_feedback.hpp"
#include "play/ball.hpp"
#include "play/camera_controller.hpp"
#include "play/platform.hpp"

namespace vindle {

eng::Transform& Fan::FirstObject() const {
    return startingPoint ? startingPoint->GetTransform() : GetTransform();
}

eng::Transform& Fan::SecondObject() const {
    return endingPoint ? endingPoint->GetTransform() : GetTransform();
}

void Fan::Start() {
    PairedLevelObject::Start();
    CoreGameController::OnLevelComplete.Add(this, &Fan::StopFan);
}

void Fan::Update() {
    if (eng::SceneObject* propeller = fanObject.Get())
        propeller->GetTransform().Rotate({0, 0, eng::Time::DeltaTime() * kPropellerSpeed});
}

void Fan::ParseParameters() {
    PairedLevelObject::ParseParameters();
    // The object's own game data comes first and the shared data second; with neither, the speed
    // stays as it was.
    if (const GlobalGameData* data = GameData())
        speed = data->fanData.fanSpeed;
    else if (auto shared = CoreGameController::GetGameData())
        speed = shared->fanData.fanSpeed;
}

void Fan::ResetLevelObject() {
    PairedLevelObject::ResetLevelObject();
    const eng::Transform& first = FirstObject();
    const eng::Transform& second = SecondObject();
    // A distance of 8 at speed 2 gives 4. A speed of 0 gives no finite number, which Tick checks
    // for before it uses the value.
    maxDuration = eng::Distance(first.LocalPosition().xy(), second.LocalPosition().xy()) / speed;
    FanCollider* stream = fanCollider.Get();
    eng::BoxCollider2D* box = stream ? stream->boxCollider.Get() : nullptr;
    if (box) {
        VindleUtils::StretchColliderBetween(*box, first, second, GetTransform());
        if (eng::SpriteRenderer* column = stream->column.Get())
            column->size = box->Size();
    }
    const float length = eng::Distance(first.Position(), second.Position());
    for (const auto& ref : fanParticles)
        if (eng::ParticleSystem* ps = ref.Get()) {
            // The lifetime is the stream's length over the highest start speed, so the fastest
            // particles end at the far end: 8 units at speed 4 give 2 s. Particles without a start
            // speed keep their lifetime, as there is nothing to divide by.
            const float startSpeed = ps->main.startSpeed.max;
            if (startSpeed > 0)
                ps->main.startLifetime = eng::MinMaxFloat::Constant(length / startSpeed);
        }
    isBobbing = false;
    IsActive = false;
    isFinished_ = false;
    if (box)
        box->SetEnabled(true);
}

void Fan::OnBallEnter(Ball& ball) {
    owningBall = &ball;
    if (!IsActive)
        StartFan(ball);
}

void Fan::StartFan(Ball& ball) {
    if (FanCollider* stream = fanCollider.Get())
        if (eng::BoxCollider2D* box = stream->boxCollider.Get())
            box->SetEnabled(false);
    IsActive = true;
    isFinished_ = false;
    ball.OverrideControl(*this);
    Platform* platform = Platform::Instance();
    CameraController* camera = CameraController::Instance();
    if (platform && platform->isActive && camera) {
        boardTarget_->shouldFollow = true;
        boardTarget_->followTransform =
            platform->platformTransform ? platform->platformTransform : &platform->GetTransform();
        const GlobalGameData* data = GameData();
        boardTarget_->offset = data ? data->ballCameraOffSet : 0.0f;
        camera->currentTarget = boardTarget_;
    }
    activeDuration = 0;
    hapticTimer = 0;
    verticalBobTimer = 0;
    const eng::Vec3 end = SecondObject().Position();
    const float z = ball.ballTransform ? ball.ballTransform->Position().z : 0.0f;
    targetPosition = {end.x, end.y, z};
}

void Fan::FinishFan(Ball* ball) {
    isFinished_ = true;
    activeDuration = 0;
    Platform* platform = Platform::Instance();
    CameraController* camera = CameraController::Instance();
    if (ball && platform && platform->isActive && camera)
        camera->currentTarget = ball->BallCameraTarget();
}

void Fan::StopFan(Level* /*level*/) {
    // Unlike FinishFan this leaves the camera's target as it is; Tick does nothing from here on.
    isFinished_ = true;
}

void Fan::OnPaused() {
    FinishFan(Ball::Instance());
}

void Fan::Tick(Ball& ball) {
    if (isFinished_ || !ball.ballTransform)
        return;
    eng::Transform& moved = *ball.ballTransform;
    const eng::Vec3 at = moved.Position();
    const float dt = eng::Time::DeltaTime();
    // The top counts as reached from 0.1 below the end upwards. isBobbing then stays set, so a
    // ball that sinks out of this range goes on bobbing instead of being carried again.
    if (targetPosition.y - at.y <= 0.1f) {
        if (ball.onPlatform) {
            FinishFan(&ball);
            return;
        }
        isBobbing = true;
    }
    float x = at.x;
    float y = at.y;
    if (isBobbing) {
        if (ball.onPlatform) {
            FinishFan(&ball);
            return;
        }
        // The step added at each frame grows with the timer: with the default values it is 0.0175
        // halfway through and close to 0.035 at the end, where the direction turns over.
        y += verticalBobSign * verticalBobOffset *
             eng::Clamp01(verticalBobTimer / verticalOffSetDuration);
        verticalBobTimer += dt;
        if (verticalBobTimer >= verticalOffSetDuration) {
            verticalBobTimer = 0;
            verticalBobSign = -verticalBobSign;
        }
        x = targetPosition.x;
    } else {
        hapticTimer += dt;
        if (hapticTimer >= maxHapticTime) {
            ItemFeedback::Haptic(HapticIntensity::Light);
            hapticTimer = 0;
        }
        // No speed or no length: there at once rather than never.
        const bool carries = speed > 0 && maxDuration > 0 && std::isfinite(maxDuration);
        // Speed counts here as well as in maxDuration: with a distance of 8 and speed 2, one
        // second gives 2 / 4, a share of a half. Sideways the share is full at an activeDuration
        // of 0.25, here after 0.125 s, so the ball is centred in the stream early.
        activeDuration += speed * dt;
        y = eng::Lerp(y, targetPosition.y,
                      carries ? eng::Clamp01(activeDuration / maxDuration) : 1.0f);
        x = eng::Lerp(x, targetPosition.x, carries ? eng::Clamp01(activeDuration * 4) : 1.0f);
    }
    moved.SetPosition({x, y, targetPosition.z});
}

}  // namespace vindle

/*
 * Moves the board between kinematic rest and dynamic pushes: MoveBegin frees the three bodies, one
 * FixedMove call per physics step adds force at one end, and MoveEnd freezes everything again.
 * Awake must have welded the ends on and found the board's own body before that cycle works on all
 * three, and Start reads the angle limit. Around the cycle sit placement and pop-in, the
 * forwarding of trigger contacts to level objects, and the height test that ends an attempt. The
 * flags isActive, isMoving and overrideMovementConstraint_ tie these parts together.
 */
#include "play/platform.hpp"

#include <cmath>

#include "core/contact_contracts.hpp"
#include "core/core_game_controller.hpp"
#include "core/manager_contracts.hpp"
#include "core/yielders.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/time.hpp"
#include "feedback/audio_manager.hpp"
#include "feedback/haptic_manager.hpp"
#include "play/ball.hpp"
#include "play/player_controller.hpp"

namespace vindle {

namespace {

void PlayMediumHaptic() {
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->Play(HapticIntensity::Medium);
}

// The clip is passed as a member pointer because the manager it is read from may not exist; it is
// looked up once the manager has been found.
void PlaySound(eng::AudioClipRef AudioManager::*clip) {
    // A missing clip was reported when the sounds were loaded.
    AudioManager* audio = AudioManager::Instance();
    if (audio && audio->gameSource && audio->*clip)
        audio->gameSource->PlayOneShot(audio->*clip);
}

// A vector too short to divide by comes back as zero, so a push along it adds no force instead of
// NaN.
eng::Vec2 Normalised(eng::Vec2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > eng::kNormaliseEpsilon ? v / length : eng::Vec2{};
}

}  // namespace

void Platform::Awake() {
    Singleton<Platform>::Awake();
    if (!platformTransform)
        platformTransform = &GetTransform();
    // The arcade reset puts this scale back before it moves the board.
    originalScale = platformTransform->LocalScale();

    // A joint without its end body would hold the board to the world instead.
    eng::SceneObject& self = GetSceneObject();
    if (leftBody) {
        auto& left = self.AddComponent<eng::FixedJoint2D>();
        left.SetConnectedBody(leftBody.Get());
        // The anchor is in the end body's space. With the left end at x = -5.55, a point 5.55 to
        // its right is the board's centre; the right end mirrors this with a negative offset.
        left.SetConnectedAnchor({kEndOffset, 0});
        fixedJointLeft = &left;
    }
    if (rightBody) {
        auto& right = self.AddComponent<eng::FixedJoint2D>();
        right.SetConnectedBody(rightBody.Get());
        right.SetConnectedAnchor({-kEndOffset, 0});
        fixedJointRight = &right;
    }

    platformBody = self.GetComponent<eng::Rigidbody2D>();
}

void Platform::Start() {
    CoreGameController::OnLevelFailed.Add(this, &Platform::ResetPlatform);
    // Without game data the limit stays 0, and a push then ends as soon as the board has turned
    // past level.
    if (auto data = CoreGameController::GetGameData())
        maxAngle = data->maxPlatformAngle;
}

// --- physics states ---------------------------------------------------------------------------

void Platform::SetBodies(eng::RigidbodyType2D type) {
    // A missing body is skipped and the others still change.
    for (const auto& body : {platformBody, leftBody, rightBody})
        if (body)
            body->SetBodyType(type);
}

void Platform::SetConstraints(Constraints constraints) {
    for (const auto& body : {platformBody, leftBody, rightBody})
        if (body)
            body->SetConstraints(constraints);
}

// Unlike MoveEnd this leaves the ball's velocity alone. It also clears isMoving, so a MoveEnd that
// follows finds no push to end and leaves the ball alone too.
void Platform::DisablePlatformPhysics() {
    SetBodies(eng::RigidbodyType2D::Kinematic);
    SetConstraints(Constraints::FreezeAll);
    isMoving = false;
}

// Bodies frozen by DisablePlatformPhysics stay frozen after this, until MoveBegin lifts the
// constraints.
void Platform::EnablePlatformPhysics() {
    SetBodies(eng::RigidbodyType2D::Dynamic);
    isActive = true;
}

void Platform::MoveBegin() {
    SetBodies(eng::RigidbodyType2D::Dynamic);
    // All three are freed first and the board body gets its x lock afterwards; the other order
    // would wipe the lock.
    SetConstraints(Constraints::None);
    if (platformBody)
        platformBody->SetConstraints(Constraints::FreezePositionX);
    isMoving = true;
}

void Platform::MoveEnd() {
    SetBodies(eng::RigidbodyType2D::Kinematic);
    SetConstraints(Constraints::FreezeAll);
    Ball* ball = Ball::Instance();
    // A board sent away (a bumper threw the ball) carries no ball, whatever the last frame's
    // on-board test said: the throw must not be undone by letting go.
    if (isMoving && isActive && ball && ball->onPlatform && ball->ballRigidbody) {
        // The ball would keep the upward speed the board gave it and hop off a board that has just
        // stopped. A velocity of (2, 3) becomes (2, 0).
        const eng::Vec2 v = ball->ballRigidbody->Velocity();
        ball->ballRigidbody->SetVelocity({v.x, 0});
    }
    // Cleared last, because the test above reads it to tell a real push from a release with
    // nothing under way.
    isMoving = false;
}

// --- pushes -------------------------------------------------------------------------------------

void Platform::Push(eng::Rigidbody2D& end, eng::Vec2 up, TapSides side, float force) {
    // A lift of 200 plus a base force of 300 at a 0.02 s step gives a force of 10 along the
    // board's up.
    end.AddForce(up * ((GetForce(side) + force) * eng::Time::FixedDeltaTime()));
}

void Platform::FixedMoveRight(float force) {
    if (!rightBody || !platformTransform)
        return;
    // Raising the right end turns the board towards positive angles, so one sign is tested here
    // and a board at this limit can still be pushed left.
    if (rightBody->Rotation() > maxAngle) {
        MoveEnd();
        return;
    }
    if (!overrideMovementConstraint_) {
        // The left end becomes the pivot.
        if (leftBody)
            leftBody->SetConstraints(Constraints::FreezePositionY);
        // Freed on each push, so a height lock left from pushing the other side cannot hold this
        // end down.
        rightBody->SetConstraints(Constraints::None);
    }
    Push(*rightBody, Normalised(platformTransform->Up().xy()), TapSides::Right, force);
}

void Platform::FixedMoveLeft(float force) {
    if (!leftBody || !platformTransform)
        return;
    // Negative angles for the left end: with a limit of 30, -31 ends the push and -29 lets it go
    // on.
    if (leftBody->Rotation() < -maxAngle) {
        MoveEnd();
        return;
    }
    if (!overrideMovementConstraint_) {
        if (rightBody)
            rightBody->SetConstraints(Constraints::FreezePositionY);
        leftBody->SetConstraints(Constraints::None);
    }
    // Turning (0, 1) by z gives (-sin z, cos z); at 30 degrees that is (-0.5, 0.87).
    const float z = platformTransform->EulerAngles().z * eng::kDeg2Rad;
    Push(*leftBody, Normalised({std::sin(-z), std::cos(-z)}), TapSides::Left, force);
}

float Platform::GetForce(TapSides side) const {
    if (side == TapSides::Null)
        return 0;
    // The reference is the end opposite the held one, the pivot, so the ball's distance from it is
    // its lever arm.
    const eng::Ref<eng::Rigidbody2D>& reference = side == TapSides::Left ? rightBody : leftBody;
    float weight = 0;
    const Ball* ball = Ball::Instance();
    if (ball && ball->onPlatform && ball->ballRigidbody && ball->ballTransform && reference) {
        const eng::Rigidbody2D& body = *ball->ballRigidbody;
        // Distance in the board's plane: the ball sits in front of it in z.
        const float distance =
            eng::Distance(reference->Position(), ball->ballTransform->Position().xy());
        weight =
            std::fabs(body.Mass() * body.GravityScale() * eng::Physics2D::Gravity().y * distance);
    }
    // Dividing by the lever gives the share of the weight the held end carries. A ball of mass 1
    // under gravity 10, at the centre, gives 10 x 5.55 / 11.1 = 5, half its weight. At a 0.02 s
    // step the 50 cancels the scaling in Push.
    return weight / kLever * 50.0f;
}

// --- appearance and placement -------------------------------------------------------------------

void Platform::EnablePlatform() {
    // Levelled before the renderer comes on, so the old tilt is not shown. Position and body types
    // stay as they are.
    if (platformTransform)
        platformTransform->SetRotation(eng::Quat::Identity());
    if (platformRenderer)
        platformRenderer->SetEnabled(true);
    if (platformAnim)
        platformAnim->Play();
    PlayMediumHaptic();
    PlaySound(&AudioManager::platformIn);
    isActive = true;
}

void Platform::AnimatePlatformOut() {
    if (platformAnim)
        platformAnim->Play("Platform_PopOut");
    if (blocker && blocker->ActiveSelf())
        for (const auto& anim : blockerAnims)
            if (anim)
                anim->Play("PopOut");
}

void Platform::EnableBlocker(bool enable) {
    // Switching off is silent, so a reset makes no barrier sound.
    if (enable)
        PlaySound(&AudioManager::barriers);
    if (blocker)
        blocker->SetActive(enable);
}

void Platform::ResetPlatform() {
    EnableBlocker(false);
    overrideMovementConstraint_ = false;
    isActive = true;
}

void Platform::PopIn(float height) {
    // Shrunk before the move, so the board is not seen jumping to its new height at full size.
    if (platformAnim)
        platformAnim->GetTransform().SetLocalScale(eng::Vec3::Zero());
    if (platformTransform) {
        const eng::Vec3 p = platformTransform->Position();
        platformTransform->SetPosition({p.x, height, p.z});
        platformTransform->SetRotation(eng::Quat::Identity());
    }
    if (platformAnim)
        platformAnim->Play("Platform_PopIn");
}

eng::Routine Platform::MoveToBall(Ball& ball, std::function<void()> onComplete) {
    // A ball at height 12 with an offset of 1 puts the board at 11.
    if (ball.ballTransform)
        PopIn(ball.ballTransform->Position().y - ball.platformOffset);
    isActive = true;
    overrideMovementConstraint_ = false;
    if (onComplete)
        onComplete();
    co_await eng::NextFrame{};
}

eng::Routine Platform::MoveToBall(Ball& ball, std::function<void()> onComplete, float ballPos,
                                  float delay) {
    // The ball can be destroyed during the delay, so it is held by a reference that can be tested
    // afterwards. If it is gone, the board stays where it is and onComplete is not called.
    const eng::Ref<Ball> target = &ball;
    co_await Yielders::Get(delay);
    if (!target)
        co_return;
    PopIn(ballPos);
    PlayMediumHaptic();
    isActive = true;
    overrideMovementConstraint_ = false;
    if (onComplete)
        onComplete();
    co_await eng::NextFrame{};
}

// --- height limit and contacts ------------------------------------------------------------------

void Platform::LateUpdate() {
    if (CoreGameController::CurrentMode() == GameMode::Endless || !platformTransform)
        return;
    PlayerController* player = PlayerController::Instance();
    const Ball* ball = Ball::Instance();
    const ILevelFlow* level = Contract<ILevelFlow>::Get();
    if (!player || !player->CanControl() || !ball || !ball->onPlatform || !level)
        return;
    // With the level's top at 40 the attempt fails once the board reaches 45. OnLevelFailed
    // switches control off, so the test above stops a second failure on the next frame.
    if (platformTransform->Position().y >= level->MaxPosition() + kOutOfBoundsMargin)
        player->OnLevelFailed(BallDeathSource::PlatformOutOfBounds);
}

bool Platform::LevelReady() {
    const ILevelFlow* level = Contract<ILevelFlow>::Get();
    return level && level->LevelReady();
}

// Contacts that arrive before the level is ready are dropped, not kept for later, so a target can
// get a stay or an exit without having had the enter.
void Platform::OnTriggerEnter2D(eng::Collider2D& other) {
    if (!LevelReady())
        return;
    if (auto* target = other.GetSceneObject().GetComponentInParent<IPlatformInteractable>())
        target->OnPlatformEnter(*this);
}

void Platform::OnTriggerStay2D(eng::Collider2D& other) {
    if (!LevelReady())
        return;
    if (auto* target = other.GetSceneObject().GetComponent<IPlatformInteractable>())
        target->OnPlatformStay(*this);
}

void Platform::OnTriggerExit2D(eng::Collider2D& other) {
    if (!LevelReady())
        return;
    // The other object may be leaving because it was just switched off.
    if (auto* target = other.GetSceneObject().GetComponentInParent<IPlatformInteractable>(true))
        target->OnPlatformExit(*this);
}

}  // namespace vindle

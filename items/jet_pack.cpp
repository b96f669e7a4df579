/*
 * Lets a ball that touches a pickup fly upwards for a set time while the player steers it
 * sideways. JetPack hides itself on contact and either adds a JetPackController to the ball or
 * lengthens the flight already running. Initialize copies the tuning and then takes over the
 * ball's control. From there the input handlers set the sideways velocity and its timers, and Tick
 * turns these into position, nose angle and, late in the flight, a slowdown. A flight that runs
 * its course lands through FinishJetPack, while a failed, restarted or completed level ends it
 * through Cutoff.
 */
#include "items/jet_pack.hpp"

#include <cmath>
#include <limits>

#include "core/core_game_controller.hpp"
#include "core/yielders.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/world.hpp"
#include "items/item_feedback.hpp"
#include "menus/pause.hpp"
#include "play/ball.hpp"
#include "play/camera_controller.hpp"
#include "play/input_manager.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"

namespace vindle {

namespace {

using ParticleEffects::ParticleEffectType;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// With no Pause instance the game counts as running.
bool GamePaused() {
    const Pause* pause = Pause::Instance();
    return pause && pause->isPaused;
}

// An infinite length keeps currentDuration / maxDuration at 0, so with a slowdown ratio above 0
// Tick never starts to slow an endless flight.
float FlightLength(float duration) {
    return duration < 0 ? kInfinity : duration;
}

void StopLoop() {
    if (AudioManager* audio = AudioManager::Instance())
        audio->StopLoop();
}

/// The nose along a step: level for a straight climb, leaning the way it moves.
eng::Quat CalculateRotation(eng::Vec3 from, eng::Vec3 to) {
    const eng::Vec2 step = (to - from).xy();
    const eng::Vec2 dir = step.Magnitude() > 1e-5f ? step.Normalized() : eng::Vec2{};
    // The angle is measured from the right and 90 is taken off, so straight up gives 0. A step of
    // (1, 1) has a dot product of about 0.707, hence 45 degrees and a turn of -45. The clamp keeps
    // rounding from pushing the product past 1, where acos returns NaN. A step too short to have a
    // direction counts as 90, which is level.
    const float c =
        dir.SqrMagnitude() > 0
            ? std::acos(eng::Clamp(eng::Dot(dir, eng::Vec2::Right()), -1.0f, 1.0f)) * eng::kRad2Deg
            : 90.0f;
    return eng::Quat::Euler(0, 0, c - 90);
}

}  // namespace

// --- JetPack ------------------------------------------------------------------------------------

void JetPack::InitializeFromGameData(const GlobalGameData& gameData) {
    activeDuration = gameData.jetPackData.defaultDuration;
}

void JetPack::ParseParameters() {
    LevelObjectBase::ParseParameters();
    ReadSerializedParameters();
}

// Undoes what OnBallEnter switched off; the pickup is hidden rather than destroyed, so it can be
// collected again after a reset.
void JetPack::ResetLevelObject() {
    LevelObjectBase::ResetLevelObject();
    if (eng::SceneObject* look = jetpackRenderer.Get())
        look->SetActive(true);
    if (eng::Collider2D* collider = jetPackCollider.Get())
        collider->SetEnabled(true);
}

void JetPack::OnBallEnter(Ball& ball) {
    if (eng::SceneObject* look = jetpackRenderer.Get())
        look->SetActive(false);
    if (eng::Collider2D* collider = jetPackCollider.Get())
        collider->SetEnabled(false);
    // A ball carries one controller at a time. A second pickup only adds its time, leaving the
    // visual, speeds and subscriptions of the running flight as they are.
    if (JetPackController* running = ball.GetSceneObject().GetComponent<JetPackController>()) {
        running->AddDuration(activeDuration);
        return;
    }
    ball.GetSceneObject().AddComponent<JetPackController>().Initialize(ball, activeDuration,
                                                                       jetpackVisuals);
}

// --- JetPackController --------------------------------------------------------------------------

void JetPackController::Initialize(
    Ball& ball, float duration, const std::function<eng::SceneObject&(eng::Transform&)>& visual) {
    _ball = &ball;
    eng::Transform* moved = ball.ballTransform.Get();
    if (moved)
        moved->SetRotation(eng::Quat::Identity());
    if (visual && moved) {
        eng::SceneObject& made = visual(*moved);
        made.GetTransform().SetLocalPosition(kVisualOffset);
        made.GetTransform().SetLocalRotation(eng::Quat::Identity());
        _instantiatedVisual = &made;
    }
    maxDuration = FlightLength(duration);
    const auto data = CoreGameController::GetGameData();
    // Without game data the flight runs on the default values of JetPackData.
    const JetPackData tuning = data ? data->jetPackData : JetPackData{};
    // Both start equal, but only verticalSpeed falls during the slowdown; movementSpeed stays as
    // the reference from which the deceleration and the camera's follow speed are worked out.
    movementSpeed = tuning.defaultSpeed;
    verticalSpeed = tuning.defaultSpeed;
    _rotationDuration = tuning.rotationDuration;
    horizontalVelocity = tuning.horizontalVelocity;
    _turnDuration = tuning.accelerationDuration;
    _minEdgeDistance = tuning.minDistanceFromEdge;
    slowdownFactor = tuning.slowdownRatio;
    // Works on a clone, so the follow flag set here and the follow speed Tick changes stay off the
    // ball's own target, which FinishJetPack gives back to the camera.
    BallOverrideTarget = ball.BallCameraTarget()->Clone();
    BallOverrideTarget->shouldFollow = true;

    const eng::Vec3 at = moved ? moved->Position() : GetTransform().Position();
    ItemFeedback::ShowEffect(ParticleEffectType::LockSpark, at);
    if (CameraController* camera = CameraController::Instance())
        camera->ShakeCamera(0.25f, 1);
    ItemFeedback::PlayOnce(&AudioManager::jetpackCollect);
    if (AudioManager* audio = AudioManager::Instance())
        audio->StartLoop(audio->jetpackLoop, 0.5f);
    ItemFeedback::Haptic(HapticIntensity::Heavy);
    if (PlayerController* player = PlayerController::Instance())
        player->EnableBackgroundRing();
    // Comes last because it hands the ball over, and Tick needs the speeds, durations and camera
    // target set above.
    StartJetPack();
}

// Time already flown is kept: a flight of 5 seconds that picks up 3 more lasts 8 in total, counted
// from its start. An endless flight stays endless, as infinity plus a finite time is still
// infinity.
void JetPackController::AddDuration(float duration) {
    // A negative second pickup would shorten the flight; negative means endless.
    maxDuration = duration < 0 ? kInfinity : maxDuration + duration;
}

void JetPackController::StartJetPack() {
    Ball* ball = _ball.Get();
    if (!ball)
        return;
    isFinished_ = false;
    ball->OverrideControl(*this);
    if (eng::Transform* moved = ball->ballTransform.Get())
        moved->SetRotation(eng::Quat::Identity());
    if (PlayerController* player = PlayerController::Instance())
        player->SetCanControl(false);
    if (Platform* platform = Platform::Instance())
        platform->DisablePlatformPhysics();
    ball->SetCanCollectItems(true);
    // Ends a wait left from an earlier start, so that two of them can't each add the handlers.
    StopRoutine(inputDelay_);
    inputDelay_ = StartRoutine(InputDelay(), "InputDelay");
    ballDestroyed_ =
        CoreGameController::OnBallDestroyed.Join(this, &JetPackController::LevelFailedHandler);
    levelRestart_ =
        CoreGameController::OnLevelRestart.Join(this, &JetPackController::LevelRestartHandler);
    levelComplete_ =
        CoreGameController::OnLevelComplete.Join(this, &JetPackController::LevelCompleteHandler);
    // The collider stays on: without physics the ball meets no solid thing, and it still
    // senses triggers on the way up.
}

// The handlers are added only after the wait, so taps made during the first kInputDelay don't
// steer.
eng::Routine JetPackController::InputDelay() {
    co_await Yielders::Get(kInputDelay);
    if (InputManager* input = InputManager::Instance()) {
        input->OnTapDown.Add(this, &JetPackController::TapDownHandler);
        input->OnTapRelease.Add(this, &JetPackController::TapReleaseHandler);
        input->OnHoldDown.Add(this, &JetPackController::HeldDownHandler);
        listening_ = true;
    }
}

// Runs more than once in a normal flight, from the landing, from DestroyJetPack and from
// OnDestroy, so it has to stay harmless when repeated.
void JetPackController::LeaveInput() {
    if (InputManager* input = InputManager::Instance()) {
        input->OnTapDown.Remove(this, &JetPackController::TapDownHandler);
        input->OnTapRelease.Remove(this, &JetPackController::TapReleaseHandler);
        input->OnHoldDown.Remove(this, &JetPackController::HeldDownHandler);
    }
    listening_ = false;
}

void JetPackController::OnDestroy() {
    LeaveInput();
    ballDestroyed_.Reset();
    levelRestart_.Reset();
    levelComplete_.Reset();
}

void JetPackController::TapDownHandler(TapSides side) {
    if (GamePaused())
        return;
    // A change of side restarts both easing timers, so the new direction builds up from the
    // beginning; tapping the same side again keeps them.
    if (side != _currentTap) {
        _heldDownTimer = 0;
        _edgeRotationTimer = 0;
    }
    _currentTap = side;
}

void JetPackController::HeldDownHandler(TapSides side) {
    if (GamePaused())
        return;
    if (!CanMoveInDirection(side)) {
        currentHorizontalVelocity = 0;
        return;
    }
    _currentTap = side;
    const float target = side == TapSides::Left ? -horizontalVelocity : horizontalVelocity;
    // Eases from the current velocity, not from a stored start, by a share that grows with the
    // time held. With a turn duration of 0.5 and 0.25 held, the share is half: a velocity of 2
    // heading for 6 becomes 4. From 0.5 on the target is reached at once, as it is when the turn
    // duration is 0.
    currentHorizontalVelocity =
        eng::Lerp(currentHorizontalVelocity, target,
                  _turnDuration > 0 ? eng::Clamp01(_heldDownTimer / _turnDuration) : 1.0f);
    _heldDownTimer += eng::Time::DeltaTime();
}

// The limits lie at equal distances either side of x = 0 and are exclusive: with a threshold of 3,
// a ball at x = 3 can't go right but can still go left.
bool JetPackController::CanMoveInDirection(TapSides side) const {
    const Ball* ball = _ball.Get();
    if (!ball || !ball->ballTransform)
        return false;
    const float x = ball->ballTransform->Position().x;
    const float t = ball->MinXThreshold();
    if (side == TapSides::Left)
        return x > -t;
    if (side == TapSides::Right)
        return x < t;
    return false;
}

bool JetPackController::IsApproachingEdge() const {
    const Ball* ball = _ball.Get();
    if (!ball || !ball->ballTransform)
        return false;
    const float x = ball->ballTransform->Position().x;
    const float t = ball->MinXThreshold();
    // The edge is picked by the last tapped side, not by the velocity. With a threshold of 3 and a
    // minimum distance of 0.5, a ball steered right is near the edge from x = 2.5.
    const float edge = _currentTap == TapSides::Left ? -t : t;
    return std::fabs(edge - x) <= _minEdgeDistance;
}

bool JetPackController::IsAtEdge() const {
    const Ball* ball = _ball.Get();
    if (!ball || !ball->ballTransform)
        return false;
    const float x = ball->ballTransform->Position().x;
    const float t = ball->MinXThreshold();
    return x <= -t || x >= t;
}

void JetPackController::Tick(Ball& ball) {
    if (preventMoving || isFinished_ || !ball.ballTransform)
        return;
    // The slowdown has used up the climb, so the flight lands before the ball would sink. The rest
    // of this Tick still runs, but isFinished_ keeps it from writing the ball's position.
    if (verticalSpeed < 0 && isSlowingDown)
        FinishJetPack();
    const float dt = eng::Time::DeltaTime();
    eng::Transform& moved = *ball.ballTransform;
    verticalSpeed += verticalDeceleration * 0.5f * dt;
    float dx = currentHorizontalVelocity * dt;
    const float dy = verticalSpeed * dt;
    const eng::Vec3 from = moved.Position();

    eng::Quat nose;
    float turn = 0;
    if (!IsApproachingEdge() || currentHorizontalVelocity == 0 || isSlowingDown) {
        nose = CalculateRotation(from, from + eng::Vec3{dx, dy, 0});
        // The share grows over the first _rotationDuration of the flight, so the nose swings
        // gently at the start and afterwards follows the step directly.
        turn = _rotationDuration > 0 ? currentDuration / _rotationDuration : 1.0f;
    } else {
        if (IsAtEdge()) {
            // Clearing dx as well stops the ball in this very step; dx was computed from the old
            // velocity above.
            currentHorizontalVelocity = 0;
            dx = 0;
        } else {
            // _minEdgeDistance serves here as the easing time in seconds: at 0.5 the share reaches
            // 1 after half a second near the edge. The new velocity takes effect from the next
            // Tick.
            currentHorizontalVelocity = eng::Lerp(
                currentHorizontalVelocity, 0,
                _minEdgeDistance > 0 ? eng::Clamp01(_edgeRotationTimer / _minEdgeDistance) : 1.0f);
        }
        nose = eng::Quat::Identity();
        turn = _minEdgeDistance > 0 ? _edgeRotationTimer / _minEdgeDistance : 1.0f;
        _edgeRotationTimer += dt;
    }

    // The second test catches a flight of zero length, where 0 / 0 is NaN and the first comparison
    // is false.
    if (currentDuration / maxDuration >= slowdownFactor || !(maxDuration > 0)) {
        if (!isSlowingDown) {
            // Taken once, when the slowdown begins, so the deceleration stays constant while
            // currentDuration goes on growing.
            remainingDuration = maxDuration - currentDuration;
            ItemFeedback::PlayOnce(&AudioManager::jetpackExit);
            isSlowingDown = true;
        }
        // No time left to slow down in: land now rather than climb faster for ever.
        if (!(remainingDuration > 0)) {
            if (!isFinished_)
                FinishJetPack();
            return;
        }
        // Tick applies half of this per second. With speed 10, a length of 4 and a ratio of 0.75,
        // slowing starts at 3 with 1 second remaining: the deceleration is -10, the speed drops by
        // 5 a second, and the climb ends about 2 seconds later, past the nominal length.
        verticalDeceleration = -movementSpeed / remainingDuration;
        currentHorizontalVelocity =
            eng::Lerp(currentHorizontalVelocity, 0, eng::Clamp01(currentDuration / maxDuration));
        // Replaces the turn chosen above, so the nose eases round over the remaining time.
        turn = slowdownTimer / remainingDuration;
        slowdownTimer += dt;
    }

    if (!isFinished_) {
        moved.SetPosition(from + eng::Vec3{dx, dy, 0});
        moved.SetRotation(eng::Slerp(moved.Rotation(), nose, eng::Clamp01(turn)));
    }
    if (BallOverrideTarget)
        BallOverrideTarget->followSpeed = eng::Lerp(BallOverrideTarget->followSpeed, movementSpeed,
                                                    eng::Clamp01(currentDuration / maxDuration));
    currentDuration += dt;
}

// Lands the ball but destroys nothing itself; the visual and the component go in DestroyJetPack,
// which FinishOverride calls.
void JetPackController::FinishJetPack() {
    // Set before control is returned, so that Tick can't move the ball any more.
    isFinished_ = true;
    Ball* ball = _ball.Get();
    const eng::Vec3 at =
        ball && ball->ballTransform ? ball->ballTransform->Position() : GetTransform().Position();
    ItemFeedback::ShowEffect(ParticleEffectType::LockSpark, at);
    if (CameraController* camera = CameraController::Instance(); camera && ball)
        camera->currentTarget = ball->BallCameraTarget();
    ItemFeedback::Haptic(HapticIntensity::Heavy);
    currentDuration = 0;
    LeaveInput();
    if (ball) {
        if (ball->ballTransform)
            ball->ballTransform->SetRotation(eng::Quat::Identity());
        ball->ReturnControl();
        if (eng::Rigidbody2D* body = ball->ballRigidbody.Get()) {
            // Old velocity is cleared first, so the upward kick alone decides how the ball leaves
            // the flight.
            body->SetVelocity({});
            body->AddForce({0, kLandingKick}, eng::ForceMode2D::Impulse);
        }
        if (eng::CircleCollider2D* collider = ball->ballCollider.Get())
            collider->SetEnabled(true);
    }
    StopLoop();
}

void JetPackController::FinishOverride(Ball& /*ball*/) {
    DestroyJetPack();
}

// The visual is an object of its own and has to be destroyed separately. The component goes last,
// after its fields have been read.
void JetPackController::DestroyJetPack() {
    LeaveInput();
    if (eng::SceneObject* visual = _instantiatedVisual.Get())
        eng::Destroy(*visual);
    eng::Destroy(*this);
}

// Ends the flight at once, without the landing effect or kick of FinishJetPack. preventMoving
// turns a Tick that still arrives into a no-op.
void JetPackController::Cutoff() {
    StopLoop();
    currentDuration = 0;
    verticalSpeed = 0;
    preventMoving = true;
    DestroyJetPack();
}

void JetPackController::LevelFailedHandler() {
    const Ball* ball = _ball.Get();
    // Shown before Cutoff, while the flight's state is intact; if the ball is already gone, the
    // controller's own position is used.
    ItemFeedback::ShowEffect(ParticleEffectType::Explosion, ball && ball->ballTransform
                                                                ? ball->ballTransform->Position()
                                                                : GetTransform().Position());
    StopLoop();
    ItemFeedback::PlayOnce(&AudioManager::jetpackExplosion);
    Cutoff();
}

void JetPackController::LevelRestartHandler() {
    Cutoff();
}

void JetPackController::LevelCompleteHandler(Level* /*level*/) {
    Cutoff();
}

void JetPackController::OnPaused() {
    if (eng::SceneObject* visual = _instantiatedVisual.Get())
        visual->SetActive(false);
}

// Points the camera back at the flight's own target, since another one may have been set in the
// meantime.
void JetPackController::OnResumed() {
    if (CameraController* camera = CameraController::Instance(); camera && BallOverrideTarget)
        camera->currentTarget = BallOverrideTarget;
    if (eng::SceneObject* visual = _instantiatedVisual.Get())
        visual->SetActive(true);
}

// Silences the loop and cleans up, with no landing kick and no change to the ball's velocity.
void JetPackController::StopOverride() {
    StopLoop();
    DestroyJetPack();
}

}  // namespace vindle

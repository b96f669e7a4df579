/*
 * Runs one catch after another as a set of cooperating routines. A contact leads to
 * ActivateCannon, which takes the ball over and starts the hold; when the enter clip ends the
 * cannon listens for a tap, and the tap fixes the aim and starts PlayFire. Once BallLaunched is
 * set, Tick moves the ball while CheckBallBounds waits to re-arm the barrel through
 * RestartRotation. The sweep is a separate routine that runs with or without a ball and carries it
 * along while _shouldMoveBallWithCannon is set. Ending a catch means stopping its routines and
 * clearing these flags together.
 */
#include "items/cannon.hpp"

#include <cmath>

#include "core/core_game_controller.hpp"
#include "core/vindle_consts.hpp"
#include "core/vindle_utils.hpp"
#include "core/yielders.hpp"
#include "engine/input/screen.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "items/item_feedback.hpp"
#include "menus/pause.hpp"
#include "play/ball.hpp"
#include "play/camera_controller.hpp"
#include "play/input_manager.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"

namespace vindle {

namespace {

// A quaternion and its negative are the same rotation, hence the absolute value. The limit lets
// through a difference of about 0.16 degrees.
bool Faces(const eng::Quat& a, const eng::Quat& b) {
    return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) > 0.999999f;
}

void SetDotsActive(const std::vector<eng::Ref<eng::Transform>>& dots, bool active) {
    for (const auto& dot : dots)
        if (eng::Transform* d = dot.Get())
            d->GetSceneObject().SetActive(active);
}

}  // namespace

void Cannon::OnEnable() {
    ballDestroyed_ = CoreGameController::OnBallDestroyed.Join(this, &Cannon::StopMovement);
}

void Cannon::OnDisable() {
    ballDestroyed_.Reset();
}

void Cannon::OnDestroy() {
    LevelObjectBase::OnDestroy();
    ballDestroyed_.Reset();
    LeaveTaps();
}

// easingOverShoot and easingPeriod are absent from kMembers, so level parameters cannot change
// them, unlike the other values set here.
void Cannon::InitializeFromGameData(const GlobalGameData& gameData) {
    const CannonData& d = gameData.cannonData;
    initialZRotation = d.initialRotation;
    finalZRotation = d.finalZRotation;
    rotationStep = d.rotationStep;
    rotationDuration = d.rotationDuration;
    waitDuration = d.waitDuration;
    easingType = d.easingType;
    easingOverShoot = d.easingOverShootAmplitude;
    easingPeriod = d.easingPeriod;
    launchSpeed = d.launchSpeed;
    launchAcceleration = d.launchAcceleration;
    platformOffset = d.platformOffset;
    platformMoveDuration = d.platformMoveDuration;
    platformRotationDuration = d.platformRotationDuration;
}

void Cannon::ParseParameters() {
    LevelObjectBase::ParseParameters();
    ReadSerializedParameters();
    easeFunction_ = eng::GetEaseFunction(easingType);
    // A copy, so that the follow speed and the follow switch set by the cannon leave the ball's
    // own target alone.
    if (const Ball* ball = Ball::Instance())
        ballTarget_ = ball->BallCameraTarget()->Clone();
    ballTarget_->followSpeed = launchSpeed;
}

float Cannon::StepDistance() const {
    return rotationStep > 0 ? rotationStep : std::fabs(finalZRotation - initialZRotation);
}

// With angles -45 to 45 and a step of 30 this gives 3 steps in the positive direction. The count
// is rounded up, so a step of 40 also gives 3. A rotationStep of 0 makes the whole range one step,
// as in StepDistance. Equal angles have nothing to sweep, and the callers check for them before
// starting the sweep.
void Cannon::RecomputeSteps() {
    _stepSign = initialZRotation < finalZRotation ? 1 : -1;
    _stepCount = 1;
    _stepIndex = 0;
    if (rotationStep > 0)
        _stepCount = static_cast<int>(
            std::ceil(std::fabs(finalZRotation - initialZRotation) / rotationStep));
}

// Stops what belongs to one catch and leaves the sweep and the bounds watch running. The board
// tweens are killed too, so an earlier catch cannot go on pulling the board down.
void Cannon::StopCatchRoutines() {
    for (eng::RoutineHandle* handle : {&moveBallDelay_, &enableDots_, &playFire_}) {
        StopRoutine(*handle);
        *handle = {};
    }
    boardMove_.Kill();
    boardTurn_.Kill();
    boardMove_ = {};
    boardTurn_ = {};
}

void Cannon::LeaveTaps() {
    if (InputManager* input = InputManager::Instance())
        input->OnTapDown.Remove(this, &Cannon::TapReleaseHandler);
    listening_ = false;
}

// Routines are stopped before the state is rewritten, so none of them can act on the fresh values.
// The trigger comes back on because ActivateCannon turned it off, perhaps in an attempt that did
// not reach RestartRotation. With equal angles the barrel is set at once and no sweep starts.
void Cannon::ResetLevelObject() {
    LevelObjectBase::ResetLevelObject();
    isActive = false;
    if (eng::Animation* clips = cannonAnim.Get())
        clips->GetTransform().SetLocalScale({1, 1, 1});
    for (eng::RoutineHandle* handle : {&checkBounds_, &rotation_, &initialRotation_}) {
        StopRoutine(*handle);
        *handle = {};
    }
    StopCatchRoutines();
    LeaveTaps();
    SetDotsActive(dots, false);
    rotationTimer_.Reset(rotationDuration);
    RecomputeSteps();
    _currentAngleTraveled = 0;
    isFinished_ = false;
    _shouldMoveBallWithCannon = false;
    BallLaunched = false;
    if (eng::Collider2D* collider = cannonCollider.Get())
        collider->SetEnabled(true);
    ballTarget_->shouldFollow = false;
    if (eng::Transform* barrel = cannonTransform.Get()) {
        if (initialZRotation == finalZRotation)
            VindleUtils::SetZRotation(*barrel, initialZRotation);
        else
            initialRotation_ = StartRoutine(SetInitialRotation(), "SetInitialRotation");
    }
}

void Cannon::OnBallEnter(Ball& ball) {
    if (!isActive)
        ActivateCannon(ball);
}

void Cannon::ActivateCannon(Ball& ball) {
    isFinished_ = false;
    // The trigger stays off until RestartRotation or a reset, so the ball leaving the muzzle is
    // not caught again.
    if (eng::Collider2D* collider = cannonCollider.Get())
        collider->SetEnabled(false);
    isActive = true;
    Platform* platform = Platform::Instance();
    if (platform)
        platform->isActive = false;
    ball.StartBlink();
    ItemFeedback::Haptic(HapticIntensity::Heavy);
    const eng::Vec3 barrelAt =
        cannonTransform ? cannonTransform->Position() : GetTransform().Position();
    ItemFeedback::ShowEffect(ParticleEffects::ParticleEffectType::LockSpark, barrelAt);
    ItemFeedback::PlayOnce(&AudioManager::cannonEnter);
    // Must start before MoveBallDelay, which takes a silent animation to mean that the enter clip
    // is over.
    if (eng::Animation* clips = cannonAnim.Get())
        clips->Play("CannonEnter");
    ball.OverrideControl(*this);
    if (eng::CircleCollider2D* collider = ball.ballCollider.Get())
        collider->SetEnabled(false);
    if (PlayerController* player = PlayerController::Instance())
        player->SetCanControl(false);
    if (CameraController* camera = CameraController::Instance()) {
        holdTarget_->shouldFollow = true;
        holdTarget_->followTransform = &GetTransform();
        holdTarget_->offset = kCameraOffset;
        camera->currentTarget = holdTarget_;
    }
    StopCatchRoutines();
    enableDots_ = StartRoutine(EnableDots(), "EnableDots");
    if (platform) {
        eng::Transform& board =
            platform->platformTransform ? *platform->platformTransform : platform->GetTransform();
        const eng::Vec3 at = board.Position();
        boardMove_ = eng::DOMove(board, {0, at.y - platformOffset, at.z}, platformMoveDuration);
        boardTurn_ = eng::DORotate(board, eng::Vec3::Zero(), platformRotationDuration);
    }
    moveBallDelay_ = StartRoutine(MoveBallDelay(), "MoveBallDelay");
}

void Cannon::HoldBallAtMuzzle() const {
    const Ball* ball = Ball::Instance();
    const eng::Transform* muzzle = ballPositionTransform.Get();
    if (!ball || !ball->ballTransform || !muzzle)
        return;
    const eng::Vec3 m = muzzle->Position();
    ball->ballTransform->SetPosition({m.x, m.y, VindleConsts::BALL_Z});
}

eng::Routine Cannon::MoveBallDelay() {
    _shouldMoveBallWithCannon = true;
    // Without an animation the loop is skipped and the cannon listens for the tap at once.
    // Afterwards the sweep goes on holding the ball, through the flag set above.
    while (cannonAnim && cannonAnim->IsPlaying()) {
        HoldBallAtMuzzle();
        co_await eng::NextFrame{};
    }
    HoldBallAtMuzzle();
    if (InputManager* input = InputManager::Instance()) {
        // Removing first keeps the handler joined once, so one tap cannot fire twice.
        input->OnTapDown.Remove(this, &Cannon::TapReleaseHandler);
        input->OnTapDown.Add(this, &Cannon::TapReleaseHandler);
        listening_ = true;
    }
}

// Dots appear one after another in list order. Each grows for 0.15 s while the next starts after
// 0.1 s, so neighbours overlap; five dots are full size after about 0.55 s. An empty entry still
// takes its 0.1 s.
eng::Routine Cannon::EnableDots() {
    for (const auto& dot : dots) {
        if (eng::Transform* d = dot.Get()) {
            d->SetLocalScale({});
            d->GetSceneObject().SetActive(true);
            eng::DOScale(*d, kDotScale, 0.15f);
        }
        co_await Yielders::Get(0.1f);
    }
}

// A tap during a pause is ignored and the handler stays joined. Otherwise it leaves the taps
// first, so one catch gives one shot. The ray only decides whether the camera will follow the
// ball; the shot is fired either way.
void Cannon::TapReleaseHandler(TapSides /*side*/) {
    if (const Pause* pause = Pause::Instance(); pause && pause->isPaused)
        return;
    LeaveTaps();
    hitALevelObject = false;
    const eng::Transform* muzzle = ballPositionTransform.Get();
    const eng::Transform* barrel = cannonTransform.Get();
    if (muzzle && barrel) {
        const int count = eng::Physics2D::RaycastAll(muzzle->Position().xy(), barrel->Up().xy(),
                                                     kRayLength, _hitResults);
        for (int i = 0; i < count && !hitALevelObject; ++i) {
            const eng::Collider2D* collider = _hitResults[static_cast<std::size_t>(i)].collider;
            if (!collider || &collider->GetSceneObject() == &GetSceneObject())
                continue;
            // The cannon's own bounds and parts are no target.
            const LevelObjectBase* owner =
                collider->GetSceneObject().GetComponentInParent<LevelObjectBase>();
            hitALevelObject = owner && owner != this;
        }
    }
    _launchZDirection = barrel ? VindleUtils::GetZRotation(*barrel) : 0.0f;
    StopRoutine(playFire_);
    playFire_ = StartRoutine(PlayFire(hitALevelObject), "PlayFire");
    isActive = false;
}

eng::Routine Cannon::PlayFire(bool hit) {
    // The ball's collider was off during the hold and must be on for the flight to touch anything.
    if (Ball* ball = Ball::Instance())
        if (eng::CircleCollider2D* collider = ball->ballCollider.Get())
            collider->SetEnabled(true);
    ItemFeedback::Haptic(HapticIntensity::Light);
    SetDotsActive(dots, false);
    StopRoutine(rotation_);
    rotation_ = {};
    if (eng::Animation* clips = cannonAnim.Get())
        clips->Play("CannonCharge");
    while (cannonAnim && cannonAnim->IsPlaying()) {
        HoldBallAtMuzzle();
        co_await eng::NextFrame{};
    }
    ItemFeedback::PlayOnce(&AudioManager::cannonShoot);
    HoldBallAtMuzzle();
    if (eng::Animation* clips = cannonAnim.Get())
        clips->Play("CannonShoot");
    _shouldMoveBallWithCannon = false;
    if (CameraController* camera = CameraController::Instance()) {
        // Following is off when the ray met no level object, so BallLost can find the ball outside
        // the view.
        ballTarget_->shouldFollow = hit;
        camera->currentTarget = ballTarget_;
    }
    BallLaunched = true;
    ItemFeedback::Haptic(HapticIntensity::Heavy);
    StopRoutine(checkBounds_);
    checkBounds_ = StartRoutine(CheckBallBounds(), "CheckBallBounds");
}

// The bounds must contain the muzzle, or the first check would re-arm the cannon at once. A
// missing ball or bounds counts as having left, so the cannon does not wait for something that is
// gone.
eng::Routine Cannon::CheckBallBounds() {
    for (;;) {
        const Ball* ball = Ball::Instance();
        const eng::Collider2D* bounds = boundsCollider.Get();
        if (!ball || !ball->ballTransform || !bounds ||
            !bounds->OverlapPoint(ball->ballTransform->Position().xy())) {
            RestartRotation();
            co_return;
        }
        co_await eng::NextFrame{};
    }
}

// Called from inside CheckBallBounds, so it leaves checkBounds_ alone rather than stop the routine
// that is running it.
void Cannon::RestartRotation() {
    StopRoutine(initialRotation_);
    initialRotation_ = {};
    if (eng::Collider2D* collider = cannonCollider.Get())
        collider->SetEnabled(true);
    isActive = false;
    rotationTimer_.Reset(rotationDuration);
    RecomputeSteps();
    _currentAngleTraveled = 0;
    isFinished_ = false;
    _shouldMoveBallWithCannon = false;
    if (initialZRotation != finalZRotation)
        initialRotation_ = StartRoutine(SetInitialRotation(), "SetInitialRotation");
}

eng::Routine Cannon::SetInitialRotation() {
    eng::Transform* barrel = cannonTransform.Get();
    if (!barrel)
        co_return;
    const eng::Vec3 e = barrel->EulerAngles();
    const eng::Quat target = eng::Quat::Euler(e.x, e.y, initialZRotation);
    const eng::Quat start = barrel->Rotation();
    float t = 0;
    // Compared as rotations: the barrel reads back in 0..360, the stored angle may be -45.
    while (!Faces(barrel->Rotation(), target) && t < 1) {
        // At 4 per second the turn takes a quarter of a second, or 15 frames at 60 frames per
        // second, however large the angle.
        t += eng::Time::DeltaTime() * 4;
        barrel->SetRotation(eng::Slerp(start, target, eng::Clamp01(t)));
        co_await eng::NextFrame{};
    }
    StopRoutine(rotation_);
    rotation_ = StartRoutine(MoveCannonCoroutine(), "MoveCannonCoroutine");
}

eng::Routine Cannon::MoveCannonCoroutine() {
    eng::Transform* barrel = cannonTransform.Get();
    if (!barrel)
        co_return;
    _currentAngleTraveled = 0;
    VindleUtils::SetZRotation(*barrel, initialZRotation);
    for (;;) {
        // At the end of the range the direction turns round. Three steps of 30 from -45 stop at
        // -15, 15 and 45, then at 15, -15 and -45.
        if (_stepIndex >= _stepCount) {
            _stepIndex = 0;
            _stepSign = -_stepSign;
        }
        const float d = StepDistance();
        if (!(d > 0))
            co_return;  // nothing to sweep
        while (_currentAngleTraveled < d) {
            // The clamp cuts off easings that swing past 1: the step ends on the first frame that
            // reaches the full distance. Without an ease function the step is taken in one frame.
            const float e =
                eng::Clamp01(easeFunction_ ? easeFunction_(rotationTimer_.CurrentTime(),
                                                           rotationTimer_.MaxTime(),
                                                           easingOverShoot, easingPeriod)
                                           : 1.0f);
            const float travelled = d * e;
            barrel->Rotate(
                {0, 0, (travelled - _currentAngleTraveled) * static_cast<float>(_stepSign)});
            _currentAngleTraveled = travelled;
            rotationTimer_.UpdateTimer();
            if (_shouldMoveBallWithCannon)
                HoldBallAtMuzzle();
            co_await eng::NextFrame{};
        }
        if (isActive)
            ItemFeedback::Haptic(HapticIntensity::Light);
        if (waitDuration > 0) {
            if (_shouldMoveBallWithCannon)
                HoldBallAtMuzzle();
            co_await Yielders::Get(waitDuration);
        }
        _currentAngleTraveled = 0;
        ++_stepIndex;
        rotationTimer_.Reset();
    }
}

// The orthographic size is half the view's height, and the width follows from the screen's shape.
// With a size of 10 on a 1080 by 1920 screen the half width is 5.625, so the ball is lost beyond
// 8.625 to the side or 13 up or down. Without a camera it does not count as lost.
bool Cannon::BallLost(const Ball& ball) const {
    const CameraController* camera = CameraController::Instance();
    if (!camera || !camera->cameraTransform || !camera->mainCam || !ball.ballTransform)
        return false;
    const float halfHeight = camera->mainCam->OrthographicSize();
    const float halfWidth = halfHeight * static_cast<float>(eng::Screen::Width()) /
                            static_cast<float>(eng::Screen::Height());
    const eng::Vec3 c = camera->cameraTransform->Position();
    const eng::Vec3 b = ball.ballTransform->Position();
    return std::fabs(b.x - c.x) > halfWidth + kLostMargin ||
           std::fabs(b.y - c.y) > halfHeight + kLostMargin;
}

void Cannon::Tick(Ball& ball) {
    if (!BallLaunched || !ball.ballTransform)
        return;
    const float dt = eng::Time::DeltaTime();
    const eng::Vec3 direction = eng::Quat::Euler(0, 0, _launchZDirection) * eng::Vec3::Up();
    ball.ballTransform->SetPosition(ball.ballTransform->Position() +
                                    direction *
                                        (launchSpeed * dt + 0.5f * launchAcceleration * dt * dt));
    // Nothing on the way will ever stop it: the attempt ends as a fall instead of for ever.
    if (BallLost(ball)) {
        BallLaunched = false;
        if (PlayerController* player = PlayerController::Instance())
            player->OnLevelFailed(BallDeathSource::Fall);
    }
}

void Cannon::OnPaused() {
    isFinished_ = true;
    BallLaunched = false;
}

// Stopping the catch routines also stops a charge under way, which would otherwise set
// BallLaunched on a ball no longer held. The bounds watch keeps running, so a cannon that has
// fired still re-arms.
void Cannon::StopOverride() {
    isActive = false;
    BallLaunched = false;
    LeaveTaps();
    StopCatchRoutines();
    _shouldMoveBallWithCannon = false;
    if (CameraController* camera = CameraController::Instance())
        if (const Ball* ball = Ball::Instance())
            camera->currentTarget = ball->BallCameraTarget();
}

void Cannon::FinishOverride(Ball& ball) {
    if (CameraController* camera = CameraController::Instance())
        camera->currentTarget = ball.BallCameraTarget();
}

}  // namespace vindle

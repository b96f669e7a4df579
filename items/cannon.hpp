#pragma once
// Cannon: a barrel sweeping back and forth in eased steps that catches the ball, holds it at the
// muzzle while its enter clip plays and fires it on a tap along the barrel, the ball then flying
// in a straight line under the cannon's control. It re-arms once the ball has left its bounds.
//
//   Cannon         the level object with the catching trigger
//     Barrel       turned about z; its clips; the muzzle and the aiming dots along it
//     Bounds       the area the ball must leave before the cannon re-arms
//
// Every routine of a catch (the dots, the hold at the muzzle, the charge) is kept and stopped on
// a reset or a stop, so none of them moves a ball of a later attempt. The initial turn ends
// when the barrel faces its start angle, however that angle is written (-45 or 315). A shot
// that leaves the view by kLostMargin without meeting anything ends the attempt as a fall.

#include <array>
#include <memory>
#include <vector>

#include "core/manual_timer.hpp"
#include "engine/anim/animation.hpp"
#include "engine/anim/ease.hpp"
#include "engine/anim/tween.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/routine_handle.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"
#include "levels/level_object_base.hpp"
#include "play/ball_control.hpp"
#include "play/camera_target.hpp"
#include "play/tap_sides.hpp"

namespace vindle {

class Cannon final : public LevelObjectBase, public BallControlOverrideBase {
public:
    static constexpr int kHitBufferSize = 10;
    /// The aim test's ray, long enough to cross any level.
    static constexpr float kRayLength = 10000;
    static constexpr float kDotScale = 0.085f;
    /// The camera looks this far above the cannon while it holds the ball.
    static constexpr float kCameraOffset = 5;
    /// Past the view by this much, a flying ball is lost.
    static constexpr float kLostMargin = 3;

    eng::Ref<eng::Transform> cannonTransform;
    eng::Ref<eng::Collider2D> cannonCollider;
    eng::Ref<eng::Collider2D> boundsCollider;
    eng::Ref<eng::Transform> ballPositionTransform;
    eng::Ref<eng::Animation> cannonAnim;
    std::vector<eng::Ref<eng::Transform>> dots;

    float rotationDuration = 0;
    float rotationStep = 0;
    float initialZRotation = 0;
    float finalZRotation = 0;
    float waitDuration = 0;
    float platformMoveDuration = 0;
    float platformRotationDuration = 0;
    eng::Ease easingType = eng::Ease::Unset;
    float easingOverShoot = eng::kDefaultOvershoot;
    float easingPeriod = 0;
    float launchSpeed = 0;
    float launchAcceleration = 0;
    float platformOffset = 0;

    bool BallLaunched = false;
    bool isActive = false;
    float _launchZDirection = 0;
    float _currentAngleTraveled = 0;
    int _stepCount = 1;
    int _stepIndex = 0;
    int _stepSign = 1;
    bool _shouldMoveBallWithCannon = false;
    bool hitALevelObject = false;
    std::array<eng::RaycastHit2D, kHitBufferSize> _hitResults{};

    void ParseParameters() override;
    void ResetLevelObject() override;
    void InitializeFromGameData(const GlobalGameData& gameData) override;
    void OnBallEnter(Ball& ball) override;
    void OnBallStay(Ball& /*ball*/) override {}

    void ActivateCannon(Ball& ball);
    /// The fire handler: joined to the taps once the enter clip has played.
    void TapReleaseHandler(TapSides side);
    void RestartRotation();
    void StopMovement() { BallLaunched = false; }
    /// Degrees covered by one step of the sweep.
    float StepDistance() const;
    bool IsSweeping() const { return rotation_.IsRunning(); }
    bool IsListeningForFire() const { return listening_; }
    const ManualTimer& RotationTimer() const { return rotationTimer_; }

    // The override: no physics; the ball flies under the cannon.
    BallControlOptions ControlOptions() const override {
        return BallControlOptions::DisablePhysics;
    }
    /// Any later override ends the cannon's hold.
    void OnPaused() override;
    void StopOverride() override;
    int Priority() const override { return 0; }
    void Tick(Ball& ball) override;
    void FinishOverride(Ball& ball) override;

    static constexpr auto kMembers = eng::Members(
        eng::Member("InitialZRotation", &Cannon::initialZRotation).Default(0.0f),
        eng::Member("FinalZRotation", &Cannon::finalZRotation).Default(0.0f),
        eng::Member("RotationDuration", &Cannon::rotationDuration).Default(0.0f),
        eng::Member("RotationStep", &Cannon::rotationStep).Default(0.0f),
        eng::Member("LaunchSpeed", &Cannon::launchSpeed).Default(0.0f),
        eng::Member("LaunchAcceleration", &Cannon::launchAcceleration).Default(0.0f),
        eng::Member("EasingType", &Cannon::easingType).Default(eng::Ease::Unset),
        eng::Member("PlatformOffset", &Cannon::platformOffset).Default(0.0f),
        eng::Member("PlatformMoveDuration", &Cannon::platformMoveDuration).Default(0.0f),
        eng::Member("PlatformRotationDuration", &Cannon::platformRotationDuration).Default(0.0f),
        eng::Member("WaitDuration", &Cannon::waitDuration).Default(0.0f));
    SerializedParameterList SerializedParameters() const override {
        return SerializedParametersOf<Cannon>();
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void RecomputeSteps();
    void HoldBallAtMuzzle() const;
    void StopCatchRoutines();
    void LeaveTaps();
    bool BallLost(const Ball& ball) const;
    eng::Routine SetInitialRotation();
    eng::Routine MoveCannonCoroutine();
    eng::Routine MoveBallDelay();
    eng::Routine EnableDots();
    eng::Routine PlayFire(bool hit);
    eng::Routine CheckBallBounds();

    bool listening_ = false;
    ManualTimer rotationTimer_{0};
    eng::EaseFunction easeFunction_ = nullptr;
    std::shared_ptr<CameraTarget> ballTarget_ = std::make_shared<CameraTarget>();
    std::shared_ptr<CameraTarget> holdTarget_ = std::make_shared<CameraTarget>();
    eng::RoutineHandle rotation_;
    eng::RoutineHandle initialRotation_;
    eng::RoutineHandle checkBounds_;
    eng::RoutineHandle moveBallDelay_;
    eng::RoutineHandle enableDots_;
    eng::RoutineHandle playFire_;
    std::vector<eng::Tween> dotTweens_;
    eng::Tween boardMove_;
    eng::Tween boardTurn_;
    eng::Subscription ballDestroyed_;
};

}  // namespace vindle

#pragma once
// Jet pack: a pickup that gives the ball a JetPackController, which takes the ball (a control
// override) and flies it straight up for the pickup's duration; a held screen half steers it,
// its nose turning along its path; near the side edges it straightens and stops; over the last
// part of the flight it slows, then it lets go with a small upward kick and the board comes to
// the ball. A second pickup during a flight lengthens it. A death explodes the jet pack.
//
//   Jetpack        the pickup: its trigger and its look
//
// During the flight the ball, without physics, meets no solid thing but still senses triggers
// (coins, checkpoints, second pickups, hazards, the target hole); the flight ends quietly when
// the level is complete. A flight of no time lands at once; a negative duration is endless,
// also when a second pickup brings it.

#include <functional>
#include <memory>

#include "engine/physics/collider_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/routine_handle.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/event.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "levels/level_object_base.hpp"
#include "play/ball_control.hpp"
#include "play/camera_target.hpp"
#include "play/tap_sides.hpp"

namespace vindle {

class Level;

class JetPackController final : public eng::Component, public BallControlOverrideBase {
public:
    /// Where the carried jet pack sits on the ball.
    static constexpr eng::Vec3 kVisualOffset{0, 0, 0.625f};
    /// The upward kick on landing.
    static constexpr float kLandingKick = 1.75f;
    static constexpr float kInputDelay = 0.1f;

    eng::Ref<Ball> _ball;
    TapSides _currentTap = TapSides::Null;
    eng::Ref<eng::SceneObject> _instantiatedVisual;
    std::shared_ptr<CameraTarget> BallOverrideTarget;
    float verticalSpeed = 0;
    float slowdownFactor = 0.95f;
    float verticalDeceleration = 0;
    float remainingDuration = 0;
    bool isSlowingDown = false;
    float slowdownTimer = 0;
    bool preventMoving = false;
    float horizontalVelocity = 0;
    float _turnDuration = 2;
    float currentHorizontalVelocity = 0;
    float movementSpeed = 0;
    float _minEdgeDistance = 0;
    float currentDuration = 0;
    float maxDuration = 0;
    float _rotationDuration = 0;
    float _heldDownTimer = 0;
    float _edgeRotationTimer = 0;

    /// Puts `visual` on the ball, reads the tuning, plays the pickup's feedback and starts the
    /// flight. A negative duration is endless.
    void Initialize(Ball& ball, float duration,
                    const std::function<eng::SceneObject&(eng::Transform&)>& visual);
    void StartJetPack();
    /// A second pickup: `duration` more, or endless for a negative one.
    void AddDuration(float duration);
    bool IsListening() const { return listening_; }

    void TapDownHandler(TapSides side);
    void TapReleaseHandler() {}
    void HeldDownHandler(TapSides side);
    bool CanMoveInDirection(TapSides side) const;
    void LevelFailedHandler();
    void LevelRestartHandler();
    void LevelCompleteHandler(Level* level);

    // The override: no physics; trap holes cannot take the ball; a laser death explodes it.
    BallControlOptions ControlOptions() const override {
        return BallControlOptions::DisablePhysics;
    }
    BallCollisionFlags CollisionFlags() const override {
        return BallCollisionFlags::CanDieToObstacles;
    }
    BallDeathOptions DeathOptions() const override { return BallDeathOptions::Explosion; }
    void OnPaused() override;
    void OnResumed() override;
    void StopOverride() override;
    int Priority() const override { return 3; }
    bool MovePlatformAfterFinish() const override { return true; }
    void Tick(Ball& ball) override;
    /// The landing is over: the jet pack goes (after the ball's driver has read it).
    void FinishOverride(Ball& ball) override;

protected:
    void OnDestroy() override;

private:
    void FinishJetPack();
    /// Ends the flight where it is: no more moving, loop off, the jet pack and the controller
    /// gone.
    void Cutoff();
    void DestroyJetPack();
    void LeaveInput();
    bool IsApproachingEdge() const;
    bool IsAtEdge() const;
    eng::Routine InputDelay();

    bool listening_ = false;
    eng::RoutineHandle inputDelay_;
    eng::Subscription ballDestroyed_;
    eng::Subscription levelRestart_;
    eng::Subscription levelComplete_;
};

class JetPack final : public LevelObjectBase {
public:
    float activeDuration = 0;
    eng::Ref<eng::Collider2D> jetPackCollider;
    eng::Ref<eng::SceneObject> jetpackRenderer;
    /// Builds the jet pack the ball carries, under the given transform.
    std::function<eng::SceneObject&(eng::Transform&)> jetpackVisuals;

    void ParseParameters() override;
    void ResetLevelObject() override;
    void InitializeFromGameData(const GlobalGameData& gameData) override;
    void OnBallEnter(Ball& ball) override;
    void OnBallStay(Ball& /*ball*/) override {}

    static constexpr auto kMembers =
        eng::Members(eng::Member("ActiveDuration", &JetPack::activeDuration).Default(0.0f));
    SerializedParameterList SerializedParameters() const override {
        return SerializedParametersOf<JetPack>();
    }
};

}  // namespace vindle

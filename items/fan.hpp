#pragma once
// Fan: an air stream between two ends (a paired level object). The first time the ball enters
// the stream after a reset the fan takes the ball (a control override) and carries it towards
// the far end with light haptic ticks, the camera following the board; at the top the ball bobs
// until it rests on the board, and then the fan lets go. A higher override taking the ball, or
// the level's end, finishes the carry.
//
//   Fan            the level object; its propeller spins
//     StartPoint, EndPoint   FanEndPoint ends
//     Stream       FanCollider: the trigger box stretched between the ends, and the air
//
// A speed of 0 or less (or no length) carries the ball to the top at once instead of never.

#include <memory>
#include <vector>

#include "engine/particles/particle_system.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/event.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "levels/paired_level_object.hpp"
#include "play/ball_control.hpp"
#include "play/camera_target.hpp"

namespace vindle {

class Level;

/// A marker of one end of the stream.
class FanEndPoint final : public eng::Component {};

/// The stream's trigger.
class FanCollider final : public eng::Component {
public:
    eng::Ref<eng::BoxCollider2D> boxCollider;
    /// The visible column, sized with the box.
    eng::Ref<eng::SpriteRenderer> column;
};

class Fan final : public PairedLevelObject, public BallControlOverrideBase {
public:
    static constexpr float kPropellerSpeed = 800;  // degrees a second

    eng::Ref<FanEndPoint> startingPoint;
    eng::Ref<FanEndPoint> endingPoint;
    eng::Ref<FanCollider> fanCollider;
    std::vector<eng::Ref<eng::ParticleSystem>> fanParticles;
    eng::Ref<eng::SceneObject> fanObject;

    float speed = 1;
    float activeDuration = 0;
    float maxDuration = 0;
    eng::Ref<Ball> owningBall;
    eng::Vec3 targetPosition;
    float verticalBobTimer = 0;
    float verticalBobOffset = 0.035f;
    float verticalOffSetDuration = 0.9f;
    float verticalBobSign = -1;
    bool isBobbing = false;
    float hapticTimer = 0;
    float maxHapticTime = 0.15f;
    bool IsActive = false;

    eng::Transform& FirstObject() const override;
    eng::Transform& SecondObject() const override;

    void ParseParameters() override;
    void ResetLevelObject() override;

    void OnBallEnter(Ball& ball) override;
    void OnBallStay(Ball& /*ball*/) override {}

    void StartFan(Ball& ball);
    void FinishFan(Ball* ball);
    void StopFan(Level* level);

    // The override: the ball still collides and collects; trap holes cannot take it.
    BallControlOptions ControlOptions() const override {
        return BallControlOptions::DisablePhysics;
    }
    BallCollisionFlags CollisionFlags() const override {
        return BallCollisionFlags::CanDieToObstacles;
    }
    /// Another override took the ball: the carry is over.
    void OnPaused() override;
    int Priority() const override { return 2; }
    void Tick(Ball& ball) override;

protected:
    void Start() override;
    void Update() override;

private:
    std::shared_ptr<CameraTarget> boardTarget_ = std::make_shared<CameraTarget>();
};

}  // namespace vindle

#pragma once
// Coin: the collectible placed in levels (template "Coin"). It shines now and then, homes in on
// the ball once the ball's collect radius reaches it, and when touched counts one coin in the
// attempt and flies to the coin counter, where it lands with a sound, a haptic, the counter's
// pop and a ring.
//
// A reset puts a collected coin back, except one the last checkpoint banked: that one stays
// collected through the deaths that follow, so it is never counted twice.

#include "core/contact_contracts.hpp"
#include "engine/anim/animation.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/event.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"
#include "items/bezier_movement.hpp"
#include "levels/level_object_base.hpp"
#include "progression/coin_hud.hpp"

namespace vindle {

class Ball;

class Coin : public LevelObjectBase, public IBallOverlappable {
public:
    /// The coin's body z, rotation and scale whenever it is enabled or reset.
    static constexpr float kBodyZ = -0.5f;
    static constexpr eng::Vec3 kBodyScale{1, 1, 2};
    /// Seconds between shines: drawn anew every frame from this range.
    static constexpr float kShineMin = 1.5f;
    static constexpr float kShineMax = 4.0f;

    eng::Ref<eng::CircleCollider2D> coinCollider;
    eng::Ref<eng::Renderer> coinRenderer;
    bool isMovingTowardsBall = false;
    eng::Ref<eng::Animation> coinAnim;
    bool isAnimating = false;
    float animationTimer = 0;
    /// The moving, flying body: the coin's own transform, which carries the trigger.
    eng::Ref<eng::Transform> coinTransform;
    eng::Ref<Ball> targetBall;
    eng::Ref<BezierMovement> bezierMovement;
    bool slowTime = false;

    /// Coins one pickup is worth.
    virtual int Amount() const { return 1; }
    bool CanOverlap() const override { return canOverlap_; }
    /// The collect radius reached it: it homes in (and a movement behaviour it rides stops).
    void OnBallOverlap(Ball& ball) override;
    /// The pickup.
    void OnBallEnter(Ball& ball) override;
    void OnBallStay(Ball& /*ball*/) override {}

    bool CanBeScaled() const override { return false; }
    void ParseParameters() override;
    void ResetLevelObject() override;
    /// Homing and the flight stop where they are (the ball is gone, the level is left).
    void StopMovement();

    /// Counted in the current attempt (flying or landed).
    bool IsCollected() const { return ticket_.place > 0; }

    static constexpr auto kMembers =
        eng::Members(eng::Member("SlowTime", &Coin::slowTime).Default(false));
    SerializedParameterList SerializedParameters() const override {
        return SerializedParametersOf<Coin>();
    }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void MoveFinishedHandler();
    void StopWhileEnabled();
    void PlaceBody();

    bool canOverlap_ = true;
    CoinTicket ticket_;
    eng::Subscription landed_;
    eng::Subscription ballDestroyed_;
    eng::Subscription levelQuit_;
};

}  // namespace vindle

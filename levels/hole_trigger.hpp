#pragma once
// HoleTrigger: the part of a hole that takes the ball. It sits on a child of the hole with the
// hole's trigger circle; the ball's contacts with that circle arrive here, and the ball drops in
// once its centre is within magnitudeThreshold of the trigger's centre (in x and y), on the
// first contact or on any physics step the contact lasts.
//
// A hole can be closed: a lock switches its circle off until the key is taken (DisableHole /
// EnableHole), the hammer booster's plug covers a trap (EnableBarrier / DisableBarrier). Every
// reset of the hole opens it again.

#include "core/contact_contracts.hpp"
#include "engine/anim/animation.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/physics/query_collider.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"
#include "levels/hole_types.hpp"

namespace vindle {

class HoleTrigger final : public eng::Component, public IBallInteractable {
public:
    /// Registered name of the behaviour that moves level objects; a hole that has taken the
    /// ball sheds these from parentTransform so it stays where the ball fell in.
    static constexpr std::string_view kMovementBehaviorName =
        "Gameplay.LevelObjectBehaviors.MovementBehavior";

    HoleType holeType = HoleType::Target;
    /// Where the ball sinks to.
    eng::Ref<eng::Transform> targetPoint;
    /// The contact area; off while the hole is closed.
    eng::Ref<eng::CircleCollider2D> holeCollider;
    /// Fall radius around the trigger's centre.
    float magnitudeThreshold = 0.5f;
    /// Where a booster can be dropped on the hole.
    eng::Ref<eng::QueryCollider> boosterCollider;
    /// On the plug object, with its closing clip as the default.
    eng::Ref<eng::Animation> barrierAnim;
    /// The moving object the hole rides on, if any.
    eng::Ref<eng::Transform> parentTransform;
    /// Plays "Flag_Wobble" when the ball drops into a target.
    eng::Ref<eng::Animation> flagAnim;

    void EnableHole();
    void DisableHole();
    /// The plug on and closing; the contact area off.
    void EnableBarrier();
    /// The plug off; the booster drop area and the contact area on.
    void DisableBarrier();

    /// Not while the ball is already in a hole; a trap also needs the ball's CanFallIntoHoles
    /// flag; then the ball's centre must be strictly within magnitudeThreshold.
    bool CanFallIntoHole(const Ball& ball) const;

    void OnBallEnter(Ball& ball) override;
    void OnBallStay(Ball& ball) override;
    void OnBallExit(Ball& /*ball*/) override {}

protected:
    void OnEnable() override;

private:
    void TakeBall(Ball& ball);
    void RemoveMovement();
};

}  // namespace vindle

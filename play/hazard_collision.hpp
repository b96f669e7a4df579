#pragma once
// HazardCollision: a dangerous part of a template (a laser's beam, a missile, the camera's kill
// trigger below the view). The ball touching it fails the attempt with the template's death
// source; anything hazard-aware that enters it is told.

#include "core/contact_contracts.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/scene/component.hpp"
#include "play/ball_control.hpp"

namespace vindle {

class HazardCollision;

/// An object that wants to know when it enters a hazard (the flying missile).
class IHazardInteractable {
public:
    virtual ~IHazardInteractable() = default;
    virtual void OnHazardEnter(HazardCollision& hazard, BallDeathSource deathSource) = 0;
};

class HazardCollision final : public eng::Component, public IBallInteractable {
public:
    /// Reported on death; the camera's kill trigger sets Fall.
    BallDeathSource deathSourceType = BallDeathSource::Obstacle;

    /// A heavy haptic, then the player controller's death entry.
    void OnBallEnter(Ball& ball) override;
    void OnBallStay(Ball& /*ball*/) override {}
    void OnBallExit(Ball& /*ball*/) override {}

protected:
    /// Looks for an IHazardInteractable on the other collider's object or its parents.
    void OnTriggerEnter2D(eng::Collider2D& other) override;
};

}  // namespace vindle

#pragma once
// BallBehaviour: the player ball. Its object holds the animator; the physics body is a child.
// A ball taken by a goal hole glides into it, by halves each frame, toward a point just below
// the hole's centre; once in (inHole) or swallowed by a trap hole (inHexHole) its collider is a
// trigger, so it falls through everything.

#include "engine/anim/animator.hpp"
#include "engine/anim/message_table.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"

namespace vindle::classic {

class HomeHoleBehaviour;

class BallBehaviour final : public eng::Component, public eng::MessageReceiver {
public:
    static constexpr float kRadius = 0.35f;

    eng::Ref<eng::Transform> body;
    eng::Ref<eng::Collider2D> ballCollider;
    eng::Ref<eng::Rigidbody2D> ballRigidbody;
    eng::Ref<eng::Animator> animator;
    /// The goal hole pulling the ball in.
    eng::Ref<HomeHoleBehaviour> homeHole;

    bool inHole() const { return inHole_; }
    /// Its collider becomes a trigger (true) or solid; true also lets go of homeHole.
    void SetInHole(bool value);
    bool inHexHole() const { return inHexHole_; }
    void SetInHexHole(bool value);

    /// Animation event.
    void DisableAnimator();

    const eng::MessageTable& Messages() const override;

protected:
    void Update() override;

private:
    bool inHole_ = false;
    bool inHexHole_ = false;
};

}  // namespace vindle::classic

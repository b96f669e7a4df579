#pragma once
// HomeHoleBehaviour: a goal hole. Ball colliders staying in its trigger are tracked; each fixed
// step a tracked ball within 0.18 of the centre is taken over (made kinematic, gliding in) and
// within 0.15 it is in the hole and reported to the controller. Only while input is on.
//
// The taken ball turns kinematic inside this static trigger; the engine keeps such a contact
// through the body-type change, so the ball stays tracked until it is in.

#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"

namespace vindle::classic {

class HomeHoleBehaviour final : public eng::Component {
public:
    static constexpr float kTakeDistance = 0.18f;
    static constexpr float kInDistance = 0.15f;

    eng::Ref<eng::SpriteRenderer> hole;
    eng::Ref<eng::CircleCollider2D> holeCollider;
    eng::Ref<eng::Animator> animator;
    std::vector<eng::Ref<eng::Collider2D>> balls;

    void ClearList() { balls.clear(); }
    void BallInHole(eng::Collider2D& ballCollider);

protected:
    void FixedUpdate() override;
    void OnTriggerStay2D(eng::Collider2D& other) override;
    void OnTriggerExit2D(eng::Collider2D& other) override;
};

/// Moves a goal hole back and forth between two points, easing at both ends.
class HomeHoleMoving final : public eng::Component {
public:
    eng::Vec3 pointA;
    eng::Vec3 pointB;
    /// Fraction of the path per second.
    float speed = 0;
    bool isMove = false;
    bool inverse = false;
    /// Along the path before easing, 0 to 1.
    float time = 0;

    void MoveStart() { isMove = true; }
    void MoveEnd() { isMove = false; }

protected:
    void Update() override;
};

}  // namespace vindle::classic

#pragma once
// HexHoleBehaviour: a trap hole of one of three sizes. A player ball staying in its trigger
// closer to the centre than the size's capture distance is swallowed (while input is on and the
// ball is not already in a goal hole): the mask shows over it for a second, the ball turns into
// a trigger and the controller hears of it. The hole's size is set on its template before each
// hole is made, and read when it wakes.

#include "classic/level_format.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"

namespace vindle::classic {

class HexHoleBehaviour final : public eng::Component {
public:
    HexHoleSize size = HexHoleSize::Simple;

    float radiusSimple = 0.525f;
    float radiusMedium = 0.79f;
    float radiusLarge = 1.185f;
    float confidenceIntervalSimple = 0.2f;
    float confidenceIntervalMedium = 0.4f;
    float confidenceIntervalLarge = 0.8f;
    float skullHeightSimple = 0.99f;
    float skullHeightMedium = 1.27f;
    float skullHeightLarge = 1.74f;
    eng::Vec3 offsetSimple{-0.1f, -0.125f, 0};
    eng::Vec3 offsetMedium{-0.12f, -0.21f, 0};
    eng::Vec3 offsetLarge{-0.18f, -0.32f, 0};
    float ballRadius = 0.35f;

    float confidenceInterval = 0;
    eng::Vec3 offset;
    eng::Vec3 skullPosition;

    eng::Sprite sprSimple, sprMedium, sprLarge;
    eng::Sprite sprSimpleMask, sprMediumMask, sprLargeMask;
    eng::Sprite sprSimpleMaskHole, sprMediumMaskHole, sprLargeMaskHole;
    eng::Sprite maskSprite;
    eng::Sprite maskEdgeSprite;

    eng::Ref<eng::CircleCollider2D> holeCollider;
    eng::Ref<eng::SpriteRenderer> hole;
    /// The overlay drawn over a swallowed ball.
    eng::Ref<eng::SpriteRenderer> srMask;
    eng::Ref<eng::Animator> animator;
    bool ballInThisHole = false;

    void SetMaskSprite(const eng::Sprite& mask, const eng::Sprite& maskEdge);
    void UpdateMask(bool edge);
    void DeactivateMask();

protected:
    void Awake() override;
    void OnTriggerStay2D(eng::Collider2D& other) override;

private:
    eng::Routine DeactivateMaskAfter(float seconds);
};

}  // namespace vindle::classic

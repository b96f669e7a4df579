/*
 * Captures player balls that come close enough to the hole's centre and draws a mask over them.
 * Awake copies one size's settings into the working fields, which the trigger callback then reads.
 * The callback has two phases: the first captures the ball and reports it to the controller, which
 * turns input off; later physics steps then reach the second phase, which may change the mask's
 * picture until the flag is cleared.
 */
#include "classic/hex_hole_behaviour.hpp"

#include "classic/ball_behaviour.hpp"
#include "classic/control.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

namespace vindle::classic {

void HexHoleBehaviour::Awake() {
    const eng::Vec3 position = GetTransform().Position();
    // Applies one size's whole set together, so that radius, capture distance, offset and pictures
    // always match. The skull position is taken from where the hole stands at this moment.
    auto apply = [&](float radius, const eng::Sprite& picture, float interval, float skull,
                     eng::Vec3 edge, const eng::Sprite& mask, const eng::Sprite& maskEdge) {
        if (holeCollider)
            holeCollider->SetRadius(radius);
        if (hole)
            hole->sprite = picture;
        confidenceInterval = interval;
        skullPosition = position + eng::Vec3{0, skull, 0};
        offset = edge;
        SetMaskSprite(mask, maskEdge);
    };
    switch (size) {
        case HexHoleSize::Simple:
            apply(radiusSimple, sprSimple, confidenceIntervalSimple, skullHeightSimple,
                  offsetSimple, sprSimpleMask, sprSimpleMaskHole);
            break;
        case HexHoleSize::Medium:
            apply(radiusMedium, sprMedium, confidenceIntervalMedium, skullHeightMedium,
                  offsetMedium, sprMediumMask, sprMediumMaskHole);
            break;
        case HexHoleSize::Large:
            apply(radiusLarge, sprLarge, confidenceIntervalLarge, skullHeightLarge, offsetLarge,
                  sprLargeMask, sprLargeMaskHole);
            break;
        // The level reader casts the size from a plain integer without a range check, so other
        // values can arrive here.
        default:
            eng::Log::Warning(
                "Trap hole '{}': size {} is none of the three; it keeps its "
                "template's look",
                Name(), static_cast<int>(size));
            break;
    }
    ballInThisHole = false;
    if (srMask)
        srMask->SetEnabled(false);
}

void HexHoleBehaviour::SetMaskSprite(const eng::Sprite& mask, const eng::Sprite& maskEdge) {
    maskSprite = mask;
    maskEdgeSprite = maskEdge;
    if (srMask)
        srMask->sprite = mask;
}

void HexHoleBehaviour::UpdateMask(bool edge) {
    if (srMask)
        srMask->sprite = edge ? maskEdgeSprite : maskSprite;
}

// Also ends the second phase of OnTriggerStay2D by clearing the flag.
void HexHoleBehaviour::DeactivateMask() {
    if (srMask)
        srMask->SetEnabled(false);
    ballInThisHole = false;
}

eng::Routine HexHoleBehaviour::DeactivateMaskAfter(float seconds) {
    co_await eng::WaitForSeconds(seconds);
    DeactivateMask();
}

void HexHoleBehaviour::OnTriggerStay2D(eng::Collider2D& other) {
    if (!other.GetSceneObject().CompareTag("Ball"))
        return;
    const eng::Vec3 centre = GetTransform().Position();
    const eng::Vec3 at = other.GetTransform().Position();
    Control* control = ControlStatic::getInstance();
    BallBehaviour* ballOf = other.GetSceneObject().GetComponentInParent<BallBehaviour>(true);
    // Distance is measured in the plane from the ball's collider to the true centre, without the
    // offset. For a simple hole it must be below 0.2.
    if (control && control->canControl && ballOf && !ballOf->inHole() &&
        eng::Distance(centre.xy(), at.xy()) < confidenceInterval) {
        ballInThisHole = true;
        UpdateMask(false);
        if (srMask) {
            const eng::Rigidbody2D* body = other.AttachedRigidbody();
            eng::Transform& mask = srMask->GetTransform();
            eng::Vec3 scale = mask.LocalScale();
            // The mask is mirrored for a ball moving left; a ball at rest or without a body gets
            // the normal side.
            scale.x = body && body->Velocity().x < 0 ? -1.0f : 1.0f;
            mask.SetLocalScale(scale);
            srMask->SetEnabled(true);
        }
        StartRoutine(DeactivateMaskAfter(1.0f), "DeactivateMask");
        ballOf->SetInHexHole(true);
        // The ball is marked and the flag set before the controller is told, since that call turns
        // input off and closes this branch.
        control->BallInHexHole(*this, ballOf->GetSceneObject());
        return;
    }
    if (ballInThisHole && holeCollider) {
        // The hole's radius less the ball's, shrunk further by the negative offset.x. A simple
        // hole gives 0.525 - 0.1 - 0.35 = 0.075, a large one 1.185 - 0.18 - 0.35 = 0.655. Below
        // that distance from the shifted centre, the edge mask replaces the plain one, unmirrored.
        const float edge = holeCollider->Radius() + offset.x - ballRadius;
        if (eng::Distance((centre + offset).xy(), at.xy()) < edge) {
            if (srMask) {
                eng::Transform& mask = srMask->GetTransform();
                eng::Vec3 scale = mask.LocalScale();
                scale.x = 1;
                mask.SetLocalScale(scale);
            }
            UpdateMask(true);
        }
    }
}

}  // namespace vindle::classic

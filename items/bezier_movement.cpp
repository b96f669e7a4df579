/*
 * Flies an object along a Bezier curve, one step a frame, by one of two routines. Activate sets up
 * and starts WorldFlight, which works in world positions; RectBezierMovementSequence moves an
 * interface element in local positions and uses targetPosition and controlPoint as it finds them.
 * Both run a timer up to duration, fetch their transform again each frame and stop quietly if it
 * is gone, scale the object by a measured distance, and raise OnMoveFinished at the end.
 */
#include "items/bezier_movement.hpp"

#include <cmath>

#include "core/bezier_curve.hpp"
#include "engine/core/random.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "progression/coin_hud.hpp"

namespace vindle {

namespace {

/// The control point lies behind the stage, so the object flies towards the viewer's eye and
/// back.
constexpr float kControlDepth = -25;

float Pick(const std::vector<float>& offsets) {
    if (offsets.empty())
        return 0;
    // The index has to stay below the size, so this relies on the integer Range leaving out its
    // upper bound.
    return offsets[static_cast<std::size_t>(
        eng::Random::Range(0, static_cast<int>(offsets.size())))];
}

float Norm(float distance, float startDistance) {
    // A flight that starts on its control point (or target) has nothing to measure against.
    if (!(startDistance > 0))
        return 0;
    // A distance beyond the starting one counts as 1, so the scale never goes past startScale.
    return eng::Clamp01(distance / startDistance);
}

}  // namespace

// Without a counter this is the world origin, and a following flight heads there in x and y.
eng::Vec3 BezierMovement::CounterPosition() {
    const CoinHUD* counter = CoinHUD::Instance();
    return counter ? counter->WorldPosition() : eng::Vec3::Zero();
}

void BezierMovement::Activate(eng::Transform& owner, eng::Vec3 target, bool follow,
                              const eng::Vec3* maxScaleOverride) {
    movingTransform = &owner;
    targetPosition = target;
    followTarget = follow;
    // The vertical offset is drawn first.
    const float dy = Pick(controlPointOffset_y);
    const float dx = Pick(controlPointOffset_x);
    const eng::Vec3 p = owner.Position();
    controlPoint = {p.x + dx, p.y + dy, kControlDepth};
    startScale = owner.LocalScale();
    if (maxScaleOverride)
        maxScale = *maxScaleOverride;
    // The earlier flight has to end before the next one starts, or both would move the object from
    // the same fields.
    StopMovement();
    bezierMovement = StartRoutine(WorldFlight(), "BezierMovement");
}

void BezierMovement::StopMovement() {
    StopRoutine(bezierMovement);
    bezierMovement = {};
}

eng::Routine BezierMovement::WorldFlight() {
    eng::Transform* moving = movingTransform.Get();
    if (!moving)
        co_return;
    const eng::Vec3 start = moving->Position();
    const float startDistance = (controlPoint - start).Magnitude();
    float timer = 0;
    for (;;) {
        // Tested before the division by duration, so a zero duration finishes at once without
        // moving. The timer grows after each step: a duration of 1 with frames of 0.3 s places the
        // object at 0, 0.3, 0.6 and 0.9 and then finishes.
        if (!(timer < duration)) {
            // Cleared before the event, so that a listener calling Activate keeps the handle of
            // the flight it starts.
            bezierMovement = {};
            OnMoveFinished.Raise();
            co_return;
        }
        if (!(moving = movingTransform.Get()))
            co_return;
        if (followTarget) {
            const eng::Vec3 counter = CounterPosition();
            // The target follows the counter in x and y only; the depth stays that of the start.
            targetPosition = {counter.x, counter.y, start.z};
        }
        // Worked out from the fixed start and the elapsed time, not from the last position, so a
        // target that moves bends the rest of the path without adding up errors.
        moving->SetPosition(BezierCurve::CalculateBezierPoint(timer / duration, start,
                                                              targetPosition, controlPoint));
        const float dt = eng::Time::DeltaTime();
        timer += dt;
        if (shouldSpin)
            moving->Rotate({0, spinAngle * dt, 0});
        currentDistance = (controlPoint - moving->Position()).Magnitude();
        distanceNorm = Norm(currentDistance, startDistance);
        // The scale is startScale at the full starting distance and nears maxScale close to the
        // control point. With startScale 1, maxScale 2 and distanceNorm 0.25 it is 2 + (1 - 2) x
        // 0.25 = 1.75.
        moving->SetLocalScale(maxScale + (startScale - maxScale) * distanceNorm);
        co_await eng::NextFrame{};
    }
}

eng::Routine BezierMovement::RectBezierMovementSequence() {
    eng::Transform* rect = rectTransform.Get();
    if (!rect)
        co_return;
    const eng::Vec3 local = rect->LocalPosition();
    const eng::Vec3 start{local.x, local.y, 0};
    startScale = rect->LocalScale();
    const float startDistance =
        eng::Vec2(targetPosition.x - start.x, targetPosition.y - start.y).Magnitude();
    float timer = 0;
    for (;;) {
        if (!(timer < duration)) {
            // Raised before the object is switched off, so listeners still find it active.
            OnMoveFinished.Raise();
            GetSceneObject().SetActive(false);
            co_return;
        }
        if (!(rect = rectTransform.Get()))
            co_return;
        const eng::Vec3 point = BezierCurve::CalculateBezierPoint(timer / duration, start,
                                                                  targetPosition, controlPoint);
        // Read each frame and written back, so the curve sets only x and y.
        const float z = rect->LocalPosition().z;
        rect->SetLocalPosition({point.x, point.y, z});
        const float dt = eng::Time::DeltaTime();
        timer += dt;
        if (shouldSpin)
            rect->Rotate({0, 0, spinAngle * dt});
        currentDistance =
            eng::Vec2(targetPosition.x - point.x, targetPosition.y - point.y).Magnitude();
        distanceNorm = Norm(currentDistance, startDistance);
        // Here the distance is to the target, so the element goes from startScale towards minScale
        // as it arrives: from 1 to 0.2, half the distance gives 0.2 + 0.8 x 0.5 = 0.6.
        rect->SetLocalScale(minScale + (startScale - minScale) * distanceNorm);
        co_await eng::NextFrame{};
    }
}

}  // namespace vindle

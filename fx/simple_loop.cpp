/*
 * Moves, turns and scales one transform by several modes that write to it one after another. Awake
 * records the rest position and scale that the circle and the scaling build on, OnEnable redraws
 * the random scale and rotation values, and Update applies each mode that is switched on. The
 * sines and the triangle wave are read from the time since start, while the plain rotation, the
 * circle's angle and the easing advance by the frame time.
 */
#include "fx/simple_loop.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/transform.hpp"
#include "fx/ui_loops.hpp"

namespace vindle {

namespace {

constexpr float kSlowRotationFollowRate = 3;

float Wave(float amount, float speed, float t) {
    return amount * std::sin(t * speed);
}

// dist - |(x mod 2 dist) - dist|, the mod taken downwards so a negative speed still gives a wave
// between 0 and dist; no distance, no wave.
float TriangleWave(float x, float dist) {
    // The negated test also catches a NaN distance. A zero one must not reach std::fmod, which
    // gives NaN for a zero period.
    if (!(dist > 0))
        return 0;
    const float period = 2 * dist;
    float m = std::fmod(x, period);
    // std::fmod keeps the sign of x: with dist 2 and x = -1 it gives -1, which becomes 3 here, and
    // the result is 2 - |3 - 2| = 1.
    if (m < 0)
        m += period;
    return dist - std::fabs(m - dist);
}

}  // namespace

void SimpleLoop::Awake() {
    const eng::Transform& t = GetTransform();
    centre = t.LocalPosition();
    startScale = t.LocalScale().x;
    if (randomValue)
        y_value = eng::Random::Range(minValue, maxValue);
    if (randomMovementSpeed)
        y_speed = eng::Random::Range(minSpeed, maxSpeed);
}

void SimpleLoop::OnEnable() {
    if (randomScale) {
        scaleAmount = eng::Random::Range(minScale, maxScale);
        scaleSpeed = eng::Random::Range(minScaleSpeed, maxScaleSpeed);
    }
    if (randomRotation) {
        // With an empty list curRot_Z and rot_Z_Speed keep the values they had.
        if (rotations.empty()) {
            eng::Log::Error("SimpleLoop '{}': randomRotation has no rotations to choose from",
                            Name());
        } else {
            const int pick = eng::Random::Range(0, static_cast<int>(rotations.size()));
            curRot_Z = rotations[static_cast<std::size_t>(pick)];
            rot_Z_Speed = eng::Random::Range(minRotSpeed, maxRotSpeed);
        }
    }
}

void SimpleLoop::Update() {
    eng::Transform& t = GetTransform();
    const float dt = eng::Time::DeltaTime();
    const float now = eng::Time::TimeSinceStart();
    if (rotate)
        t.Rotate(eng::Vec3{xRot, yRot, zRot} * (rotateSpeed * dt));
    if (pingPong)
        t.SetLocalPosition({0, startYpos - TriangleWave(now * pingPongSpeed, dist), 0});
    if (circularMotion) {
        // Angle 0 is straight above the centre, and a positive motionSpeed runs clockwise from
        // there, since x takes the sine and y the cosine.
        angle += motionSpeed * dt;
        t.SetLocalPosition(
            {centre.x + radius * std::sin(angle), centre.y + radius * std::cos(angle), 0});
    }
    if (sineRotation) {
        const eng::Quat target =
            eng::Quat::Euler(Wave(curRot_X, rot_X_Speed, now), Wave(curRot_Y, rot_Y_Speed, now),
                             Wave(curRot_Z, rot_Z_Speed, now));
        const float rate = lerpRotation ? kSlowRotationFollowRate : kRotationFollowRate;
        // The share of the remaining turn taken this frame: at 60 frames a second it is 0.5 at the
        // normal rate and 0.05 with lerpRotation.
        t.SetLocalRotation(eng::Slerp(t.LocalRotation(), target, dt * rate));
    }
    if (movement)
        t.SetLocalPosition(
            {0, Wave(y_value, y_speed, now), start_z_pos + Wave(z_value, z_speed, now)});
    if (scale) {
        currentScale = Wave(scaleAmount, scaleSpeed, now);
        t.SetLocalScale({startScale + currentScale, startScale + currentScale, 1});
    }
}

}  // namespace vindle

/*
 * Computes each motion from the game clock and writes it to the transform held by the shared base.
 * Awake settles which transform that is; each Update fetches it again and does nothing once it is
 * gone. The sine motions work from the time since start, while the circle and the spinner add up
 * frame times.
 */
#include "fx/ui_loops.hpp"

#include <cmath>

#include "engine/scene/time.hpp"

namespace vindle {

namespace {

float Wave(float amount, float speed) {
    return amount * std::sin(eng::Time::TimeSinceStart() * speed);
}

void FollowRotation(eng::Transform& transform, eng::Quat target) {
    // At 60 frames a second each frame covers half of the remaining turn, at 120 a quarter.
    transform.SetLocalRotation(eng::Slerp(transform.LocalRotation(), target,
                                          eng::Time::DeltaTime() * kRotationFollowRate));
}

}  // namespace

void UILoop::Awake() {
    if (!thisTransform)
        thisTransform = &GetTransform();
}

void UILoopCircle::Awake() {
    // The base goes first because it fills in thisTransform; without it an element with none set
    // would find nothing driven here and keep a zero centre.
    UILoop::Awake();
    if (const eng::Transform* t = Driven())
        centre = t->LocalPosition();
}

void UILoopCircle::Update() {
    eng::Transform* t = Driven();
    if (!t)
        return;
    angle += speed * eng::Time::DeltaTime();
    t->SetLocalPosition(
        {centre.x + radius * std::sin(angle), centre.y + radius * std::cos(angle), 0});
}

eng::Vec3 UILoopSines::Sines() const {
    return {Wave(x, x_speed), Wave(y, y_speed), Wave(z, z_speed)};
}

void UILoopPosition::Update() {
    if (eng::Transform* t = Driven())
        t->SetLocalPosition(Sines());
}

void UILoopRotation::Update() {
    eng::Transform* t = Driven();
    if (!t)
        return;
    targetRotation = eng::Quat::Euler(Sines());
    FollowRotation(*t, targetRotation);
}

void UILoopScale::Update() {
    eng::Transform* t = Driven();
    if (!t)
        return;
    currentScale = Wave(scaleAmount, speed);
    // With startScale 1 and scaleAmount 0.1 the element breathes between 0.9 and 1.1.
    t->SetLocalScale({startScale + currentScale, startScale + currentScale, 1});
}

void UISpinner::Update() {
    if (eng::Transform* t = Driven())
        t->Rotate({0, 0, speed * eng::Time::DeltaTime()});
}

void Wiggle::Update() {
    eng::Transform* t = Driven();
    if (!t)
        return;
    const eng::Quat q = t->LocalRotation();
    FollowRotation(*t, eng::Quat::Euler(q.x, q.y, Wave(wiggleAmount, wiggleSpeed)));
}

}  // namespace vindle

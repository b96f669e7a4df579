/*
 * Collects ball colliders from trigger callbacks and decides their fate in the fixed step. The
 * stay callback fills the list, the exit callback removes balls that left without going in, and
 * FixedUpdate compares each tracked ball with two distances. A ball that is in gets marked and
 * reported to the controller, which checks whether the level is over. All of this stops while
 * input is off; the second class moves a hole until a ball is taken.
 */
#include "classic/home_hole_behaviour.hpp"

#include <algorithm>

#include "classic/ball_behaviour.hpp"
#include "classic/body_states.hpp"
#include "classic/control.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/transform.hpp"

namespace vindle::classic {

namespace {

bool Accepting() {
    const Control* control = ControlStatic::getInstance();
    return control && control->canControl;
}

BallBehaviour* BallOf(const eng::Collider2D& collider) {
    return collider.GetSceneObject().GetComponentInParent<BallBehaviour>(true);
}

}  // namespace

void HomeHoleBehaviour::OnTriggerStay2D(eng::Collider2D& other) {
    if (!other.GetSceneObject().CompareTag("Ball") || !Accepting())
        return;
    const eng::Ref<eng::Collider2D> entry(&other);
    // The stay callback repeats while the ball remains inside, so an entry is added only if it is
    // not there yet.
    if (std::find(balls.begin(), balls.end(), entry) == balls.end())
        balls.push_back(entry);
}

void HomeHoleBehaviour::OnTriggerExit2D(eng::Collider2D& other) {
    if (!other.GetSceneObject().CompareTag("Ball") || !Accepting())
        return;
    const BallBehaviour* ballOf = BallOf(other);
    if (ballOf && ballOf->inHole())
        return;
    const eng::Ref<eng::Collider2D> entry(&other);
    // The search runs from the back. A reverse iterator's base lies one element further on, so
    // std::next is needed to erase the found entry and not its neighbour.
    auto last = std::find(balls.rbegin(), balls.rend(), entry);
    if (last != balls.rend())
        balls.erase(std::next(last).base());
}

void HomeHoleBehaviour::FixedUpdate() {
    if (!Accepting())
        return;
    const eng::Vec3 centre = GetTransform().Position();
    // By index and checked each time: a ball in the hole may end the level, which clears lists.
    for (std::size_t i = 0; i < balls.size() && Accepting(); ++i) {
        eng::Collider2D* collider = balls[i].Get();
        if (!collider)
            continue;
        BallBehaviour* ballOf = BallOf(*collider);
        if (!ballOf || ballOf->inHole())
            continue;
        const float d = eng::Distance(collider->GetTransform().Position().xy(), centre.xy());
        eng::Rigidbody2D* body = collider->AttachedRigidbody();
        // A ball is claimed once, by the first hole to set homeHole. At 0.16 it is only taken; at
        // 0.1 it passes both tests in the same step and is in at once.
        if (d < kTakeDistance && !ballOf->homeHole) {
            ballOf->homeHole = this;
            if (body)
                MakeKinematic(*body);
            // The hole stops so that its centre does not move away from the ball it has taken.
            if (auto* moving = GetSceneObject().GetComponent<HomeHoleMoving>())
                moving->isMove = false;
        }
        if (d < kInDistance) {
            if (body)
                MakeDynamic(*body);
            BallInHole(*collider);
        }
    }
}

// The ball must be marked first: the controller looks at every player ball, this one included, and
// would otherwise find it still outside.
void HomeHoleBehaviour::BallInHole(eng::Collider2D& ballCollider) {
    if (BallBehaviour* ballOf = BallOf(ballCollider))
        ballOf->SetInHole(true);
    if (Control* control = ControlStatic::getInstance())
        control->BallInHomeHole(*this);
}

void HomeHoleMoving::Update() {
    if (!isMove)
        return;
    const float step = eng::Time::DeltaTime() * speed;
    time = std::clamp(inverse ? time - step : time + step, 0.0f, 1.0f);
    // Smooth easing, slow at both ends: time 0.25 gives 0.1875 - 0.03125 = 0.15625 of the path,
    // and 0.5 gives exactly half.
    const float s = 3 * time * time - 2 * time * time * time;
    GetTransform().SetPosition(pointA + (pointB - pointA) * s);
    // Exact comparison works because the clamp returns the bounds themselves.
    if (time == 1.0f || time == 0.0f)
        inverse = !inverse;
}

}  // namespace vindle::classic

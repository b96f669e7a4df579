/*
 * Draws the ball's body toward the goal hole held in homeHole and switches its collider between
 * solid and trigger as the hole states change.
 */
#include "classic/ball_behaviour.hpp"

#include "classic/home_hole_behaviour.hpp"

namespace vindle::classic {

void BallBehaviour::SetInHole(bool value) {
    inHole_ = value;
    if (ballCollider)
        ballCollider->SetIsTrigger(value);
    if (value)
        homeHole.Reset();
}

void BallBehaviour::SetInHexHole(bool value) {
    inHexHole_ = value;
    if (ballCollider)
        ballCollider->SetIsTrigger(value);
}

void BallBehaviour::DisableAnimator() {
    if (animator)
        animator->SetEnabled(false);
}

void BallBehaviour::Update() {
    if (inHole_ || !homeHole || !body)
        return;
    const eng::Vec3 current = body->Position();
    const eng::Vec3 target = homeHole->GetTransform().Position() - eng::Vec3{0, 0.1f, 0};
    // The remaining gap halves on each update, so 0.8 becomes 0.4, then 0.2. It never quite closes
    // by itself; SetInHole(true) ends the glide.
    body->SetPosition(current + (target - current) * 0.5f);
}

const eng::MessageTable& BallBehaviour::Messages() const {
    static constexpr eng::MessageTable::Entry entries[] = {
        eng::Message<&BallBehaviour::DisableAnimator>("DisableAnimator"),
    };
    static constexpr eng::MessageTable table{entries};
    return table;
}

}  // namespace vindle::classic

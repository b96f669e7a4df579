/*
 * Hands a collectible its overlap when contact with the collect area begins, and marks every
 * contact so that the ball, which shares the body and sees it next, can tell it from its own.
 * Enable and radius calls have no effect until Awake has found the collider.
 */
#include "play/ball_collectible_assist.hpp"

#include "core/contact_contracts.hpp"
#include "engine/scene/scene_object.hpp"
#include "play/ball.hpp"

namespace vindle {

void BallCollectibleAssist::Awake() {
    collider = GetSceneObject().GetComponent<eng::CircleCollider2D>();
}

void BallCollectibleAssist::EnableCollectibleAssist(bool enable) {
    if (collider)
        collider->SetEnabled(enable);
}

void BallCollectibleAssist::SetRadius(float radius) {
    if (collider)
        collider->SetRadius(radius);
}

float BallCollectibleAssist::Radius() const {
    return collider ? collider->Radius() : 0.0f;
}

void BallCollectibleAssist::Claim(const eng::Collider2D& other) {
    if (ball)
        ball->collectAreaContact_ = &other;
}

void BallCollectibleAssist::OnTriggerEnter2D(eng::Collider2D& other) {
    // The same contact goes on to the ball's object, which shares our body.
    Claim(other);
    if (!ball)
        return;
    auto* target = other.GetSceneObject().GetComponentInParent<IBallOverlappable>();
    if (target && target->CanOverlap())
        target->OnBallOverlap(*ball);
}

// Only marks the contact: an item whose CanOverlap was false on entry is not asked again while it
// stays inside.
void BallCollectibleAssist::OnTriggerStay2D(eng::Collider2D& other) {
    Claim(other);
}

void BallCollectibleAssist::OnTriggerExit2D(eng::Collider2D& other) {
    Claim(other);
}

}  // namespace vindle

#pragma once
// BallCollectibleAssist: the ball's collect area, a larger trigger on a child of the ball that
// hands overlaps to collectibles (IBallOverlappable) whenever its contact begins. It does not
// look at the ball's IsInteractable; switching its collider off is what stops it.
//
// Keep its object active: the ball tells its own contacts from the collect area's by this
// component seeing them first.

#include "engine/physics/circle_collider_2d.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"

namespace vindle {

class Ball;

class BallCollectibleAssist final : public eng::Component {
public:
    /// Taken from its own object when it wakes.
    eng::Ref<eng::CircleCollider2D> collider;
    /// Set when the ball starts.
    eng::Ref<Ball> ball;

    void EnableCollectibleAssist(bool enable);
    void SetRadius(float radius);
    float Radius() const;

protected:
    void Awake() override;
    void OnTriggerEnter2D(eng::Collider2D& other) override;
    void OnTriggerStay2D(eng::Collider2D& other) override;
    void OnTriggerExit2D(eng::Collider2D& other) override;

private:
    void Claim(const eng::Collider2D& other);
};

}  // namespace vindle

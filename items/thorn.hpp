#pragma once
// Thorn: a spike that kills the ball on touch (an Obstacle death), then hides until the level's
// objects are reset.

#include "engine/physics/collider_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/ref.hpp"
#include "levels/level_object_base.hpp"

namespace vindle {

class Thorn final : public LevelObjectBase {
public:
    eng::Ref<eng::Renderer> thornRenderer;
    eng::Ref<eng::Collider2D> thornCollider;

    void OnBallEnter(Ball& ball) override;
    void OnBallStay(Ball& /*ball*/) override {}
    /// The stored placement, then shown and deadly again.
    void ResetLevelObject() override;
};

}  // namespace vindle

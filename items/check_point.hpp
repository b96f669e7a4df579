#pragma once
// CheckPoint: a level object standing across the stage at one height. The ball reaching it makes
// it the attempt's respawn point (CheckPointManager) and banks the coins so far; its lamps and
// label flash once its flag has flown from the ball to its pole. It fires once per activation:
// resets after deaths do not switch it on again. A ball that arrives through the air (the board
// away after a bumper or a launcher) gets its board back under it.

#include "engine/physics/box_collider_2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/ref.hpp"
#include "items/checkpoint_visuals.hpp"
#include "levels/level_object_base.hpp"

namespace vindle {

class CheckPoint final : public LevelObjectBase {
public:
    /// The upward push a ball arriving through the air gets, and the delay before the board
    /// pops in under it.
    static constexpr float kCatchImpulse = 3.75f;
    static constexpr float kBoardDelay = 0.2f;

    eng::Ref<eng::SpriteRenderer> spriteRenderer;
    eng::Ref<CheckpointVisuals> visuals;

    void OnBallEnter(Ball& ball) override;
    void OnBallStay(Ball& /*ball*/) override {}

protected:
    void Awake() override;
    void OnEnable() override;
};

}  // namespace vindle

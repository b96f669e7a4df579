#pragma once
// Peg: a pop-up peg that rises and sinks on its own timers. Up, it blocks the ball and holds the
// board's push like a barrier; down, it does neither, and it cannot rise while the board is over
// it. A template with fixedPegUp keeps it up for good ("FixedPeg").
//
//   Peg           the level object, with an always-on trigger so the board is felt over a
//                 lowered peg too
//     Body        pegTransform: scaled between disabledScale and enabledScale, with the solid
//                 circle (on only while up) and the peg's picture
//       Shadow    shown while the peg stands above its lowered size

#include "core/contact_contracts.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"
#include "levels/level_object_base.hpp"

namespace vindle {

class Peg final : public LevelObjectBase, public IPlatformInteractable {
public:
    bool isEnabled = false;
    float enabledTime = 0;
    float disabledTime = 0;
    bool fixedPegUp = false;
    bool canMove = true;
    eng::Vec3 currentScale{1, 0.1f, 1};
    eng::Vec3 disabledScale{1, 0.1f, 1};
    eng::Vec3 enabledScale{1, 7, 1};
    eng::Ref<eng::CircleCollider2D> pegCollider;
    /// Shown while the peg casts a shadow.
    eng::Ref<eng::Renderer> pegShadow;
    eng::Ref<eng::Transform> pegTransform;
    /// Scale units per second.
    float scaleSpeed = 100;
    float timer = 0;

    /// The peg stands above its lowered size.
    bool CastsShadows() const { return castsShadows_; }

    void ParseParameters() override;
    /// Down, its timer from 0.
    void ResetLevelObject() override;

    void OnPlatformEnter(Platform& platform) override;
    void OnPlatformStay(Platform& platform) override;
    void OnPlatformExit(Platform& platform) override;
    void OnBallEnter(Ball& /*ball*/) override {}
    void OnBallStay(Ball& /*ball*/) override {}

    static constexpr auto kMembers =
        eng::Members(eng::Member("EnabledTime", &Peg::enabledTime).Default(0.0f),
                     eng::Member("DisabledTime", &Peg::disabledTime).Default(0.0f));
    SerializedParameterList SerializedParameters() const override {
        return SerializedParametersOf<Peg>();
    }

protected:
    void Update() override;

private:
    bool castsShadows_ = false;
};

}  // namespace vindle

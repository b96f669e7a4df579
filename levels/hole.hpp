#pragma once
// Hole: a placed hole, the level's target or a trap. The ball's contacts reach its child
// HoleTrigger, which decides the fall; the hole itself only answers whether it wins the level
// and opens its trigger again on every reset.

#include "core/contact_contracts.hpp"
#include "engine/scene/ref.hpp"
#include "levels/hole_trigger.hpp"
#include "levels/hole_types.hpp"
#include "levels/level_object_base.hpp"

namespace vindle {

class Hole final : public LevelObjectBase, public ILevelTarget {
public:
    vindle::HoleSize holeSize = vindle::HoleSize::Small;
    eng::Ref<HoleTrigger> holeTrigger;

    /// The size class; the booster bar scales its highlight by it.
    vindle::HoleSize GetHoleSize() const { return holeSize; }

    /// A target hole with its trigger.
    bool IsLevelTarget() const override;
    eng::Transform& TargetTransform() const override { return GetTransform(); }

    void OnBallEnter(Ball& /*ball*/) override {}
    void OnBallStay(Ball& /*ball*/) override {}
    /// The stored placement, then the plug removed and the hole open.
    void ResetLevelObject() override;
};

}  // namespace vindle

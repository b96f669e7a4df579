/*
 * Answers through the hole's trigger: without one the hole is no target, and a reset restores only
 * the placement.
 */
#include "levels/hole.hpp"

namespace vindle {

bool Hole::IsLevelTarget() const {
    const HoleTrigger* trigger = holeTrigger.Get();
    return trigger && trigger->holeType == HoleType::Target;
}

void Hole::ResetLevelObject() {
    LevelObjectBase::ResetLevelObject();
    if (HoleTrigger* trigger = holeTrigger.Get())
        trigger->DisableBarrier();
}

}  // namespace vindle

/*
 * Holds the owner's anchor weakly; the anchor stores the level's address and dies with it,
 * yielding null afterwards.
 */
#include "levels/level_apex.hpp"

#include "levels/level.hpp"

namespace vindle {

LevelApex::LevelApex(const Level& owner, eng::Vec3 position)
    : apexObjectPosition(position), owningLevel_(owner.anchor_) {}

Level* LevelApex::OwningLevel() const {
    const std::shared_ptr<Level* const> level = owningLevel_.lock();
    return level ? *level : nullptr;
}

}  // namespace vindle

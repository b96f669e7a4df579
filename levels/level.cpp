#include "levels/level.hpp"

#include <vector>

namespace vindle {

void Level::AddLevelObject(LevelObjectBase& levelObject) {
    levelObjects_.emplace_back(&levelObject);
    levelObject.SetOwningLevel(this);
}

void Level::RemoveLevelObject(const LevelObjectBase& levelObject) {
    // Compared by handle: during its destroy hook the object already reads as gone.
    const eng::ObjectHandle handle = levelObject.Handle();
    std::erase_if(levelObjects_, [handle](const eng::Ref<LevelObjectBase>& object) {
        return object.Handle() == handle;
    });
}

}  // namespace vindle

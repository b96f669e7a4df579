#pragma once
// Level: the runtime level that owns the objects placed from a level file.
//
// Not copyable or movable: its objects hold a weak link to it, which reads as none once the
// level is gone (a pooled object outlives the level that last used it).

#include <memory>
#include <vector>

#include "engine/scene/ref.hpp"
#include "levels/level_object_base.hpp"

namespace vindle {

class Level {
public:
    Level() = default;
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    /// In build order.
    const std::vector<eng::Ref<LevelObjectBase>>& LevelObjects() const { return levelObjects_; }
    /// Appends the object and makes this level its owner.
    void AddLevelObject(LevelObjectBase& levelObject);
    /// Takes the object out of the list (a destroyed object leaves its level this way).
    void RemoveLevelObject(const LevelObjectBase& levelObject);

private:
    friend class LevelObjectBase;

    std::vector<eng::Ref<LevelObjectBase>> levelObjects_;
    std::shared_ptr<Level* const> anchor_ = std::make_shared<Level* const>(this);
};

}  // namespace vindle

#pragma once
// LevelObjectPoolHolder: the pool's store for one level-object template, on the scene object
// "<key>_Parent" under "Pool_Root". Every instance is made as a child of it and stays there,
// in use or not; a level only moves it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory_resource>

#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/templates.hpp"

namespace vindle {

class LevelObjectBase;

class LevelObjectPoolHolder final : public eng::Component {
public:
    /// The template the instances are made from.
    eng::Template* Prefab() const { return prefab_; }
    void SetPrefab(eng::Template& prefab) { prefab_ = &prefab; }

    /// A new instance under this holder, switched off and not yet in either set. Throws
    /// std::logic_error (and leaves nothing behind) when the template makes no level object.
    LevelObjectBase& CreateInstance();

    /// The free instance that has waited longest (so reuse is the same on every run), or a
    /// new one when none is free; it moves to the active set. Not switched on.
    LevelObjectBase& TakeInstance();
    /// Whether the instance is handed out from this holder.
    bool IsActive(const LevelObjectBase& instance) const;
    /// Active to free; false when the instance was not handed out from here.
    bool Release(LevelObjectBase& instance);
    /// Out of both sets (it is about to be destroyed); false when it was not handed out.
    bool Forget(const LevelObjectBase& instance);
    void AddInactive(LevelObjectBase& instance);
    /// Drops the entries of instances destroyed from outside.
    void DropDestroyed();

    /// Handed-out instances by creation order, keyed by object id; entries may read as gone.
    const std::pmr::map<std::uint64_t, eng::Ref<LevelObjectBase>>& ActiveObjects() const {
        return activeObjects_;
    }
    /// Free instances, next to be reused first; entries may read as gone.
    const std::pmr::deque<eng::Ref<LevelObjectBase>>& InactiveObjects() const {
        return inactiveObjects_;
    }

private:
    eng::Template* prefab_ = nullptr;
    // Both sets take their nodes from here and give them back, so handing out and taking back
    // instances allocates nothing once the holder has held that many.
    std::pmr::unsynchronized_pool_resource memory_;
    std::pmr::map<std::uint64_t, eng::Ref<LevelObjectBase>> activeObjects_{&memory_};
    std::pmr::deque<eng::Ref<LevelObjectBase>> inactiveObjects_{&memory_};
};

}  // namespace vindle

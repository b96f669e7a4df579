#pragma once
// LevelObjectPool: switched-off instances of every level-object template, so that building and
// clearing levels and endless chunks does not make and destroy objects each time.
//
// Built from the templates of the folders "Holes", "Items" and "Obstacles" (in that order, each
// sorted by name). A template's pool key is the category of its name (not of its folder) + "_"
// + its name: "Holes_TargetHole", "Items_Coin"; the first template with a key wins. A placed
// object asks by its record's Category and Name. Instances that received behaviours from level
// data are destroyed when they come back instead of being reused, so that no behaviour
// survives into another level.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/event.hpp"
#include "engine/scene/ref.hpp"
#include "levels/object_pool_capacity.hpp"

namespace vindle {

class LevelObjectBase;
class LevelObjectPoolHolder;
class PoolRoot;

class LevelObjectPool {
public:
    /// Creates "Pool_Root" in the current scene and, per template, its holder with the
    /// template's capacity of switched-off instances. Needs a running engine.
    explicit LevelObjectPool(std::span<const ObjectPoolCapacity> capacities);
    /// Destroys "Pool_Root" with every instance: levels hold their pool, so none is in use.
    ~LevelObjectPool();
    LevelObjectPool(const LevelObjectPool&) = delete;
    LevelObjectPool& operator=(const LevelObjectPool&) = delete;

    /// category + "_" + name.
    static std::string PoolKey(std::string_view category, std::string_view name);

    /// A free instance of the template with key category + "_" + name, made when none is free
    /// (the pool grows and never shrinks), now marked in use and, with `setActive`, switched
    /// on. Throws std::invalid_argument "No pool of <key> name was registered" for a key
    /// without a holder, and std::logic_error once the pool's root is gone.
    LevelObjectBase& Get(std::string_view name, std::string_view category, bool setActive);

    /// Takes an instance back by its own key: switched off and free again, or destroyed when
    /// it carries behaviours. It no longer belongs to any level. An instance that is not in
    /// use (returned already, or never handed out) is left alone. Throws like Get for a key
    /// without a holder.
    void ReturnToPool(LevelObjectBase& levelObject);
    /// As ReturnToPool, but false instead of throwing for a key without a holder.
    bool TryReturnToPool(LevelObjectBase& levelObject);
    /// Takes back every instance in use, holder by holder.
    void ReturnAllToPool();

    /// None once "Pool_Root" has been destroyed; the pool is then dead.
    PoolRoot* RootObject() const;
    /// The holder registered under `key`, or none.
    LevelObjectPoolHolder* FindHolder(std::string_view key) const;

private:
    LevelObjectPoolHolder& HolderFor(const std::string& key) const;
    /// PoolKey in a buffer kept for its room, for the look-ups of every build and clear.
    const std::string& Key(std::string_view category, std::string_view name) const;
    static void Return(LevelObjectPoolHolder& holder, LevelObjectBase& levelObject);

    std::map<std::string, eng::Ref<LevelObjectPoolHolder>, std::less<>> poolTable_;
    /// ReturnAllToPool's list of one holder's instances, kept for its room.
    std::vector<eng::Ref<LevelObjectBase>> returning_;
    mutable std::string key_;
    eng::Ref<PoolRoot> rootObject_;
    eng::Subscription rootDestroyed_;
};

}  // namespace vindle

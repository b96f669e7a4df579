/*
 * Builds one holder of ready instances for each level object template and lends them to levels.
 * Everything hangs under one root object, which the pool destroys with itself unless it is already
 * gone. Get and the return methods find a holder by a key of category and template name, worked
 * out again from the instance's own name when it comes back. The ways back all end in Return,
 * which either stores the instance or destroys it.
 */
#include "levels/level_object_pool.hpp"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/item_catalogue.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/world.hpp"
#include "levels/level_loader.hpp"
#include "levels/level_object_base.hpp"
#include "levels/level_object_pool_holder.hpp"
#include "levels/pool_root.hpp"

namespace vindle {

namespace {

// The name of the template an instance was made from: its object's name up to "(".
std::string_view PrefabNameOf(const LevelObjectBase& levelObject) {
    // The view points into the object's own name, so it must not outlive the object or a rename.
    const std::string_view name = levelObject.GetSceneObject().Name();
    return name.substr(0, name.find('('));
}

bool CarriesBehaviors(const LevelObjectBase& levelObject) {
    for (const auto& behavior : levelObject.AttachedBehaviors()) {
        // Entries whose behaviour has been destroyed do not count.
        if (behavior)
            return true;
    }
    return false;
}

}  // namespace

LevelObjectPool::LevelObjectPool(std::span<const ObjectPoolCapacity> capacities) {
    eng::SceneObject& root = eng::CreateObject("Pool_Root");
    PoolRoot& poolRoot = root.AddComponent<PoolRoot>();
    rootObject_ = &poolRoot;
    // If the root is destroyed first, this clears the reference, and the destructor then has
    // nothing left to destroy.
    rootDestroyed_ = poolRoot.OnDestroyed.Add([this] { rootObject_.Reset(); });

    for (ItemCategory category : kItemCategories) {
        for (eng::Template* prefab : eng::Templates::LoadAll(CategoryFolder(category))) {
            const std::string_view name = prefab->Name();
            // The category comes from the name and not from the folder being read, because
            // ReturnToPool derives it the same way and both must arrive at the same key.
            std::string key = PoolKey(LevelLoader::GetCategoryForObject(name), name);
            // The first template with a key wins; a later duplicate gets no holder.
            if (poolTable_.contains(key))
                continue;
            eng::SceneObject& holderObject =
                eng::CreateObject(key + "_Parent", &root.GetTransform());
            auto& holder = holderObject.AddComponent<LevelObjectPoolHolder>();
            holder.SetPrefab(*prefab);
            // A capacity of zero creates nothing up front, yet the holder is still entered in the
            // table.
            const int capacity = GetPoolCapacity(capacities, name);
            try {
                for (int i = 0; i < capacity; ++i)
                    holder.AddInactive(holder.CreateInstance());
            } catch (const std::exception& e) {
                // A template that is no level object, or whose builder fails: the other
                // templates still get their pools.
                eng::Log::Error("Level object pool: {}; no pool for '{}'", e.what(), key);
                // Takes down the half-filled holder. Its key never enters the table, so Get for
                // this name throws.
                eng::DestroyImmediate(holderObject);
                continue;
            }
            poolTable_.emplace(std::move(key), &holder);
        }
    }
}

LevelObjectPool::~LevelObjectPool() {
    // A replaced pool that no level holds any more takes its instances with it.
    if (PoolRoot* root = rootObject_.Get())
        eng::Destroy(root->GetSceneObject());
}

std::string LevelObjectPool::PoolKey(std::string_view category, std::string_view name) {
    std::string key;
    key.reserve(category.size() + 1 + name.size());
    key.append(category).append("_").append(name);
    return key;
}

LevelObjectBase& LevelObjectPool::Get(std::string_view name, std::string_view category,
                                      bool setActive) {
    // An unknown name throws here, before an instance is taken.
    LevelObjectPoolHolder& holder = HolderFor(Key(category, name));
    LevelObjectBase& instance = holder.TakeInstance();
    // When setActive is false, activation is left to the caller; LevelObjectBase::ResetLevelObject
    // also does it.
    if (setActive)
        instance.GetSceneObject().SetActive(true);
    return instance;
}

void LevelObjectPool::ReturnToPool(LevelObjectBase& levelObject) {
    const std::string_view name = PrefabNameOf(levelObject);
    // Throws for an object whose name has no pool, where TryReturnToPool answers false.
    Return(HolderFor(Key(LevelLoader::GetCategoryForObject(name), name)), levelObject);
}

bool LevelObjectPool::TryReturnToPool(LevelObjectBase& levelObject) {
    const std::string_view name = PrefabNameOf(levelObject);
    const auto it = poolTable_.find(Key(LevelLoader::GetCategoryForObject(name), name));
    if (it == poolTable_.end())
        return false;
    // A known name whose holder is gone still gives true, though nothing is returned.
    if (LevelObjectPoolHolder* holder = it->second.Get())
        Return(*holder, levelObject);
    return true;
}

void LevelObjectPool::ReturnAllToPool() {
    for (const auto& [key, holderRef] : poolTable_) {
        LevelObjectPoolHolder* holder = holderRef.Get();
        if (!holder)
            continue;
        // A copy: returning changes the set.
        returning_.clear();
        for (const auto& [id, instance] : holder->ActiveObjects())
            returning_.push_back(instance);
        for (const auto& instance : returning_) {
            // An instance may have been destroyed since it was listed, so each reference is tested
            // again.
            if (LevelObjectBase* levelObject = instance.Get())
                Return(*holder, *levelObject);
        }
        holder->DropDestroyed();
    }
    returning_.clear();
}

const std::string& LevelObjectPool::Key(std::string_view category, std::string_view name) const {
    // Reuses one buffer to spare an allocation per lookup. The result holds only until the next
    // call to Key, so finish the lookup first or copy it; PoolKey gives a string of its own.
    key_.assign(category).append("_").append(name);
    return key_;
}

PoolRoot* LevelObjectPool::RootObject() const {
    return rootObject_.Get();
}

LevelObjectPoolHolder* LevelObjectPool::FindHolder(std::string_view key) const {
    const auto it = poolTable_.find(key);
    // Null means either that the key is unknown or that its holder has been destroyed.
    return it == poolTable_.end() ? nullptr : it->second.Get();
}

LevelObjectPoolHolder& LevelObjectPool::HolderFor(const std::string& key) const {
    const auto it = poolTable_.find(key);
    // An unknown key and a lost holder throw different types. std::invalid_argument derives from
    // std::logic_error, so a caller telling them apart must catch it first.
    if (it == poolTable_.end())
        throw std::invalid_argument("No pool of " + key + " name was registered");
    LevelObjectPoolHolder* holder = it->second.Get();
    if (!holder)
        throw std::logic_error("The level object pool of " + key + " is gone with its root");
    return *holder;
}

void LevelObjectPool::Return(LevelObjectPoolHolder& holder, LevelObjectBase& levelObject) {
    // Not in use: returned already (a level cleared after everything came back) or never ours.
    if (!eng::IsAlive(&levelObject) || !holder.IsActive(levelObject))
        return;
    // Cleared before any destruction, so that LevelObjectBase::OnDestroy finds no level and does
    // not change the level's object list while it is being returned.
    levelObject.SetOwningLevel(nullptr);
    // Behaviours are attached for one level's record. An instance that still carries one is
    // destroyed instead of stored, or the next level to take it would inherit that behaviour.
    if (CarriesBehaviors(levelObject)) {
        holder.Forget(levelObject);
        eng::Destroy(levelObject.GetSceneObject());
        return;
    }
    levelObject.GetSceneObject().SetActive(false);
    holder.Release(levelObject);
}

}  // namespace vindle

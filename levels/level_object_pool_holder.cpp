/*
 * Moves the instances of one template between a map of handed-out ones and a queue of free ones.
 * TakeInstance draws from the front of the queue, or makes an instance when the queue yields none,
 * and Release puts it at the back. CreateInstance and Forget leave an instance in neither set, so
 * the caller has to file or destroy it.
 */
#include "levels/level_object_pool_holder.hpp"

#include <stdexcept>
#include <string>

#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "levels/level_object_base.hpp"

namespace vindle {

LevelObjectBase& LevelObjectPoolHolder::CreateInstance() {
    if (!prefab_)
        throw std::logic_error("Pool holder '" + Name() + "' has no template");
    eng::SceneObject& instance = eng::Instantiate(*prefab_, &GetTransform(), false);
    auto* levelObject = instance.GetComponent<LevelObjectBase>();
    if (!levelObject) {
        // The instance already hangs under the holder here, so a throw without this would leave it
        // there in neither set.
        eng::DestroyImmediate(instance);
        throw std::logic_error("Template '" + prefab_->Path() + "' makes no level object");
    }
    return *levelObject;
}

LevelObjectBase& LevelObjectPoolHolder::TakeInstance() {
    LevelObjectBase* instance = nullptr;
    // Instances destroyed from outside (the editor removing an object) are skipped.
    while (!instance && !inactiveObjects_.empty()) {
        instance = inactiveObjects_.front().Get();
        inactiveObjects_.pop_front();
    }
    if (!instance)
        instance = &CreateInstance();
    activeObjects_.emplace(instance->Id(), instance);
    return *instance;
}

bool LevelObjectPoolHolder::IsActive(const LevelObjectBase& instance) const {
    const auto it = activeObjects_.find(instance.Id());
    return it != activeObjects_.end() && it->second.Handle() == instance.Handle();
}

bool LevelObjectPoolHolder::Release(LevelObjectBase& instance) {
    // Forget erases the entry, so a second Release of the same instance fails here and cannot
    // queue it twice.
    if (!Forget(instance))
        return false;
    inactiveObjects_.emplace_back(&instance);
    return true;
}

bool LevelObjectPoolHolder::Forget(const LevelObjectBase& instance) {
    const auto it = activeObjects_.find(instance.Id());
    if (it == activeObjects_.end() || it->second.Handle() != instance.Handle())
        return false;
    activeObjects_.erase(it);
    return true;
}

// Neither set is checked: the instance must be in neither, like one fresh from CreateInstance.
void LevelObjectPoolHolder::AddInactive(LevelObjectBase& instance) {
    inactiveObjects_.emplace_back(&instance);
}

void LevelObjectPoolHolder::DropDestroyed() {
    std::erase_if(activeObjects_, [](const auto& entry) { return !entry.second; });
    std::erase_if(inactiveObjects_, [](const auto& instance) { return !instance; });
}

}  // namespace vindle

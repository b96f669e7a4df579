/*
 * Holds the non-template part of SceneObject; activation and attaching go through EngineState.
 */
#include "engine/scene/scene_object.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/component_registry.hpp"
#include "engine/scene/engine_state.hpp"

namespace eng {

void SceneObject::SetLayer(int layer) {
    // Layer 31 is accepted; 32 is logged and the previous layer stays.
    if (layer < 0 || layer > 31) {
        Log::Error("Layer {} of '{}' is outside 0..31", layer, name_);
        return;
    }
    layer_ = layer;
}

void SceneObject::SetActive(bool active) {
    detail::State().SetActive(*this, active);
}

// AddComponent passes the hook mask computed from T, since the concrete type is lost here.
Component& SceneObject::Attach(std::unique_ptr<Component> component, std::uint8_t hooks) {
    return detail::State().Attach(*this, std::move(component), hooks);
}

Component* SceneObject::AddComponentByName(std::string_view typeName) {
    return ComponentRegistry::Add(*this, typeName);
}

}  // namespace eng

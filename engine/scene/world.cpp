/*
 * Forwards object creation and destruction to the engine state, and hands component searches its
 * live list, or an empty one when there is no state.
 */
#include "engine/scene/world.hpp"

#include "engine/scene/engine_state.hpp"

namespace eng {

SceneObject& CreateObject(std::string name, Transform* parent) {
    return detail::State().NewObject(std::move(name), parent, true);
}

void Destroy(Object& object) {
    detail::State().RequestDestroy(object);
}

void DestroyImmediate(Object& object) {
    detail::State().DestroyImmediate(object);
}

void DontDestroyOnLoad(SceneObject& object) {
    detail::State().DontDestroyOnLoad(object);
}

namespace detail {

const std::vector<Component*>& AllComponents() {
    static const std::vector<Component*> kNone;
    // TryState() may give null, so searches find nothing instead of failing.
    EngineState* state = TryState();
    return state ? state->components : kNone;
}

}  // namespace detail

}  // namespace eng

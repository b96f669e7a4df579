/*
 * Implements the static scene interface on top of the running engine's shared EngineState.
 * Loading, unloading and scene construction are forwarded there, while registration, name lookup,
 * counting and the choice of active scene work directly on its lists. Unloaded scenes keep their
 * memory, so lookups and counts filter by IsLoaded.
 */
#include "engine/scene/scene_manager.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/core/log.hpp"
#include "engine/scene/engine_state.hpp"

namespace eng {

void Scene::GetRootObjects(std::vector<SceneObject*>& out) const {
    // Copies the pointers, so the caller can walk `out` while roots are added or removed.
    out.assign(roots_.begin(), roots_.end());
}

void SceneManager::RegisterScene(std::string name, Builder builder) {
    auto& registered = detail::State().registeredScenes;
    auto it = std::find_if(registered.begin(), registered.end(),
                           [&](const detail::RegisteredScene& r) { return r.name == name; });
    if (it != registered.end()) {
        Log::Warning("RegisterScene: replacing the builder of scene '{}'", name);
        it->builder = std::move(builder);
        return;
    }
    // The size before the push is the index: with two scenes registered, a new name gets 2.
    // Replacement returns earlier, so it uses up no index.
    const int index = static_cast<int>(registered.size());
    registered.push_back({std::move(name), std::move(builder), index});
}

Scene& SceneManager::CreateScene(std::string name) {
    detail::EngineState& state = detail::State();
    // Only loaded scenes block a name, so it can be used again after an unload.
    if (GetSceneByName(name))
        throw std::invalid_argument("CreateScene: a scene named '" + name + "' is loaded");
    return state.NewScene(std::move(name), -1, false);
}

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    return detail::State().LoadScene(name, mode);
}

AsyncOperation SceneManager::UnloadSceneAsync(std::string_view name) {
    return detail::State().UnloadScene(name);
}

Scene& SceneManager::GetActiveScene() {
    detail::EngineState& state = detail::State();
    // PickActiveScene has to leave activeScene set, because it is dereferenced right after without
    // another check.
    if (!state.activeScene || !state.activeScene->IsLoaded())
        state.PickActiveScene();
    return *state.activeScene;
}

bool SceneManager::SetActiveScene(Scene& scene) {
    detail::EngineState& state = detail::State();
    if (!scene.loaded_ || scene.unloading_ || scene.persistent_)
        return false;
    state.activeScene = &scene;
    return true;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (auto& s : detail::State().scenes)
        if (s->IsLoaded() && !s->IsPersistent() && s->Name() == name)
            return s.get();
    return nullptr;
}

Scene& SceneManager::PersistentScene() {
    return *detail::State().persistentScene;
}

int SceneManager::SceneCount() {
    int n = 0;
    for (auto& s : detail::State().scenes)
        if (s->IsLoaded() && !s->IsPersistent())
            ++n;
    return n;
}

}  // namespace eng

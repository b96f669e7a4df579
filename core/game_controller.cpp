/*
 * Listens to the engine's scene loads from Awake to OnDestroy and passes those of the game scene
 * on as OnGameLoaded.
 */
#include "core/game_controller.hpp"

#include "core/vindle_consts.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene.hpp"

namespace vindle {

void GameController::Awake() {
    Singleton<GameController>::Awake();
    eng::SceneManager::sceneLoaded.Add(this, &GameController::SceneLoadedHandler);
}

void GameController::OnDestroy() {
    Singleton<GameController>::OnDestroy();
    // Undoes the Add in Awake; the event is static and would otherwise keep a handler of a
    // destroyed controller.
    eng::SceneManager::sceneLoaded.Remove(this, &GameController::SceneLoadedHandler);
}

void GameController::SceneLoadedHandler(eng::Scene& scene, eng::LoadSceneMode /*mode*/) {
    if (scene.Name() != VindleConsts::GAME_SCENE_NAME)
        return;
    // Error level so that it shows whatever the log filter.
    eng::Log::Error("Game loaded");
    OnGameLoaded.Raise();
}

}  // namespace vindle

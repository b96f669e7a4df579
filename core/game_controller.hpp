#pragma once
// GameController: reports that scene "Game" has loaded.

#include "core/singleton.hpp"
#include "engine/scene/event.hpp"
#include "engine/scene/scene_manager.hpp"

namespace vindle {

class GameController final : public Singleton<GameController> {
public:
    /// Raised each time a scene named exactly "Game" finishes loading.
    eng::Event<> OnGameLoaded;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void SceneLoadedHandler(eng::Scene& scene, eng::LoadSceneMode mode);
};

}  // namespace vindle

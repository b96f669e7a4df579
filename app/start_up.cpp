/*
 * Registers a splash scene whose builder gives the splash a callback that loads the Game scene on
 * top of it, then loads that splash; the game is built only when the splash calls back.
 */
#include "app/start_up.hpp"

#include <exception>
#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/scene/scene_manager.hpp"
#include "menus/menu_manager.hpp"
#include "menus/splash_screen.hpp"

namespace vindle::app {

static_assert(kSplashSceneName == MenuManager::kSplashSceneName);

void StartFromSplash(const GameSceneSettings& settings,
                     std::function<void(const GameScene&)> onGameLoaded) {
    GameSceneSettings game = settings;
    game.startUp = true;
    auto loaded = std::make_shared<std::function<void(const GameScene&)>>(std::move(onGameLoaded));
    eng::SceneManager::RegisterScene(std::string(kSplashSceneName), [game, loaded](eng::Scene&) {
        SplashScreen& splash = CreateSplash();
        splash.loadGameScene = [game, loaded] {
            try {
                const GameScene scene = LoadGameScene(game, eng::LoadSceneMode::Additive);
                // Calling an empty function would throw, and the catch below would log that as a
                // failed start. Exceptions from onGameLoaded are logged there as well.
                if (*loaded)
                    (*loaded)(scene);
            } catch (const std::exception& e) {
                eng::Log::Error("The game cannot start: {}", e.what());
            }
        };
    });
    eng::SceneManager::LoadScene(kSplashSceneName);
}

}  // namespace vindle::app

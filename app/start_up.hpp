#pragma once
// The game's own start, as a player meets it: the splash scene first, which loads the Game scene
// on top of itself and hands over to the menu manager's start-up; that ends on Home with input
// on and unloads the splash.

#include <functional>

#include "app/game_scene.hpp"

namespace vindle::app {

inline constexpr std::string_view kSplashSceneName = "Splash";

/// Loads the splash (Single) on the current engine. When its sequence has loaded the Game scene
/// with `settings` (built for the start-up), `onGameLoaded` gets the scene's singletons; a scene
/// that cannot be built is logged as an error and the splash stays.
void StartFromSplash(const GameSceneSettings& settings,
                     std::function<void(const GameScene&)> onGameLoaded);

}  // namespace vindle::app

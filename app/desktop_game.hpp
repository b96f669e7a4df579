#pragma once
// The game as the window plays it: from the splash through the start-up to Home, or straight
// into a level when one is named; the endless run starts again once it ends.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "app/game_scene.hpp"
#include "app/options.hpp"
#include "app/touch_script.hpp"
#include "engine/input/input_source.hpp"

namespace vindle::app {

/// With `level` or `endless`: loads the Game scene on the current engine and starts it, and
/// returns the scene. Otherwise: loads the splash, whose sequence loads the Game scene frames
/// later and hands over to the start-up, and returns nothing yet. `onGameLoaded` gets the scene
/// once it is loaded either way. Throws GameStartError (the scene, its colour schemes or the
/// level), in plain words.
std::optional<GameScene> StartDesktopGame(const GameSceneSettings& settings,
                                          const std::optional<LevelChoice>& level,
                                          bool endless = false,
                                          std::function<void(const GameScene&)> onGameLoaded = {});

/// A touch script (the headless runner's format) for the window: read against the virtual
/// screen, as a headless run reads it, for DesktopInputSource to scale to the window (presses
/// of interface elements too). Throws std::invalid_argument naming the line.
std::unique_ptr<TouchScript> ReadWindowScript(std::string_view script,
                                              bool interfacePresses = true);

/// Moves the game's left/right split to the middle of a screen now `width` pixels wide: the
/// game reads it once when its input wakes, and a window can change width.
void FollowScreenWidth(int width, int height);

}  // namespace vindle::app

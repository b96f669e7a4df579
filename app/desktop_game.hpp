#pragma once
// The game as the window plays it: the Game scene on the Home menu, or straight into a level
// when one is named; the endless run starts again once it ends.

#include <memory>
#include <optional>
#include <string_view>

#include "app/game_scene.hpp"
#include "app/options.hpp"
#include "app/touch_script.hpp"
#include "engine/input/input_source.hpp"

namespace vindle::app {

/// Loads the Game scene on the current engine and starts `level`, the endless run, or neither
/// (the Home menu shows). Throws GameStartError (the scene, its colour schemes or the level), in
/// plain words.
GameScene StartDesktopGame(const GameSceneSettings& settings,
                           const std::optional<LevelChoice>& level, bool endless = false);

/// A touch script (the headless runner's format) for the window: read against the virtual
/// screen, as a headless run reads it, for DesktopInputSource to scale to the window (presses
/// of interface elements too). Throws std::invalid_argument naming the line.
std::unique_ptr<TouchScript> ReadWindowScript(std::string_view script,
                                              bool interfacePresses = true);

/// Moves the game's left/right split to the middle of a screen now `width` pixels wide: the
/// game reads it once when its input wakes, and a window can change width.
void FollowScreenWidth(int width, int height);

}  // namespace vindle::app

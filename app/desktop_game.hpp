#pragma once
// The game as the window plays it, until the menus exist: the Game scene, straight into a level,
// and on to the next after each win.

#include <memory>
#include <string_view>

#include "app/game_scene.hpp"
#include "app/options.hpp"
#include "engine/input/input_source.hpp"

namespace vindle::app {

/// Loads the Game scene on the current engine and starts `level`. Throws GameStartError (the
/// scene, its colour schemes or the level), in plain words.
GameScene StartDesktopGame(const GameSceneSettings& settings, const LevelChoice& level,
                           bool endless = false);

/// A touch script (the headless runner's format) for the window: read against the virtual
/// screen, as a headless run reads it, for DesktopInputSource to scale to the window. Throws
/// std::invalid_argument naming the line.
std::unique_ptr<eng::InputSource> ReadWindowScript(std::string_view script);

/// Moves the game's left/right split to the middle of a screen now `width` pixels wide: the
/// game reads it once when its input wakes, and a window can change width.
void FollowScreenWidth(int width, int height);

}  // namespace vindle::app

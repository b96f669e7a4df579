#pragma once
// The game's fixed numbers and names, and the folders the level editor writes into.

#include <string>
#include <string_view>

namespace vindle::VindleConsts {

/// Depth of the ball on the stage; launchers put the ball back at this z.
inline constexpr float BALL_Z = -1.0f;
/// Coins one booster costs in the booster bar.
inline constexpr int boosterPrice = 10;
/// A level object's sound plays only this close to the camera, vertically.
inline constexpr float audioDistThreshold = 15.0f;
/// How far the board drops when a bumper throws the ball, and over how many seconds.
inline constexpr float platformOffset = 20.0f;
inline constexpr float platformOffsetDuration = 0.5f;

inline constexpr std::string_view GAME_SCENE_NAME = "Game";
inline constexpr std::string_view LEVEL_FOLDER_NAME = "Levels";
inline constexpr std::string_view CHUNKS_FOLDER_NAME = "Chunks";
/// Order files are "Levels/LevelOrder_" plus the pack number.
inline constexpr std::string_view LEVEL_ORDER_FILENAME = "LevelOrder";
inline constexpr std::string_view CHUNK_MANIFEST_FILENAME = "ChunkManifest";
inline constexpr int LEVEL_PACK_COUNT = 2;
/// Slot of the saved player record.
inline constexpr std::string_view SAVE_SLOT_ID = "Save0";

// Where the level editor writes. These follow the engine's resource root, so the editor writes
// exactly where the game reads ("Levels/Level_1" is ResourcesFolderLocation() + "/Levels/
// Level_1.json").

std::string ResourcesFolderLocation();
/// ResourcesFolderLocation() + "/Levels".
std::string LevelsPath();
/// ResourcesFolderLocation() + "/Chunks".
std::string ChunksPath();
/// LevelsPath() + "/LevelOrder_" + the pack number + ".json".
std::string LevelOrderFilePath(int levelPack);

}  // namespace vindle::VindleConsts

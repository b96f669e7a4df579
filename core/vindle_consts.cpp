/*
 * Builds each path afresh from the engine's resource root, the longer ones on top of the shorter,
 * so pack 1's order file is the root plus "/Levels/LevelOrder_1.json".
 */
#include "core/vindle_consts.hpp"

#include "engine/platform/paths.hpp"

namespace vindle::VindleConsts {

std::string ResourcesFolderLocation() {
    return eng::Paths::ResourceRoot();
}

std::string LevelsPath() {
    return ResourcesFolderLocation() + "/" + std::string(LEVEL_FOLDER_NAME);
}

std::string ChunksPath() {
    return ResourcesFolderLocation() + "/" + std::string(CHUNKS_FOLDER_NAME);
}

std::string LevelOrderFilePath(int levelPack) {
    return LevelsPath() + "/" + std::string(LEVEL_ORDER_FILENAME) + "_" +
           std::to_string(levelPack) + ".json";
}

}  // namespace vindle::VindleConsts

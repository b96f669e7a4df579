/*
 * Checks that the resource, level and chunk folders and the level order file path are built from
 * the current resource root on every call, so that a changed root shows at once.
 */
#include "core/vindle_consts.hpp"

#include <gtest/gtest.h>

#include "engine/platform/paths.hpp"

namespace {

using namespace vindle::VindleConsts;

// The editor must write exactly where the game reads, wherever the resources are.
TEST(VindleConsts, EditorFoldersFollowTheResourceRoot) {
    eng::Paths::SetResourceRoot("/tmp/vindle-consts-test/res");
    EXPECT_EQ(ResourcesFolderLocation(), "/tmp/vindle-consts-test/res");
    EXPECT_EQ(LevelsPath(), "/tmp/vindle-consts-test/res/Levels");
    EXPECT_EQ(ChunksPath(), "/tmp/vindle-consts-test/res/Chunks");
    EXPECT_EQ(LevelOrderFilePath(0), "/tmp/vindle-consts-test/res/Levels/LevelOrder_0.json");
    EXPECT_EQ(LevelOrderFilePath(1), "/tmp/vindle-consts-test/res/Levels/LevelOrder_1.json");

    eng::Paths::SetResourceRoot("/tmp/vindle-consts-test/other");
    EXPECT_EQ(LevelsPath(), "/tmp/vindle-consts-test/other/Levels");
    // The root outlives this test, so it is not left pointing at the test folder.
    eng::Paths::SetResourceRoot("");
}

}  // namespace

// The data folder's lock: one holder at a time, and a refused second one changes nothing.

#include "engine/platform/folder_lock.hpp"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/engine/platform/temp_folder.hpp"

namespace eng {
namespace {

using test::TempFolder;

TEST(FolderLock, OneHolderAtATime) {
    TempFolder dir;
    const std::string folder = dir / "data";
    {
        FolderLock first(folder, "game.lock");
        ASSERT_TRUE(first.Locked()) << first.Error();
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        const auto before = std::filesystem::last_write_time(first.Path());

        // Another open of the file is refused even in this process, as in another one.
        FolderLock second(folder, "game.lock");
        EXPECT_FALSE(second.Locked());
        EXPECT_TRUE(second.Busy());
        EXPECT_NE(second.Error().find("locked by another process"), std::string::npos)
            << second.Error();
        EXPECT_EQ(std::filesystem::last_write_time(first.Path()), before);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"data"});
    }
    FolderLock again(folder, "game.lock");
    EXPECT_TRUE(again.Locked()) << again.Error();
}

TEST(FolderLock, AFolderThatCannotHoldTheLockIsAnErrorNotABusyLock) {
    TempFolder dir;
    dir.Put("file", "not a folder");
    FolderLock lock(dir / "file", "game.lock");
    EXPECT_FALSE(lock.Locked());
    EXPECT_FALSE(lock.Busy());
    EXPECT_FALSE(lock.Error().empty());
}

}  // namespace
}  // namespace eng

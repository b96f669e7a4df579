/*
 * Builds a small resource tree on disk, points the static resource root at it and checks how names
 * given without an extension turn into file contents. The tests share one fixture: it writes the
 * files before a test, and the test then goes through the static loading, existence and listing
 * calls. Log capture separates the two ways of failing, since absent content stays quiet while a
 * name that escapes the root is reported as an error.
 */
#include "engine/platform/resources.hpp"

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/platform/paths.hpp"
#include "tests/engine/platform/temp_folder.hpp"

using namespace eng;
using eng::test::TempFolder;

namespace {

/// A resource root "<tmp>/Resources" with a secret file beside it.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sits outside the root under an extension the lookup tries, so "../secret" would find
        // real content if it were not refused.
        dir_.Put("secret.json", "secret");
        dir_.Put("Resources/Levels/Level_1.json", "level one");
        dir_.Put("Resources/Levels/Level_2.txt", "level two");
        dir_.Put("Resources/Levels/Plain", "bare name");
        dir_.Put("Resources/Levels/Both.json", "json wins");
        dir_.Put("Resources/Levels/Both.txt", "txt loses");
        dir_.Put("Resources/Levels/Icon.png", "png");
        dir_.Put("Resources/Levels/.gitkeep", "");
        dir_.Put("Resources/Levels/Sub/Inner.json", "inner");
        dir_.Put("Resources/Levels/apple.json", "lower case");
        dir_.Put("Resources/Bom.json", "\xEF\xBB\xBF{}");
        Paths::SetResourceRoot(dir_ / "Resources");
    }
    // The root is static and outlives the fixture, so it is replaced before dir_ deletes the
    // folder it names.
    void TearDown() override { Paths::SetResourceRoot(""); }

    TempFolder dir_;
};

}  // namespace

TEST_F(ResourcesTest, FindsJsonThenTxtThenTheBareName) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
    } cases[] = {
        {"Levels/Level_1", "level one"},
        {"Levels/Level_2", "level two"},
        {"Levels/Plain", "bare name"},
        {"Levels/Both", "json wins"},
        {"Levels/Icon.png", "png"},
        {"Levels/Sub/Inner", "inner"},
        {"Bom", "{}"},
        {"Levels/Missing", std::nullopt},
        {"Levels/Sub", std::nullopt},  // a folder is not a resource
        {"Chunks/ChunkManifest", std::nullopt},
    };
    LogCapture log;
    for (const auto& c : cases) {
        EXPECT_EQ(Resources::LoadText(c.name), c.text) << c.name;
        EXPECT_EQ(Resources::Exists(c.name), c.text.has_value()) << c.name;
    }
    // Missing content is an ordinary answer, not an error.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, ""), 0);

    auto bytes = Resources::LoadBytes("Bom");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 5u);  // bytes keep the mark
}

TEST_F(ResourcesTest, RefusesNamesThatLeaveTheRoot) {
    const std::string absolute = dir_ / "secret";
    // The braced list needs one element type, hence c_str(); the pointer stays valid because
    // absolute outlives the loop.
    for (std::string name :
         {"../secret", "Levels/../../secret", "Levels/..", absolute.c_str(), "", "..\\secret"}) {
        LogCapture log;
        EXPECT_EQ(Resources::LoadText(name), std::nullopt) << name;
        EXPECT_EQ(Resources::LoadBytes(name), std::nullopt) << name;
        EXPECT_FALSE(Resources::Exists(name)) << name;
        // A fresh capture per name makes this one refusal for each of the three calls above.
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "Refused"), 3) << name;
    }
}

TEST_F(ResourcesTest, ListsLoadableNamesSortedAndOnce) {
    // Byte order puts capitals before "apple". The .json and .txt endings are dropped while .png
    // stays, and neither the subfolder nor .gitkeep appears.
    EXPECT_EQ(Resources::List("Levels"), (std::vector<std::string>{"Both", "Icon.png", "Level_1",
                                                                   "Level_2", "Plain", "apple"}));
    for (const auto& name : Resources::List("Levels"))
        EXPECT_TRUE(Resources::Exists("Levels/" + name)) << name;
    EXPECT_EQ(Resources::List(""), std::vector<std::string>{"Bom"});
    EXPECT_TRUE(Resources::List("Missing").empty());

    LogCapture log;
    EXPECT_TRUE(Resources::List("..").empty());
    EXPECT_TRUE(Resources::List("/").empty());
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Refused"), 2);
}

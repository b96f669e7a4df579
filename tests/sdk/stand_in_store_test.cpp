// The stand-in platform's files on disk: what a killed write leaves behind, files that do not
// read, links that lead out of the data folder, and where a settings file may put the folder.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "sdk/platform/stand_in_platform_settings.hpp"
#include "sdk/platform/stand_in_store.hpp"
#include "tests/sdk/sdk_fixture.hpp"
#include "tests/support/dead_process.hpp"

namespace vindle::sdk {
namespace {

namespace fs = std::filesystem;

// Lays files out by hand under the fixture's data folder, builds a StandInStore or loads
// StandInPlatformSettings over them, then checks the values read, the files left on disk and the
// messages logged. The files have to be in place before the store is constructed, because the
// first test expects its cleanup from the constructor alone. Where log messages are counted, the
// LogCapture is created before the store or the load, so messages from either are included.
class StandInStoreTest : public test::SdkTest {
protected:
    std::string Folder() const { return DataPath() + "/OrvanePlatform"; }

    static void Put(const fs::path& path, std::string_view text) {
        // An ofstream does not create missing parent folders; without this the write would fail
        // silently.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Get(const fs::path& path) {
        // A missing file reads as an empty string, so a match with non-empty text also proves that
        // the file exists.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order. After sorting, names that begin with a dot come
        // before those that begin with a letter.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(StandInStoreTest, WritesKilledPartWayLeaveNothingForTheNextStart) {
    const std::string deadPid = std::to_string(vindle::test::EndedProcessId());
    const std::string livePid = std::to_string(::getpid());
    const fs::path player = Folder() + "/players/p1";
    Put(player / "blobs.json", "{}");
    // The process id in the name tells whether the writer can still be running. The next leftover
    // belongs to stats.json, which has no finished file here, so removal must not depend on one.
    Put(player / (".blobs.json.tmp-" + deadPid + "-1"), "torn");
    Put(player / (".stats.json.tmp-" + deadPid + "-4"), "torn");
    Put(player / (".profile.json.tmp-" + livePid + "-1"), "being written");
    Put(player / "notes.txt", "not ours");

    StandInStore store(Folder());
    // The live process's file stays because its write may still finish, and notes.txt stays
    // because it is not named like a temporary file.
    EXPECT_EQ(Names(player), (std::vector<std::string>{".profile.json.tmp-" + livePid + "-1",
                                                       "blobs.json", "notes.txt"}));
}

TEST_F(StandInStoreTest, AFileThatDoesNotReadIsSetAsideAndReadsAsEmpty) {
    struct Case {
        const char* what;
        std::string text;
        const char* says;
    };
    // The deep case is well-formed JSON, so only the depth limit can reject it.
    const Case cases[] = {
        {"torn", R"({"handle": "Ann)", "parse error"},
        {"not an object", "[1]", "not a JSON object"},
        {"nested 80000 deep",
         R"({"handle": "Ann", "x": )" + std::string(80000, '[') + std::string(80000, ']') + "}",
         "nested deeper than 128 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path profile = Folder() + "/players/p1/profile.json";
        // Clears the previous case's profile and its .corrupt copy, so neither can satisfy this
        // case's checks.
        fs::remove_all(Folder());
        Put(profile, c.text);
        eng::LogCapture log;
        StandInStore store(Folder());
        EXPECT_EQ(store.Profile("p1")["handle"], "");
        EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, c.says), 1);
        EXPECT_EQ(Get(profile.string() + ".corrupt"), c.text);
        // And the player can be kept again.
        store.RememberPlayer("p1", "Bea", "en");
        EXPECT_EQ(store.Profile("p1")["handle"], "Bea");
    }
}

TEST_F(StandInStoreTest, LinksAreFollowedOnlyWhileTheyStayInTheDataFolder) {
    test::TempFolder outside;
    const fs::path elsewhere = fs::path(outside.Path()) / "p1";
    Put(elsewhere / "profile.json", R"({"playerId": "p1", "handle": "Outside"})");
    // Inside the data folder but outside the store's own folder: the data folder is the boundary
    // that links must respect.
    const fs::path inside = fs::path(DataPath()) / "moved" / "p2";
    Put(inside / "profile.json", R"({"playerId": "p2", "handle": "Inside"})");
    fs::create_directories(Folder() + "/players");
    fs::create_directory_symlink(elsewhere, Folder() + "/players/p1");
    fs::create_directory_symlink(inside, Folder() + "/players/p2");

    eng::LogCapture log;
    StandInStore store(Folder());
    EXPECT_EQ(store.Profile("p1")["handle"], "");
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "through a symbolic link"), 1);
    const auto refused = store.SetPreferredLanguage("p1", "fr");
    ASSERT_TRUE(std::holds_alternative<StandInFailure>(refused));
    EXPECT_EQ(std::get<StandInFailure>(refused).code, StandInErrorCodes::StorageFailed);
    // The refused write must leave the link's target as it was, with no temporary or set-aside
    // file beside it.
    EXPECT_EQ(Get(elsewhere / "profile.json"), R"({"playerId": "p1", "handle": "Outside"})");
    EXPECT_EQ(Names(elsewhere), std::vector<std::string>{"profile.json"});

    EXPECT_EQ(store.Profile("p2")["handle"], "Inside");
    EXPECT_TRUE(std::holds_alternative<eng::Json>(store.SetPreferredLanguage("p2", "fr")));
    EXPECT_EQ(store.Profile("p2")["preferredLanguage"], "fr");
}

TEST_F(StandInStoreTest, ASettingsFileKeepsTheFolderBelowTheDataFolder) {
    struct Case {
        const char* folder;
        std::string becomes;  // empty: the default is kept
    };
    // Paths are judged after their dots are resolved: a/./b/../c becomes a/c, while a/../../x
    // comes down to ../x and is refused. A lone dot is refused too, as it names the data folder
    // itself.
    const Case cases[] = {
        {"Platform", DataPath() + "/Platform"},
        {"a/./b/../c", DataPath() + "/a/c"},
        {"", ""},
        {"/tmp/elsewhere", ""},
        {"..", ""},
        {"../other-game", ""},
        {"a/../../x", ""},
        {".", ""},
    };
    const std::string settingsPath = DataPath() + "/settings.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        Put(settingsPath, std::string(R"({"handle": "Cy", "dataFolder": ")") + c.folder + "\"}");
        eng::LogCapture log;
        const StandInPlatformSettings settings = StandInPlatformSettings::Load(settingsPath);
        EXPECT_EQ(settings.dataFolder, c.becomes);
        // A refused folder costs only that field; the rest of the file still applies.
        EXPECT_EQ(settings.handle, "Cy");
        // An empty folder keeps the default without a warning, so "" expects 0 warnings and ".."
        // expects 1.
        const bool refused = c.becomes.empty() && c.folder[0] != '\0';
        EXPECT_EQ(
            log.CountContaining(eng::LogLevel::Warning, "'dataFolder' must be a relative path"),
            refused ? 1 : 0);
    }
}

TEST_F(StandInStoreTest, ASettingsFileNestedTooDeepGivesTheDefaults) {
    const std::string settingsPath = DataPath() + "/settings.json";
    Put(settingsPath,
        R"({"handle": "Cy", "x": )" + std::string(80000, '[') + std::string(80000, ']') + "}");
    eng::LogCapture log;
    const StandInPlatformSettings settings = StandInPlatformSettings::Load(settingsPath);
    // Unlike a refused folder, excessive nesting discards the whole file, even the valid handle
    // that comes before the nested part.
    EXPECT_EQ(settings.handle, StandInPlatformSettings{}.handle);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "nested deeper than 128 levels"), 1);
}

}  // namespace
}  // namespace vindle::sdk

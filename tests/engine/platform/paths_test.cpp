/*
 * Checks how Paths turns ids into file names, keeps joined paths inside a folder, and picks the
 * resource, data and persistent folders. The encoding and joining tests are tables of inputs and
 * exact results that work on text alone, while the link test builds real folders and symbolic
 * links. The folder settings are shared by the whole process, so tests that change them use a
 * fixture that resets them on both sides, and environment variables are changed through a scope
 * object that puts them back.
 */
#include "engine/platform/paths.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>

using namespace eng;

namespace {

/// Every test starts from the defaults and leaves them so.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        Paths::SetResourceRoot("");
        Paths::SetDataPath("");
        Paths::SetPersistentDataPath("");
    }
};

/// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // A null value removes the variable for the scope. The old value is copied into a string
    // because the pointer from getenv may stop being valid once setenv runs.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Held as a bare pointer, so the name must outlive the scope; the string literals used here
    // do.
    const char* name_;
    // Empty when the variable was not set at all, which differs from set to "": the destructor
    // removes it in the first case and restores it in the second.
    std::optional<std::string> old_;
};

}  // namespace

// Escapes are made byte by byte as "%" and two upper-case hex digits, so "é" becomes two of them.
// Dots are escaped only when the whole id is "." or "..", since only those name folders; "../etc"
// loses just its slash. The empty id becomes a lone "%", which no other id can give because a real
// "%" turns into "%25".
TEST(SafePathSegment, EncodesEverythingButPlainNames) {
    struct Case {
        std::string id, segment;
    } cases[] = {
        {"Player_01.a-b", "Player_01.a-b"},  // plain ids keep their old file names
        {"...", "..."},
        {".hidden", ".hidden"},
        {"", "%"},
        {".", "%2E"},
        {"..", "%2E%2E"},
        {"../etc", "..%2Fetc"},
        {"a/b", "a%2Fb"},
        {"a\\b", "a%5Cb"},
        {"two words", "two%20words"},
        {"100%", "100%25"},
        {"%2E", "%252E"},
        {std::string("a\0b", 3), "a%00b"},
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"},  // "été"
        {"\xFF", "%FF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Paths::SafePathSegment(c.id), c.segment) << c.id;
}

TEST(SafePathSegment, DifferentIdsNeverShareAFile) {
    // Pairs that a careless encoding merges: "" and "\0", "." and "%2E", "%" and "".
    const std::string ids[] = {"",       std::string(1, '\0'),
                               ".",      "%2E",
                               "%",      "%25",
                               "..",     ".%",
                               "%2E%2E", "a b",
                               "a%20b",  "a/b",
                               "a%2Fb"};
    // A set drops duplicates, so its size matches the number of ids only if no two share a
    // segment. For example "a b" gives "a%20b", while the id "a%20b" gives "a%2520b".
    std::set<std::string> segments;
    for (const auto& id : ids) {
        std::string s = Paths::SafePathSegment(id);
        EXPECT_FALSE(s.empty()) << id;
        EXPECT_EQ(s.find('/'), std::string::npos) << id;
        EXPECT_NE(s, ".");
        EXPECT_NE(s, "..");
        segments.insert(s);
    }
    EXPECT_EQ(segments.size(), std::size(ids));
}

// Dots are resolved before the check: "sub/../a.json" comes back as "/saves/a.json", but
// "sub/../../a.json" climbs to "/a.json" and is refused. A relative path that ends at the folder
// itself, such as "sub/..", is refused too, and so is one with a zero byte, where C file calls
// would stop reading.
TEST(JoinInside, KeepsResultsInsideTheFolder) {
    struct Case {
        std::string folder, relative;
        std::optional<std::string> result;  // none: refused
    } cases[] = {
        {"/saves", "a.json", "/saves/a.json"},
        {"/saves/", "a.json", "/saves/a.json"},
        {"/saves", "sub/a.json", "/saves/sub/a.json"},
        {"/saves", "sub/../a.json", "/saves/a.json"},
        {"/saves", "./a.json", "/saves/a.json"},
        {"saves", "a.json", "saves/a.json"},
        {"", "a.json", "a.json"},
        {"/", "etc", "/etc"},
        {"/saves", "../a.json", std::nullopt},
        {"/saves", "sub/../../a.json", std::nullopt},
        {"/saves", "../saves-other/a.json", std::nullopt},  // a prefix of the text is not inside
        {"/saves", "/etc/passwd", std::nullopt},
        {"/saves", "", std::nullopt},
        {"/saves", ".", std::nullopt},
        {"/saves", "sub/..", std::nullopt},
        {"/saves", std::string("a\0/../../x", 10), std::nullopt},
        {"", "../a.json", std::nullopt},
        {"../up", "../a.json", std::nullopt},
        {"../up", "a.json", "../up/a.json"},
    };
    for (const auto& c : cases) {
        auto r = Paths::JoinInside(c.folder, c.relative);
        if (c.result) {
            ASSERT_TRUE(r) << c.folder << " + " << c.relative << ": " << r.Error();
            EXPECT_EQ(*r, *c.result);
        } else {
            // The streamed *r is evaluated only when the expectation fails, that is, when there is
            // a value to print.
            EXPECT_FALSE(r) << c.folder << " + " << c.relative << " gave " << *r;
            EXPECT_FALSE(r.Error().empty());
        }
    }
}

TEST(StaysInside, LinksCountOnlyWhileTheyLeadInside) {
    // The process id keeps test processes running side by side apart, and remove_all clears what
    // an aborted run with the same id may have left.
    const auto root = std::filesystem::temp_directory_path() /
                      ("vindle-paths-links-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const auto data = root / "data";
    std::filesystem::create_directories(data / "real");
    std::filesystem::create_directories(root / "outside");
    std::filesystem::create_directory_symlink(data / "real", data / "in");
    std::filesystem::create_directory_symlink(root / "outside", data / "out");
    // The target f.json is never created, so this link dangles; it must still be refused, because
    // writing through it would create the file outside.
    std::filesystem::create_symlink(root / "outside" / "f.json", data / "file-out.json");
    std::filesystem::create_directory_symlink(data, root / "data-link");

    // Paths need not exist to be accepted, as "missing/deeper" shows. In "out/../a.json" the link
    // leads to root/outside, whose parent is root, so the result is root/a.json even though the
    // text reads as data/a.json.
    struct Case {
        std::filesystem::path folder, path;
        bool stays;
    } cases[] = {
        {data, data / "a.json", true},
        {data, data / "missing/deeper/a.json", true},
        {data, data / "in/a.json", true},
        {data, data / "out/a.json", false},
        {data, data / "out/../a.json", false},  // ".." after a link is taken on disk, not text
        {data, data / "file-out.json", false},
        {data, data, false},
        {root / "data-link", root / "data-link/in/a.json", true},  // the folder itself may be one
        {root / "data-link", data / "a.json", true},
        {data, root / "outside/a.json", false},
    };
    for (const Case& c : cases) {
        const IoStatus r = Paths::StaysInside(c.folder.string(), c.path.string());
        EXPECT_EQ(r.Ok(), c.stays) << c.path << ": " << r.Error();
        if (!c.stays) {
            EXPECT_NE(r.Error().find("Refused"), std::string::npos) << r.Error();
        }
    }
    // IsInside accepts the very path that StaysInside refuses above, so it is no substitute where
    // links may be present.
    EXPECT_TRUE(Paths::IsInside(data.string(), (data / "out/a.json").string()));  // text only
    EXPECT_FALSE(Paths::IsInside(data.string(), (data / "../a.json").string()));
    std::filesystem::remove_all(root);
}

// Ties the encoder to the join: ".." becomes "%2E%2E_SAVE.json" and "" becomes "%_SAVE.json", each
// a single name directly under /saves.
TEST(JoinInside, EncodedIdsAlwaysStayInside) {
    for (std::string id : {"..", "../../etc/passwd", "/abs", "", "."}) {
        auto r = Paths::JoinInside("/saves", Paths::SafePathSegment(id) + "_SAVE.json");
        ASSERT_TRUE(r) << id;
        EXPECT_EQ(std::filesystem::path(*r).parent_path(), "/saves") << id;
    }
}

TEST_F(PathsTest, PersistentDataFollowsTheBaseDirectoryRules) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data/");
        EXPECT_EQ(Paths::PersistentDataPath(), "/xdg/data/vindle");
    }
    {
        // The base directory rules accept only absolute paths here, so the lookup falls back to
        // .local/share under HOME.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/data");  // must be ignored
        ScopedEnv home("HOME", "/home/tester");
        EXPECT_EQ(Paths::PersistentDataPath(), "/home/tester/.local/share/vindle");
    }
    // An explicit setting is used as given, without "vindle" added, and loses its trailing slash.
    Paths::SetPersistentDataPath("/tmp/p/");
    EXPECT_EQ(Paths::PersistentDataPath(), "/tmp/p");
}

TEST_F(PathsTest, EditorWritesLandWhereTheLoaderReads) {
    // Only the data folder given: resources are its "Resources".
    Paths::SetDataPath("/game/data");
    EXPECT_EQ(Paths::ResourceRoot(), "/game/data/Resources");
    EXPECT_EQ(Paths::DataPath(), "/game/data");

    // Only a root named "Resources" given: the data folder is the one holding it.
    Paths::SetDataPath("");
    // The data path was cleared just before, leaving the root as the only source: dropping
    // "Resources" from it gives /game/data.
    Paths::SetResourceRoot("/game/data/Resources/");
    EXPECT_EQ(Paths::DataPath() + "/Resources", Paths::ResourceRoot());
}

TEST_F(PathsTest, DefaultRootIsTheRepositoryAssetsFolder) {
    std::filesystem::path root = Paths::ResourceRoot();
    EXPECT_EQ(root.filename(), "assets");
    EXPECT_TRUE(std::filesystem::is_directory(root)) << root;
    Paths::SetResourceRoot("/elsewhere");
    EXPECT_EQ(Paths::ResourceRoot(), "/elsewhere");
    // Clearing the setting must bring the same default back, not keep /elsewhere.
    Paths::SetResourceRoot("");
    EXPECT_EQ(Paths::ResourceRoot(), root.string());
}

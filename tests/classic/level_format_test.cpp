/*
 * Follows a level list from bytes to play: UTF-16LE bytes become UTF-8 text, the text is parsed
 * into level records, and a Control keeps the result. The early tests call the converters and the
 * parser directly. The fixture tests write levels.json under a temporary resource root and let
 * GetLevels read it, which brings the log and the stored preferences into the check. The last test
 * reads from the resource root then in force, so it relies on the fixture having put the earlier
 * root back.
 */
#include "classic/level_format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classic/control.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

using namespace vindle::classic;

namespace {

// Each int is cut to its low eight bits. Callers list UTF-16 units low byte first, so 0xAC, 0x20
// stands for the unit 0x20AC.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

}  // namespace

TEST(ClassicUtf16, DecodesLittleEndianUnitsAndPairsAndKeepsAByteOrderMark) {
    // "é€" then U+1F600 as a pair, after a byte-order mark.
    const auto bytes = Bytes({0xFF, 0xFE, 0xE9, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE});
    // The pair is 0xD83D, 0xDE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes four bytes
    // in UTF-8. The mark 0xFEFF is decoded like any other character, giving EF BB BF.
    EXPECT_EQ(Utf16LeToUtf8(bytes), "\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // The way back must give the same bytes, so the encoder may neither add a second mark nor drop
    // the one it is given.
    EXPECT_EQ(Utf8ToUtf16Le("\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), bytes);
    EXPECT_EQ(Utf16LeToUtf8({}), "");
}

TEST(ClassicUtf16, RefusesWhatIsNotUtf16) {
    // The index in the expected message counts 16-bit units, not bytes: in the second case the
    // lone surrogate sits in bytes 2 and 3, which is unit 1.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"odd byte count", Bytes({0x7B, 0x00, 0x7D}), "odd number of bytes (3)"},
        {"high surrogate at the end", Bytes({0x7B, 0x00, 0x3D, 0xD8}), "code unit 1 starts"},
        {"high surrogate then a letter", Bytes({0x3D, 0xD8, 0x41, 0x00}), "code unit 0 starts"},
        {"low surrogate alone", Bytes({0x41, 0x00, 0x00, 0xDE}), "code unit 1 ends"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Utf16LeToUtf8(c.bytes);
            // Reached only if nothing was thrown. An exception of another type passes the catch
            // below and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const Utf16Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(ClassicLevelFormat, ReadsWhatIsThereAndDefaultsTheRest) {
    // The three levels cover different gaps: lists left out, records with some members left out,
    // and a level with nothing at all.
    const LevelEditorLevels read = ParseLevelEditorLevels(R"({"levels": [
        {"balls": [{"position": {"x": 1.5, "y": 9, "z": 0}}],
         "homeHoles": [{"position": {"x": -2, "y": 3}}]},
        {"hexHoles": [{"position": {"x": 1, "y": 2, "z": 0}}, {"size": 2}],
         "smallSideBalls": [{"position": {"x": -3, "y": 1}}, {"force": 250.5, "diffY": 1}],
         "homeHoles": [{"isMovable": true, "speed": 0.5, "pointA": {"x": -3}, "pointB": {"x": 3}}],
         "pegs": [{"position": {"x": 1}, "upFor": 2, "downFor": 1}],
         "antogonistBalls": [{"position": {"x": 0.2, "y": -5.5}}],
         "smallBalls": [{"position": {"x": 7}}],
         "comment": "members no record names are ignored", "balls": []},
        {}
    ], "version": 3})");
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(read.levels.size(), 3u);

    // Only balls and goal holes: the other five lists are empty.
    const LevelEditorLevelInfo& first = read.levels[0];
    ASSERT_EQ(first.balls.size(), 1u);
    EXPECT_EQ(first.balls[0].position, (eng::Vec3{1.5f, 9, 0}));
    ASSERT_EQ(first.homeHoles.size(), 1u);
    // The record gives no z, so that coordinate falls back to 0 while x and y are kept.
    EXPECT_EQ(first.homeHoles[0].position, (eng::Vec3{-2, 3, 0}));
    EXPECT_FALSE(first.homeHoles[0].isMovable);
    EXPECT_TRUE(first.antogonistBalls.empty() && first.smallBalls.empty() &&
                first.smallSideBalls.empty() && first.hexHoles.empty() && first.pegs.empty());

    const LevelEditorLevelInfo& second = read.levels[1];
    ASSERT_EQ(second.hexHoles.size(), 2u);
    EXPECT_EQ(second.hexHoles[0].size, HexHoleSize::Simple);  // no "size"
    EXPECT_EQ(second.hexHoles[1].size, HexHoleSize::Large);
    ASSERT_EQ(second.smallSideBalls.size(), 2u);
    EXPECT_EQ(second.smallSideBalls[0].force, 0.0f);  // no "force": no ball
    // 250.5 has an exact float value, so plain equality is enough here.
    EXPECT_EQ(second.smallSideBalls[1].force, 250.5f);
    EXPECT_EQ(second.smallSideBalls[1].diffY, 1.0f);
    const HomeHoleSerializableSettings& moving = second.homeHoles[0];
    EXPECT_TRUE(moving.isMovable);
    EXPECT_EQ(moving.speed, 0.5f);
    EXPECT_EQ(moving.pointA, (eng::Vec3{-3, 0, 0}));
    EXPECT_EQ(moving.pointB, (eng::Vec3{3, 0, 0}));
    EXPECT_EQ(second.pegs[0].upFor, 2.0f);
    EXPECT_EQ(second.pegs[0].downFor, 1.0f);
    EXPECT_EQ(second.smallBalls[0].position.x, 7.0f);  // clamped only when the ball is made
    EXPECT_TRUE(second.balls.empty());
    EXPECT_TRUE(read.levels[2].balls.empty());
}

// One table serves both outcomes: accepted texts are checked by their level count, refused ones by
// the path to the offending member that the error must contain.
TEST(ClassicLevelFormat, GoodAndBadDocuments) {
    const struct {
        const char* name;
        const char* text;
        int levels;        // -1: refused
        const char* says;  // part of the error
    } cases[] = {
        {"no levels member", R"({"other": 1})", 0, ""},
        {"null levels", R"({"levels": null})", 0, ""},
        {"empty list", R"({"levels": []})", 0, ""},
        {"byte-order mark first", "\xEF\xBB\xBF{\"levels\": [{}]}", 1, ""},
        {"unknown size kept", R"({"levels": [{"hexHoles": [{"size": 7}]}]})", 1, ""},
        {"not JSON", R"({"levels": [)", -1, "levels"},
        {"empty text", "", -1, "levels"},
        {"root a list", R"([{"balls": []}])", -1, "expected an object"},
        {"levels an object", R"({"levels": {"balls": []}})", -1, "levels"},
        {"level a number", R"({"levels": [3]})", -1, "levels[0]"},
        {"list an object", R"({"levels": [{"pegs": {"upFor": 1}}]})", -1, "levels[0].pegs"},
        {"vector a text", R"({"levels": [{"balls": [{"position": "1,2,0"}]}]})", -1,
         "levels[0].balls[0].position"},
        {"coordinate a text", R"({"levels": [{"balls": [{"position": {"x": "1"}}]}]})", -1,
         "levels[0].balls[0].position.x"},
        {"size by name", R"({"levels": [{"hexHoles": [{"size": "Medium"}]}]})", -1,
         "levels[0].hexHoles[0].size"},
        {"size not whole", R"({"levels": [{"hexHoles": [{"size": 1.5}]}]})", -1, "size"},
        {"flag a number", R"({"levels": [{"homeHoles": [{"isMovable": 1}]}]})", -1, "isMovable"},
        {"float out of range", R"({"levels": [{"pegs": [{"upFor": 1e300}]}]})", -1, "upFor"},
        {"force a text", R"({"levels": [{"smallSideBalls": [{"force": "300"}]}]})", -1, "force"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const LevelEditorLevels read = ParseLevelEditorLevels(c.text);
            // Also catches a bad document that parses: a size is never -1, so the comparison
            // fails.
            EXPECT_EQ(static_cast<int>(read.levels.size()), c.levels);
        } catch (const eng::JsonError& e) {
            // A good document that throws ends up here with a count of 0 or more and fails,
            // printing the parser's message.
            EXPECT_EQ(c.levels, -1) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_EQ(e.Source(), "levels");
        }
    }
}

// --- the controller's reading of the resource --------------------------------------------------

namespace {

/// A resource folder of its own holding "levels" as given.
class LevelListFiles : public ::testing::Test {
protected:
    LevelListFiles() {
        root =
            std::filesystem::temp_directory_path() /
            ("classic-levels-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name, so a stale levels.json
        // cannot be read.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        // Must be read before the root is replaced, since the destructor restores this value.
        previous = eng::Paths::ResourceRoot();
        eng::Paths::SetResourceRoot(root.string());
        store = std::make_shared<eng::PrefsStore>("");
        eng::Prefs::SetCurrent(store);
    }
    // The members outlive this body: engine is destroyed after it, with the root and the
    // preferences already reset, and before log.
    ~LevelListFiles() override {
        eng::Paths::SetResourceRoot(previous);
        eng::Prefs::SetCurrent(nullptr);
        std::filesystem::remove_all(root);
    }
    void Write(const std::vector<std::uint8_t>& bytes) {
        // Binary mode matters on Windows, where text mode would turn a 0x0A byte into two and
        // shift every UTF-16 unit after it. The stream closes on return, so the file is complete
        // before Read.
        std::ofstream out(root / "levels.json", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    /// A bare controller (no scene) reading the list.
    Control& Read() {
        // Each call makes a new object and controller, so the cases of a loop do not share a level
        // list.
        eng::SceneObject& object = eng::CreateObject("Control");
        object.SetActive(false);
        Control& control = object.AddComponent<Control>();
        control.GetLevels();
        return control;
    }

    std::filesystem::path root;
    std::string previous;
    std::shared_ptr<eng::PrefsStore> store;
    eng::LogCapture log;
    eng::Engine engine;
};

}  // namespace

TEST_F(LevelListFiles, ThreeLevelsAreReadKeptAndCounted) {
    const std::string text = "\xEF\xBB\xBF{\"levels\": [{}, {}, {}]}";
    // The mark in the text is encoded too, so the file starts with FF FE.
    Write(Utf8ToUtf16Le(text));
    Control& control = Read();
    EXPECT_EQ(control.levels.levels.size(), 3u);
    EXPECT_EQ(control.json, text);
    // Kept as read, byte-order mark and all.
    EXPECT_EQ(store->GetString("Levels"), text);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "Loaded levels from Resources"), 1);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "Loaded levels 3 from Resources"), 1);
}

TEST_F(LevelListFiles, AListThatCannotBeReadLeavesNothingToPlay) {
    // The UTF-8 case has eight bytes on purpose. An even length passes the byte count check, and
    // the bytes decode to units such as 0x227B, none a surrogate, so the refusal comes from the
    // parser. The last case is valid JSON that the parser accepts with 0 levels; it is the
    // controller that reports it.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool missing;
        const char* says;
    } cases[] = {
        {"missing", {}, true, "is missing"},
        {"odd length", Bytes({'{', 0, '}'}), false, "odd number of bytes"},
        {"UTF-8, not UTF-16", {'{', '"', 'l', '"', ':', '1', '}', ' '}, false, "not a level list"},
        {"not JSON", Utf8ToUtf16Le("{\"levels\": [{}"), false, "not a level list"},
        {"no levels", Utf8ToUtf16Le("{}"), false, "has no levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the file of an earlier case would still be there for a case that needs it
        // missing. Removing a file that does not exist is not an error.
        std::filesystem::remove(root / "levels.json");
        if (!c.missing)
            Write(c.bytes);
        // The log belongs to the fixture, so the exact counts below hold only if each case starts
        // with an empty one.
        log.Clear();
        Control& control = Read();
        EXPECT_TRUE(control.levels.levels.empty());
        EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, c.says), 1);
        // Play cannot start on an empty list: a clear refusal, not an index past the end.
        control.ShowLevel(false);
        EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "no levels to show"), 1);
        EXPECT_TRUE(control.playerBalls.empty());
    }
}

// The shipped list: every level can be built, and has what it takes to be won or lost.
TEST(ClassicShippedLevels, EveryLevelHasABallAndAGoalHole) {
    eng::Engine engine;
    eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(""));
    eng::SceneObject& object = eng::CreateObject("Control");
    object.SetActive(false);
    Control& control = object.AddComponent<Control>();
    control.GetLevels();
    // Reset before the ASSERT, which leaves the test at once on failure and would otherwise leave
    // this store installed for later tests.
    eng::Prefs::SetCurrent(nullptr);
    // The lower bound also keeps the loop from passing on an empty list without checking anything.
    ASSERT_GE(control.levels.levels.size(), 10u);
    for (std::size_t i = 0; i < control.levels.levels.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i));
        const LevelEditorLevelInfo& level = control.levels.levels[i];
        EXPECT_FALSE(level.balls.empty());
        EXPECT_FALSE(level.homeHoles.empty());
    }
}

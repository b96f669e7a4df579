/*
 * Checks how a command line becomes run options, which lines are refused, and how the run mode is
 * settled. Most tests go through Parse, which builds an argument vector, runs ParseOptions on it
 * and hands back the result with the captured output and error text. An engaged exit code means
 * the run must end there, zero after help and non-zero after a refusal, so tests look at it before
 * they trust the options. Level text and the run mode are also tested directly through
 * ParseLevelChoice and ResolveRunMode, without a command line.
 */
#include "app/options.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace vindle::app;

namespace {

// The streams' text is copied into strings so that a test can still read it after Parse has
// returned.
struct Outcome {
    ParsedOptions parsed;
    std::string out;
    std::string err;
};

// Takes the arguments by value because the program name goes in front of them: two arguments give
// a count of 3. That insertion must come before the pointers are gathered, since it can move the
// strings they point into. The vector has no closing null pointer, so the count alone marks its
// end.
Outcome Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "vindle");
    std::vector<const char*> argv;
    // The reference matters: a copy would die at the end of each pass and leave its pointer
    // dangling.
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    Outcome o;
    o.parsed = ParseOptions(static_cast<int>(argv.size()), argv.data(), out, err);
    o.out = out.str();
    o.err = err.str();
    return o;
}

// The space after the last argument keeps the list apart from the error text that some failure
// messages append.
std::string Join(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args)
        s += a + " ";
    return s;
}

}  // namespace

TEST(Options, NothingGivenLeavesEachChoiceToTheRun) {
    const Outcome o = Parse({});
    ASSERT_FALSE(o.parsed.exit) << o.err;
    const Options& opt = o.parsed.options;
    EXPECT_EQ(opt.mode, RunMode::Auto);
    // An empty optional means the line did not say, which differs from a chosen zero.
    EXPECT_FALSE(opt.level);
    EXPECT_FALSE(opt.frames);
    EXPECT_FALSE(opt.screenshotFrame);
    EXPECT_TRUE(opt.script.empty());
    EXPECT_TRUE(opt.report.empty());
    EXPECT_FALSE(opt.noPlatform);
    EXPECT_EQ(opt.logLevel, eng::LogLevel::Warning);  // a normal run shows what went wrong only
}

TEST(Options, TheConsoleShowsMoreWhenAsked) {
    struct Case {
        std::vector<std::string> args;
        eng::LogLevel level;
    };
    // WARNING gives the same level as no argument at all, so what that row adds is that upper case
    // is accepted.
    const Case cases[] = {
        {{}, eng::LogLevel::Warning},
        {{"--verbose"}, eng::LogLevel::Info},
        {{"--log-level", "debug"}, eng::LogLevel::Debug},
        {{"--log-level", "info"}, eng::LogLevel::Info},
        {{"--log-level", "WARNING"}, eng::LogLevel::Warning},
        {{"--log-level", "error"}, eng::LogLevel::Error},
    };
    for (const Case& c : cases) {
        const Outcome o = Parse(c.args);
        ASSERT_FALSE(o.parsed.exit) << Join(c.args) << o.err;
        EXPECT_EQ(o.parsed.options.logLevel, c.level) << Join(c.args);
    }
}

TEST(Options, ReadsEveryOption) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "vindle_options_test";
    std::filesystem::create_directories(dir);
    const std::string script = (dir / "touches.txt").string();
    // The script has to exist before parsing, since a path to a missing file is refused. The
    // temporary stream closes at the end of this statement, so the text is on disk by then.
    std::ofstream(script) << "1 down 0 100 100\n";

    // The values must agree with one another: frames 120 and 200 both lie within the 300 of the
    // run, and headless is given without windowed.
    const Outcome o = Parse({"--headless",
                             "--level",
                             "1:2",
                             "--data",
                             "/tmp/saves",
                             "--resources",
                             dir.string(),
                             "--script",
                             script,
                             "--frames",
                             "300",
                             "--report",
                             "run.json",
                             "--screenshot-frame",
                             "120",
                             "--screenshot",
                             "shot.png",
                             "--no-platform",
                             "--ui-dump",
                             "ui.json",
                             "--ui-dump-frame",
                             "200"});
    ASSERT_FALSE(o.parsed.exit) << o.err;
    const Options& opt = o.parsed.options;
    EXPECT_EQ(opt.mode, RunMode::Headless);
    // The text 1:2 becomes pack 1, index 2 and an empty name. The extra parentheses keep the macro
    // from splitting the braces at their commas.
    EXPECT_EQ(opt.level, (LevelChoice{1, 2, {}}));
    EXPECT_EQ(opt.data, "/tmp/saves");
    EXPECT_EQ(opt.resources, dir.string());
    EXPECT_EQ(opt.script, script);
    EXPECT_EQ(opt.frames, 300);
    EXPECT_EQ(opt.report, "run.json");
    EXPECT_EQ(opt.screenshotFrame, 120);
    EXPECT_EQ(opt.screenshot, "shot.png");
    EXPECT_TRUE(opt.noPlatform);
    EXPECT_EQ(opt.uiDump, "ui.json");
    EXPECT_EQ(opt.uiDumpFrame, 200);
    // A dump may be asked for without a frame, whereas a screenshot without its frame is refused.
    EXPECT_FALSE(Parse({"--ui-dump", "ui.json"}).parsed.options.uiDumpFrame);

    EXPECT_EQ(Parse({"--windowed"}).parsed.options.mode, RunMode::Windowed);
    EXPECT_EQ(Parse({"--level", "Level_3"}).parsed.options.level, (LevelChoice{0, 0, "Level_3"}));
    // The classic game counts its levels on their own.
    const Options classic = Parse({"--classic", "--level", "4"}).parsed.options;
    EXPECT_TRUE(classic.classic);
    EXPECT_EQ(classic.classicLevel, 4);
    // With the classic switch the number goes to classicLevel, and the pack level stays empty.
    EXPECT_FALSE(classic.level);
    // Zero here means that no classic level was named.
    EXPECT_EQ(Parse({"--classic"}).parsed.options.classicLevel, 0);
    // The last frame may be the one captured.
    EXPECT_FALSE(
        Parse({"--frames", "5", "--screenshot-frame", "5", "--screenshot", "a.png"}).parsed.exit);
    std::filesystem::remove_all(dir);
}

// A line that cannot run stops with a non-zero code and says what is wrong.
TEST(Options, RefusesALineThatCannotRun) {
    struct Case {
        std::vector<std::string> args;
        // A fragment of the expected message, so the rest of the wording can change without
        // breaking the test.
        std::string says;
    };
    // Pairs that exclude each other, options missing their partner, malformed values and missing
    // paths. A capture at frame 11 of a 10-frame run is refused, while one on the last frame
    // itself is accepted by the test above.
    const Case cases[] = {
        {{"--headless", "--windowed"}, "excludes"},
        {{"--level", "../Secrets"}, "neither PACK:INDEX nor a level name"},
        {{"--level", "Levels/Level_1"}, "neither PACK:INDEX nor a level name"},
        {{"--level", "0:x"}, "neither"},
        {{"--level", "-1:0"}, "neither"},
        {{"--level", "1:"}, "neither"},
        {{"--level", ":1"}, "neither"},
        {{"--level", "0:1:2"}, "neither"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "ten"}, "--frames"},
        {{"--screenshot", "a.png"}, "requires"},
        {{"--screenshot-frame", "3"}, "requires"},
        {{"--frames", "10", "--screenshot-frame", "11", "--screenshot", "a.png"},
         "comes after the last frame"},
        {{"--script", "/no/such/touches.txt"}, "/no/such/touches.txt"},
        {{"--resources", "/no/such/folder"}, "/no/such/folder"},
        {{"--fullscreen"}, "--fullscreen"},
        {{"--classic", "--level", "0:3"}, "classic level's number"},
        {{"--classic", "--level", "Level_3"}, "classic level's number"},
        {{"--log-level", "loud"}, "--log-level"},
        {{"--verbose", "--log-level", "error"}, "excludes"},
        {{"--ui-dump-frame", "3"}, "requires"},
        {{"--ui-dump", "ui.json", "--ui-dump-frame", "0"}, "--ui-dump-frame"},
        {{"--frames", "10", "--ui-dump", "ui.json", "--ui-dump-frame", "11"},
         "comes after the last frame"},
        {{"--classic", "--ui-dump", "ui.json"}, "excludes"},
    };
    for (const Case& c : cases) {
        const Outcome o = Parse(c.args);
        // Must be an ASSERT: the next check dereferences the exit code, which is undefined when it
        // is empty.
        ASSERT_TRUE(o.parsed.exit) << Join(c.args);
        EXPECT_NE(*o.parsed.exit, 0) << Join(c.args);
        EXPECT_NE(o.err.find(c.says), std::string::npos) << Join(c.args) << "\n" << o.err;
    }
}

TEST(Options, HelpEndsTheRunWithoutAnError) {
    const Outcome o = Parse({"--help"});
    ASSERT_TRUE(o.parsed.exit);
    // Help sets an exit code as a refusal does, but it is zero and the text goes to the output
    // stream.
    EXPECT_EQ(*o.parsed.exit, 0);
    EXPECT_NE(o.out.find("--level"), std::string::npos);
    EXPECT_NE(o.out.find("--screenshot-frame"), std::string::npos);
}

TEST(Options, LevelIsAPackAndIndexOrAPlainName) {
    struct Case {
        std::string text;
        // An empty optional marks text that must be refused.
        std::optional<LevelChoice> level;
    };
    // A plain name leaves pack and index at zero, so Level_3 differs from 0:0 by its name alone.
    // Signs, blanks, slashes and a missing index are refused, and so is 99999999999, which is too
    // large for a 32-bit int.
    const Case cases[] = {
        {"0:0", LevelChoice{0, 0, {}}},
        {"1:12", LevelChoice{1, 12, {}}},
        {"Level_3", LevelChoice{0, 0, "Level_3"}},
        {"Chunk_Easy_1", LevelChoice{0, 0, "Chunk_Easy_1"}},
        {"", std::nullopt},
        {"..", std::nullopt},
        {"a/b", std::nullopt},
        {"Level 3", std::nullopt},
        {"0:", std::nullopt},
        {"0:+1", std::nullopt},
        {"99999999999:0", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLevelChoice(c.text), c.level) << "'" << c.text << "'";
}

// The display is passed in as a flag, so both situations can be tested on one machine.
TEST(Options, AutoRunsInAWindowOnlyWhenThereIsADisplay) {
    struct Case {
        RunMode asked;
        bool display;
        RunMode runs;
    };
    // An explicit choice stands whatever the display: windowed without one stays windowed and does
    // not fall back to headless.
    const Case cases[] = {
        {RunMode::Auto, true, RunMode::Windowed},
        {RunMode::Auto, false, RunMode::Headless},
        {RunMode::Headless, true, RunMode::Headless},
        {RunMode::Windowed, false, RunMode::Windowed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveRunMode(c.asked, c.display), c.runs)
            << static_cast<int>(c.asked) << " " << c.display;
}

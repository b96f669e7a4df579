// The headless runner's edges: the touch script format, the level it starts from, and every way
// a run can fail before it plays, each with a non-zero exit and the reason in plain words.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/game_scene.hpp"
#include "core/core_game_controller.hpp"
#include "engine/input/input_types.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/selectable.hpp"
#include "levels/level.hpp"
#include "menus/menu_manager.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

using HeadlessRunnerTest = HeadlessTest;

/// Every event the source serves, as "frame type finger", by polling it frame by frame.
std::vector<std::string> Served(eng::InputSource& source, int frames) {
    std::vector<std::string> served;
    std::vector<eng::InputEvent> events;
    for (int frame = 1; frame <= frames; ++frame) {
        events.clear();
        // Poll takes no frame number, so the nth call stands for frame n. The source must not have
        // been polled before, or the printed frames would be off.
        source.Poll(events);
        for (const eng::InputEvent& e : events) {
            const char* type = e.type == eng::InputEventType::FingerDown ? "down"
                               : e.type == eng::InputEventType::FingerUp ? "up"
                                                                         : "other";
            served.push_back(std::to_string(frame) + " " + type + " " + std::to_string(e.code));
        }
    }
    return served;
}

// Fingers tell the lines apart: the left half is finger 0, the right half finger 1, and the
// engine's own line names finger 4 itself. A hold lifts on its second frame, so 3 to 5 gives down
// at 3 and up at 5, while a tap lifts one frame after it lands, 10 then 11.
TEST_F(HeadlessRunnerTest, TheTouchScriptHoldsAndTapsHalvesByFrameOrTime) {
    auto source = app::ParseTouchScript(R"(
        # comments and blank lines are skipped

        hold right 1.5s 2s   # seconds: frame 1 + 60 t
        hold left 3 5
        tap left 10
        12 down 4 100 100    # the engine's own line
    )");
    // Times become frames by 1 + 60 t: 1.5s is 1 + 90 = 91 and 2s is 1 + 120 = 121. Polling 130
    // frames therefore runs past the last event, and events come out by frame although the script
    // wrote the right half's hold first.
    EXPECT_EQ(Served(*source, 130),
              (std::vector<std::string>{"3 down 0", "5 up 0", "10 down 0", "11 up 0", "12 down 4",
                                        "91 down 1", "121 up 1"}));
}

// The pull of 40, -400 is spread over the four frames from 2 to 6, which makes 10, -100 a frame.
// It starts at 540, 960, so frame 3 is at 550, 860, and the finger lifts at 580, 560 with the
// whole pull done.
TEST_F(HeadlessRunnerTest, ADragPullsFromTheMiddleEvenlyAndLetsGoAtItsEnd) {
    auto source = app::ParseTouchScript("drag 2 6 40 -400\nhold left 3 5\n");
    std::vector<eng::InputEvent> events;
    std::vector<std::string> drag;
    for (int frame = 1; frame <= 7; ++frame) {
        events.clear();
        source->Poll(events);
        for (const eng::InputEvent& e : events)
            if (e.code == 3)
                drag.push_back(std::to_string(frame) + " " +
                               std::to_string(static_cast<int>(e.type)) + " " +
                               std::to_string(static_cast<int>(e.position.x)) + "," +
                               std::to_string(static_cast<int>(e.position.y)));
    }
    using T = eng::InputEventType;
    auto line = [](int frame, T type, int x, int y) {
        return std::to_string(frame) + " " + std::to_string(static_cast<int>(type)) + " " +
               std::to_string(x) + "," + std::to_string(y);
    };
    EXPECT_EQ(drag, (std::vector<std::string>{
                        line(2, T::FingerDown, 540, 960), line(3, T::FingerMove, 550, 860),
                        line(4, T::FingerMove, 560, 760), line(5, T::FingerMove, 570, 660),
                        line(6, T::FingerUp, 580, 560)}));
    EXPECT_NO_THROW(app::ParseTouchScript("drag 1 10 0 -100\ndrag 10 20 0 -100\n"));
    EXPECT_THROW(app::ParseTouchScript("drag 1 10 0 -100\ndrag 5 20 0 -100\n"),
                 std::invalid_argument)
        << "one drag at a time";
}

TEST_F(HeadlessRunnerTest, BothHalvesMayBeHeldAtOnceButOneHalfNotTwice) {
    EXPECT_NO_THROW(app::ParseTouchScript("hold left 1 10\nhold right 5 20\nhold left 10 12\n"));
    try {
        // Moving the third line's start from 10 to 9 puts it inside the first line's hold, which
        // ends at 10; starting at 10 itself was accepted above. The message has to name both
        // lines, the one refused and the one it runs into.
        app::ParseTouchScript("hold left 1 10\nhold right 5 20\nhold left 9 12\n");
        FAIL() << "an overlapping hold was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("line 1"), std::string::npos) << e.what();
    }
}

TEST_F(HeadlessRunnerTest, ScriptsReachTheirLastFrameAndLongOnesReadInLittleTime) {
    EXPECT_NO_THROW(app::ParseTouchScript("hold left 1 " + std::to_string(app::kMaxScriptFrame)));
    try {
        app::ParseTouchScript("tap right " + std::to_string(app::kMaxScriptFrame + 1));
        ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("past the last frame a script can name (100000000)"),
                  std::string::npos)
            << e.what();
    }

    // A hundred thousand holds, each half in turn: read at once, then with the first one
    // stretched over the last.
    std::string script;
    constexpr int kHolds = 100000;
    // Each hold lasts two frames, with the halves in turn: left 1 to 3, right 3 to 5, left 5 to 7.
    // A half thus rests two frames between its holds and nothing overlaps. The number of lines
    // matters, since comparing each hold with those before it would take billions of steps.
    for (int i = 0; i < kHolds; ++i)
        script += std::string(i % 2 ? "hold right " : "hold left ") + std::to_string(2 * i + 1) +
                  " " + std::to_string(2 * i + 3) + "\n";
    auto source = app::ParseTouchScript(script);
    EXPECT_FALSE(source->Finished());
    script.replace(0, script.find('\n'), "hold left 1 " + std::to_string(2 * kHolds + 5));
    try {
        app::ParseTouchScript(script);
        ADD_FAILURE() << "an overlapping hold was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("line 3: this half is already held then (line 1)"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(HeadlessRunnerTest, ABadScriptLineIsNamedAndTheRunDoesNotStart) {
    // Several of these are well formed and fail by their numbers. Frames count from 1, so 0 is too
    // early; 5 to 5 is an empty span, and so is 1s to 1s, both being frame 61; 1666667s becomes
    // frame 100000021, just past the limit of 100000000.
    const char* bad[] = {
        "hold up 1 5",
        "hold left 5 5",
        "hold left 0 5",
        "hold left 1",
        "tap right -1s",
        "tap right 2x",
        "jump 3",
        "3 down",
        "hold left 1s 1s",
        "tap left nan s",
        // Past the last frame a script can name, where frame numbers would overflow.
        "tap right 2147483647",
        "hold left 1 2147483647",
        "hold left 1 99999999999",
        "tap left 1e30s",
        "hold right 1 100000001",
        "tap left 1666667s",
        "drag 1 10 0",
        "drag 5 5 0 -100",
        "drag 1 10 0 down",
        "drag 1 10 0 -1e9",
        "drag 1 10 inf 0",
        "drag 1 700 0 -100",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        const std::string script = std::string("# first\n") + line + "\n";
        try {
            app::ParseTouchScript(script);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("touch script line 2"), std::string::npos)
                << e.what();
        }
        // The parser throws, but a run given the same script has to hand the failure back as a
        // result: a non-zero exit code, with one and the same text in the error field and in the
        // report.
        const app::HeadlessResult result = app::RunHeadlessLevel(AtLevel("Level_1", script, 10));
        EXPECT_NE(result.exitCode, 0);
        EXPECT_EQ(result.report.at("error"), result.error);
    }
}

using HeadlessBrokenAssetsTest = HeadlessAssetsCopyTest;

// Each file is broken in its own way: Level_3 stops in the middle of its JSON, Level_4 is valid
// JSON whose Category and Name form the pool key Holes_WormHole that no pool has, and Level_5
// stays in the order but loses its file.
TEST_F(HeadlessBrokenAssetsTest, ALevelThatCannotStartEndsTheRunWithTheReason) {
    Put("Levels/Level_3", "{ \"Type\": \"SingleScreen\", ");
    Put("Levels/Level_4", R"({"Name": "Level_4", "LevelObjects": [
        {"Name": "WormHole", "Category": "Holes",
         "TransformData": {"Position": "0,3,0", "Scale": "1,1,1", "Rotation": "0,0,0"}}]})");
    std::filesystem::remove(Folder() / "res/Levels/Level_5.json");

    struct Case {
        const char* what;
        app::LevelChoice level;
        const char* says;
    };
    const Case cases[] = {
        {"no such level", {0, 0, "Level_99"}, "There is no level named 'Level_99'"},
        {"no such pack", {7, 0, {}}, "There is no level pack 7"},
        {"no such index", {0, 40, {}}, "Level pack 0 has no level 40"},
        {"malformed file", {0, 2, {}}, "Levels/Level_3"},
        {"pool key without a holder", {0, 3, {}}, "No pool of Holes_WormHole name was registered"},
        {"file in the order but missing", {0, 4, {}}, "Level_5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hub's statics and the pack list outlive a run, so both are reset before the next
        // one; otherwise a case could start from what the case before it had loaded.
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        app::HeadlessSettings settings;
        settings.level = c.level;
        settings.maxFrames = 10;
        const app::HeadlessResult result = app::RunHeadlessLevel(settings);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
        EXPECT_EQ(result.report, (eng::Json{{"error", result.error}}));
    }
}

TEST_F(HeadlessBrokenAssetsTest, TemplateSizesPastWhatThePhysicsTakesAreRefusedByName) {
    struct Case {
        const char* file;
        const char* text;
        const char* says;
        bool stopsTheRun;  // otherwise only the pool of that template is missing, and logged
    };
    // 1e38 still fits a float, whose largest value is about 3.4e38, so the range check has to
    // catch it, not the conversion. The message carries file, field, value and range. In these
    // cases a bad player template stops the run, while the bad hole template is looked for as one
    // error in the log.
    const Case cases[] = {
        {"Templates/Player/Ball", R"({"Radius": 1e38})",
         "Templates/Player/Ball.json: Radius: 1e+38 is outside 0.001 to 10", true},
        {"Templates/Player/Platform", R"({"Length": 1e38})",
         "Templates/Player/Platform.json: Length: 1e+38 is outside 0.001 to 100", true},
        {"Templates/Player/Platform", R"({"Mass": 0})",
         "Templates/Player/Platform.json: Mass: 0 is outside 0.001 to 1000", true},
        {"Templates/Player/Camera", R"({"KillTriggerWidth": 1e30})",
         "Templates/Player/Camera.json: KillTriggerWidth: 1e+30 is outside 0.001 to 100", true},
        {"Templates/Holes/TrapHoleSmall", R"({"Radius": -1})",
         "Templates/Holes/TrapHoleSmall.json: Radius: -1 is outside 0.001 to 10", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = Folder() / "res" / (std::string(c.file) + ".json");
        std::ifstream in(path);
        const std::string kept{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        Put(c.file, c.text);
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        log.Clear();
        const app::HeadlessResult result = app::RunHeadlessLevel(AtLevel("Level_1", "", 10));
        if (c.stopsTheRun) {
            EXPECT_NE(result.exitCode, 0);
            EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
        } else {
            EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, c.says), 1);
        }
        // Puts the original text back, so that each case has a single broken template. The checks
        // above are EXPECTs, which carry on after a failure, so a failed case still gets here.
        Put(c.file, kept);
    }
}

TEST_F(HeadlessBrokenAssetsTest, AMissingLevelOrderIsReported) {
    std::filesystem::remove(Folder() / "res/Levels/LevelOrder_1.json");
    const app::HeadlessResult result = app::RunHeadlessLevel(AtLevel("Level_1", "", 10));
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.error.find("Levels/LevelOrder_1"), std::string::npos) << result.error;
}

struct ReadyWatch : eng::Component {
    std::string ready;
    // The question mark covers a null level or one without data. It keeps `ready` from staying
    // empty, so the wait in PressPlay ends at the event either way.
    void OnReady(Level* level) { ready = level && level->Data() ? level->Data()->Name() : "?"; }
};

/// Presses Home's play button in a run that opened on Home; the name of the level that became
/// ready, or "" when none did within `limit` frames.
std::string PressPlay(app::HeadlessRun& run, int limit = 600) {
    EXPECT_TRUE(UntilStartedUp(run));
    MenuManager& menus = *MenuManager::Instance();
    EXPECT_EQ(menus.currentMenuState, MenuState::Home);
    eng::Transform& hub = menus.hub.canvasGroup->GetTransform();
    eng::Button* play = nullptr;
    // The button is sought by name among the hub's grandchildren only. If the menu is nested
    // differently it is not found, and the caller's comparison with a level name fails.
    for (int i = 0; i < hub.ChildCount() && !play; ++i)
        for (int j = 0; j < hub.GetChild(i)->ChildCount(); ++j)
            if (hub.GetChild(i)->GetChild(j)->GetSceneObject().Name() == "PlayButton")
                play = hub.GetChild(i)->GetChild(j)->GetSceneObject().GetComponent<eng::Button>();
    if (!play)
        return "";
    auto& watch = eng::CreateObject("ReadyWatch").AddComponent<ReadyWatch>();
    // Listening starts after the start-up and before the press, so the name recorded is that of a
    // level made ready from here on.
    CoreGameController::OnLevelReady.Add(&watch, &ReadyWatch::OnReady);
    play->Press();
    for (int i = 0; i < limit && watch.ready.empty(); ++i)
        run.Step();
    return watch.ready;
}

TEST_F(HeadlessRunnerTest, WithoutALevelTheRunOpensOnHomeAndPlayStartsTheCurrentLevel) {
    const app::HeadlessSettings settings = FromSplash();
    {
        app::HeadlessRun run(settings);
        EXPECT_EQ(PressPlay(run), "Level_1");
    }

    // After the first win the play button starts the second level.
    ResetHubStatics();
    LevelManager::ResetLevelPackList();
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "win_scripts" / "Level_1.txt");
    const std::string win{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The win is played in between and its record stays in the folder the runs share, which is how
    // the last start comes to offer Level_2. This is an ASSERT because the final check means
    // nothing without the win.
    ASSERT_EQ(app::RunHeadlessLevel(AtLevel("Level_1", win)).report.at("outcome"), "complete");
    ResetHubStatics();
    LevelManager::ResetLevelPackList();
    app::HeadlessRun next(settings);
    EXPECT_EQ(PressPlay(next), "Level_2");
}

TEST_F(HeadlessRunnerTest, TheGamesHeadlessModeWritesItsReportAndFailsInPlainWords) {
    const std::string report = (Folder() / "report.json").string();
    const std::string script = (Folder() / "touches.txt").string();
    std::ofstream(script) << "tap right 2s\n";

    app::Options options;
    options.mode = app::RunMode::Headless;
    options.level = app::LevelChoice{0, 1, {}};
    // The script's tap at 2s falls on frame 121, after the 90 frames asked for, so the run ends at
    // its limit with the level still open and the outcome is "unfinished".
    options.frames = 90;
    options.script = script;
    options.report = report;
    options.noPlatform = true;
    ASSERT_EQ(app::RunHeadless(options), 0);
    std::ifstream in(report);
    const eng::Json written = eng::Json::parse(in);
    EXPECT_EQ(written.at("frames"), 90);
    EXPECT_EQ(written.at("level").at("name"), "Level_2");
    EXPECT_EQ(written.at("outcome"), "unfinished");

    options.script = (Folder() / "no-such-script.txt").string();
    testing::internal::CaptureStderr();
    EXPECT_NE(app::RunHeadless(options), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot read the touch script"), std::string::npos) << said;
    std::ifstream failed(report);
    EXPECT_TRUE(eng::Json::parse(failed).contains("error"));

    // An error quoting bytes that are not UTF-8 is still written, with replacements.
    options.script = script;
    // Bytes FF and FE cannot occur in UTF-8, which a JSON report has to be. Each is replaced by
    // U+FFFD, written EF BF BD in UTF-8, hence the two triples expected in the message.
    std::ofstream(script) << "tap right 2s\n\xFF\xFE jump\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::RunHeadless(options), 2);
    testing::internal::GetCapturedStderr();
    std::ifstream quoted(report);
    const std::string error = eng::Json::parse(quoted).at("error").get<std::string>();
    EXPECT_NE(error.find("unknown instruction '\xEF\xBF\xBD\xEF\xBF\xBD'"), std::string::npos)
        << error;
}

}  // namespace
}  // namespace vindle::test

namespace vindle::test {
namespace {

TEST_F(HeadlessBrokenAssetsTest, OnlyALevelOfALevelOrderIsPlayedByName) {
    // A level file in no order, with everything else a level needs.
    std::ifstream in(Folder() / "res/Levels/Level_1.json");
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Nine characters are replaced, the seven of the name and its two quotes. Searching with the
    // quotes keeps a longer name that begins the same way from matching.
    text.replace(text.find("\"Level_1\""), 9, "\"Level_Extra\"");
    Put("Levels/Level_Extra", text);

    struct Case {
        const char* name;
        const char* says;
    };
    // Level_Extra has a complete file of its own, so what refuses it is its absence from the
    // orders. Level_1.json names a listed level with the extension added, and its message has to
    // carry the hint as well.
    const Case cases[] = {
        {"Level_Extra", "There is no level named 'Level_Extra' in the level orders"},
        {"LevelOrder_0", "There is no level named 'LevelOrder_0' in the level orders"},
        {"Level_1.json", "'Level_1.json' in the level orders (name it without \".json\")"},
        {"Chunk_Easy_1", "There is no level named 'Chunk_Easy_1' in the level orders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        const app::HeadlessResult result = app::RunHeadlessLevel(AtLevel(c.name, "", 120));
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("such as 'Level_1'"), std::string::npos) << result.error;
    }
    ResetHubStatics();
    LevelManager::ResetLevelPackList();
    const app::HeadlessResult named = app::RunHeadlessLevel(AtLevel("Level_2", "", 60));
    ASSERT_EQ(named.exitCode, 0) << named.error;
    EXPECT_EQ(named.report.at("level").at("index"), 1);
}

}  // namespace
}  // namespace vindle::test

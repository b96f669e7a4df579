// Driving and seeing the interface from a headless run: script lines that press an element by
// its path where it is when their frame comes, the errors that name an element no touch can
// press, and the dump of what is on screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/headless_runner.hpp"
#include "engine/core/json.hpp"
#include "tests/app/authored_menus.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

using HeadlessInterfaceTest = HeadlessTest;

/// A run of the game's own start whose script presses Home's elements once it takes input.
app::HeadlessSettings FromHome(std::string script, int frames) {
    app::HeadlessSettings settings = FromSplash(frames);
    settings.script = std::move(script);
    settings.interfaceDump = true;
    return settings;
}

const eng::Json* Element(const eng::Json& dump, const std::string& path) {
    for (const eng::Json& e : dump.at("elements"))
        if (e.at("path") == path)
            return &e;
    return nullptr;
}

int FrameOf(const eng::Json& report, const std::string& event) {
    for (const eng::Json& e : report.at("events"))
        if (e.at("event") == event)
            return e.at("frame").get<int>();
    return -1;
}

TEST_F(HeadlessInterfaceTest, InterfacePressLinesAreReadLikeTheOtherLines) {
    EXPECT_NO_THROW(app::ParseTouchScript("tap ui Home/PlayButton 2s\ntap ui Hub/Home/X 3\n"));
    // A waiting press's frame is known only as it plays: it may share its first frame.
    EXPECT_NO_THROW(app::ParseTouchScript("tap ui A from 2s\ntap ui B 120\ntap ui C from 120\n"));
    const char* bad[] = {
        "tap ui",
        "tap ui Home/PlayButton",
        "tap ui Home/PlayButton from",
        "tap ui Home/PlayButton after 5",
        "tap ui Home/PlayButton from 0",
        "tap ui Home/PlayButton from 5 6",
        "tap ui Home/PlayButton 0",
        "tap ui Home/PlayButton 2 3",
        "tap ui Home/PlayButton 1e30s",
        "tap ui Home/PlayButton 100000001",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        try {
            app::ParseTouchScript(std::string("# first\n") + line + "\n");
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("touch script line 2"), std::string::npos)
                << e.what();
        }
    }
    // One interface press at a time, as one half is held once at a time.
    try {
        app::ParseTouchScript("tap ui Home/PlayButton 5\ntap ui Home/RemasterButton 5\n");
        ADD_FAILURE() << "two presses in one frame were accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(
            std::string(e.what()).find("line 2: the interface is already pressed then (line 1)"),
            std::string::npos)
            << e.what();
    }
    EXPECT_NO_THROW(app::ParseTouchScript("tap ui A 5\ntap ui B 6\ntap left 5\n"));
    // A game without an interface refuses them as it reads the script.
    EXPECT_THROW(
        app::ParseTouchScript("tap ui Home/PlayButton 5\n", app::kHeadlessFrameTime, false),
        std::invalid_argument);
}

TEST_F(HeadlessInterfaceTest, PressingPlayFromAScriptStartsTheCurrentLevel) {
    const int home = FirstHomeFrame();
    const app::HeadlessResult result = RunHeadlessLevel(
        FromHome("tap ui Home/PlayButton " + std::to_string(home + 10) + "\n", home + 400));
    ASSERT_EQ(result.exitCode, 0) << result.error;
    const int ready = FrameOf(result.report, "OnLevelReady");
    EXPECT_GT(ready, home + 10) << "the level never became ready";
    EXPECT_EQ(result.report.at("level").at("name"), "Level_1");
    // Once playing, the home screen is gone and the pause button can be pressed.
    const eng::Json& dump = result.interfaceDump;
    EXPECT_EQ(Element(dump, "Hub/Home/PlayButton"), nullptr);
    const eng::Json* pause = Element(dump, "Game/PauseButton");
    ASSERT_NE(pause, nullptr) << dump.dump(2);
    EXPECT_TRUE(pause->at("interactable").get<bool>());
}

TEST_F(HeadlessInterfaceTest, ThePopUpOpensAndClosesAndPlayThenStartsTheLevel) {
    const app::HeadlessResult result =
        RunHeadlessLevel(FromHome("tap ui Home/RemasterButton from 1\n"
                                  "tap ui RemasterPopUp/Panel/CloseButton from 2\n"
                                  "tap ui Home/PlayButton from 3\n",
                                  1200));
    ASSERT_EQ(result.exitCode, 0) << result.error;
    EXPECT_GT(FrameOf(result.report, "OnLevelReady"), 0);
}

TEST_F(HeadlessInterfaceTest, WaitingPressesAreMadeOnceTheirElementCanBePressedInTheScriptsOrder) {
    // The pause button shows only once the level plays; the line after it waits its turn.
    const app::HeadlessResult result =
        RunHeadlessLevel(FromHome("tap ui Home/PlayButton from 1\n"
                                  "tap ui Game/PauseButton from 2\n"
                                  "tap ui ResumeButton from 3\n",
                                  1500));
    ASSERT_EQ(result.exitCode, 0) << result.error;
    const int ready = FrameOf(result.report, "OnLevelReady");
    const int paused = FrameOf(result.report, "OnGamePaused");
    ASSERT_GT(ready, 0) << "PLAY was not pressed";
    EXPECT_GT(paused, ready) << "pressed before the level played";
    EXPECT_GT(FrameOf(result.report, "OnGameResumed"), paused);
}

TEST_F(HeadlessInterfaceTest, AnElementNoTouchCanPressEndsTheRunNamingIt) {
    struct Case {
        std::string script;
        std::string says;
    };
    // Frames from the first one where Home takes touches.
    const int home = FirstHomeFrame();
    const auto at = [home](int after) { return std::to_string(home + after); };
    const Case cases[] = {
        {"tap ui Home/Nothing 5",
         "touch script line 1, frame 5: there is no interface element Home/Nothing"},
        {"tap ui Game/PauseButton 5", "the interface element Game/PauseButton is hidden"},
        {"tap ui Title 5", "'Title' names more than one interface element"},
        // The splash covers Home while the start-up runs.
        {"tap ui Home/PlayButton 5",
         "line 1, frame 5: the interface element Hub/Home/PlayButton is blocked by "
         "Splash(Clone)/Group/Backdrop"},
        // Then the loader and the fading transition, with input still off.
        {"tap ui Home/PlayButton " + at(-3),
         "frame " + at(-3) +
             ": the interface element Hub/Home/PlayButton is disabled: the interface takes no "
             "input now"},
        // The wipe is under way: no interface input.
        {"tap ui Home/PlayButton " + at(0) + "\ntap ui Home/RemasterButton " + at(15),
         "line 2, frame " + at(15) +
             ": the interface element Hub/Home/RemasterButton is disabled: the interface takes "
             "no input now"},
        // The open pop-up locks the hub under it.
        {"tap ui Home/RemasterButton " + at(0) + "\ntap ui Home/PlayButton " + at(85),
         "line 2, frame " + at(85) +
             ": the interface element Hub/Home/PlayButton is disabled by a canvas group above "
             "it"},
        // A waiting press that never can be made, and a press whose frame a waiting one held up.
        {"tap ui Game/PauseButton from 5",
         "touch script line 1: Game/PauseButton could not be pressed from frame 5 to the run's "
         "end at frame " +
             at(100) + ": the interface element Game/PauseButton is hidden"},
        {"tap ui Home/RemasterButton from 1\ntap ui Home/PlayButton 2",
         "its frame 2 went by behind line 1's press of Home/RemasterButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        FreshFolder();
        const app::HeadlessResult result = RunHeadlessLevel(FromHome(c.script, home + 100));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
        EXPECT_EQ(result.report.at("error"), result.error);
        // What was on screen explains it.
        EXPECT_FALSE(result.interfaceDump.at("elements").empty());
    }
}

TEST_F(HeadlessInterfaceTest, TheDumpIsWrittenAsJsonAtTheEndOrAtTheChosenFrame) {
    const std::string dumpPath = (Folder() / "ui.json").string();
    app::Options options;
    options.mode = app::RunMode::Headless;
    // Past the splash and the start-up.
    options.frames = 600;
    options.noPlatform = true;
    options.uiDump = dumpPath;
    ASSERT_EQ(app::RunHeadless(options), 0);
    std::ifstream in(dumpPath);
    const eng::Json dump = eng::Json::parse(in);
    EXPECT_EQ(dump.at("frame"), 600);
    EXPECT_EQ(dump.at("screen").at("width"), 1080);
    const eng::Json* play = Element(dump, "Hub/Home/PlayButton");
    ASSERT_NE(play, nullptr) << dump.dump(2);
    // Home alone: the hub's other pages are put away as the game opens.
    for (const char* page :
         {"Hub/LevelSelection", "Hub/BallSelection", "Hub/Leaderboard", "Hub/Settings"})
        EXPECT_EQ(Element(dump, page), nullptr) << page;
    EXPECT_TRUE(play->at("interactable").get<bool>());
    // Its rectangle as authored, about the middle of the 1080 x 1920 screen.
    const eng::Json authored = AuthoredElement("Templates/Menus/Hub", "PlayButton");
    ASSERT_FALSE(authored.is_null());
    const float w = authored.at("Size")[0].get<float>(), h = authored.at("Size")[1].get<float>();
    const float dx = authored.at("Position")[0].get<float>();
    const float dy = authored.at("Position")[1].get<float>();
    const eng::Json& rect = play->at("rect");
    EXPECT_NEAR(rect.at("x").get<float>(), 540 + dx - w / 2, 0.5f);
    EXPECT_NEAR(rect.at("y").get<float>(), 960 + dy - h / 2, 0.5f);
    EXPECT_NEAR(rect.at("width").get<float>(), w, 0.5f);
    EXPECT_NEAR(rect.at("height").get<float>(), h, 0.5f);
    const eng::Json* label = Element(dump, "Hub/Home/PlayButton/PlayButtonText");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->at("text"), "LEVEL 1");
    EXPECT_FALSE(label->at("interactable").get<bool>());

    // At a chosen frame: early on, the splash's platform logo covers Home. One the run never
    // reaches is an error.
    options.uiDumpFrame = 12;
    ASSERT_EQ(app::RunHeadless(options), 0);
    std::ifstream again(dumpPath);
    const eng::Json early = eng::Json::parse(again);
    EXPECT_EQ(early.at("frame"), 12);
    const eng::Json* logo = Element(early, "Splash(Clone)/Group/PlatformLogo/Name");
    ASSERT_NE(logo, nullptr) << early.dump(2);
    EXPECT_EQ(logo->at("text"), "VELMORA");
    const eng::Json* covered = Element(early, "Hub/Home/PlayButton");
    EXPECT_TRUE(covered == nullptr || !covered->at("interactable").get<bool>());
    options.uiDumpFrame = 601;
    options.frames = 600;
    testing::internal::CaptureStderr();
    EXPECT_NE(app::RunHeadless(options), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no interface dump of frame 601: the run ended at frame 600"),
              std::string::npos)
        << said;
}

}  // namespace
}  // namespace vindle::test

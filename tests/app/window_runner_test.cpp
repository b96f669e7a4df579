/*
 * Tests a window runner by opening real SDL windows and running a few frames in each. The fixture
 * holds one runner at a time and a scratch folder for pictures. A test opens the window first,
 * then adds a camera, a key script or a resize handler, and calls Run with limits. It then reads
 * the run's result, the global screen size or the files on disk. The last test stands outside the
 * fixture because it needs the display variables unset, not pointed at the dummy driver.
 */
#include "app/window_runner.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "engine/audio/audio_system.hpp"
#include "engine/input/screen.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sdl/bitmap.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

using namespace vindle::app;

namespace {

// As 8-bit channels this is 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.8 * 255 = 204, the values the
// picture test looks for.
const eng::Color kSky{0.2f, 0.4f, 0.8f, 1};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The runner on SDL's display-less video driver and silent audio driver: a real window and
// mixer, nothing shown or heard.
class WindowRunnerTest : public ::testing::Test {
protected:
    // The drivers must be named before a window is opened. The process id in the folder's name
    // keeps test processes running side by side out of each other's files.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("vindle_window_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    // The runner goes first, so nothing of it is alive when its folder is deleted.
    void TearDown() override {
        runner.reset();
        std::filesystem::remove_all(dir_);
    }

    // Returns a reference into the runner member, valid until the next reset or Open. A failure is
    // recorded and then thrown, since gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    WindowRunner& Open(int width = 270, int height = 480) {
        WindowSettings settings;
        settings.width = width;
        settings.height = height;
        settings.vsync = false;
        std::string error;
        runner = WindowRunner::Open(settings, error);
        EXPECT_NE(runner, nullptr) << error;
        if (!runner)
            throw std::runtime_error("no window: " + error);
        return *runner;
    }

    // Call it after Open: the engine that holds the objects lives and dies with the window.
    void AddCamera() {
        eng::SceneObject& o = eng::CreateObject("Main Camera");
        o.SetTag("MainCamera");
        o.GetTransform().SetPosition({0, 0, -15});
        o.AddComponent<eng::Camera>().SetBackgroundColor(kSky);
    }

    std::filesystem::path Path(const std::string& name) const { return dir_ / name; }

    std::unique_ptr<WindowRunner> runner;

private:
    std::filesystem::path dir_;
};

}  // namespace

TEST_F(WindowRunnerTest, RunsItsFramesWithTheScreenSizedToTheWindow) {
    WindowRunner& r = Open(270, 480);
    EXPECT_EQ(eng::Screen::Width(), 270);
    EXPECT_EQ(eng::Screen::Height(), 480);
    EXPECT_TRUE(r.HasSound()) << "the silent driver is still a device";
    ASSERT_NE(eng::AudioSystem::Current(), nullptr);

    RunLimits limits;
    limits.frames = 4;
    const RunResult result = r.Run(limits);
    EXPECT_EQ(result.frames, 4);
    EXPECT_FALSE(result.quit);
    EXPECT_FALSE(result.screenshotFailed);

    // Leaves r dangling, so from here on only the global state is checked.
    runner.reset();
    EXPECT_EQ(eng::Screen::Width(), eng::Screen::kDefaultWidth) << "the virtual screen is back";
    EXPECT_EQ(eng::Engine::Current(), nullptr) << "the engine went with its window";
}

TEST_F(WindowRunnerTest, AResizedWindowResizesTheScreenAndTellsTheGame) {
    WindowRunner& r = Open(270, 480);
    int seenWidth = 0, seenHeight = 0;
    // The handler keeps references to this test's locals, so frames may run only inside this body.
    r.SetScreenResizedHandler([&](int w, int h) {
        seenWidth = w;
        seenHeight = h;
    });
    SDL_SetWindowSize(r.Window(), 360, 640);
    RunLimits limits;
    limits.frames = 2;
    r.Run(limits);
    EXPECT_EQ(eng::Screen::Width(), 360);
    EXPECT_EQ(eng::Screen::Height(), 640);
    EXPECT_EQ(seenWidth, 360);
    EXPECT_EQ(seenHeight, 640);
}

TEST_F(WindowRunnerTest, QuittingEndsTheRunAtThatFrame) {
    WindowRunner& r = Open();
    // Q goes down in frame 3 and the run reports 3 frames of the 100 allowed, so the frame that
    // quits is counted.
    r.Input().SetScript(std::make_unique<eng::ScriptedInputSource>("3 key_down Q\n"));
    RunLimits limits;
    limits.frames = 100;
    const RunResult result = r.Run(limits);
    EXPECT_TRUE(result.quit);
    EXPECT_EQ(result.frames, 3);
}

TEST_F(WindowRunnerTest, WritesTheAskedFrameAsAPicture) {
    WindowRunner& r = Open(270, 480);
    AddCamera();
    RunLimits limits;
    limits.frames = 3;
    limits.screenshotFrame = 2;
    limits.screenshot = Path("shot.png").string();
    const RunResult result = r.Run(limits);
    EXPECT_FALSE(result.screenshotFailed);
    // The capture is written under this name first; none may be left over after a success.
    EXPECT_FALSE(std::filesystem::exists(Path("shot.png.part")));

    const auto picture = eng::LoadPng(limits.screenshot);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 270);
    EXPECT_EQ(picture->height, 480);
    // The middle pixel of 270 x 480. With no objects but the camera it shows the plain background;
    // the tolerance of 2 allows for rounding.
    const eng::Rgba8 p = picture->At(135, 240);
    EXPECT_NEAR(p.r, 51, 2);
    EXPECT_NEAR(p.g, 102, 2);
    EXPECT_NEAR(p.b, 204, 2);
}

// A capture that cannot be written, or a run that ends before its frame, is reported, and an
// older picture of that name stays as it was.
TEST_F(WindowRunnerTest, AMissingPictureIsReportedAndTheOldOneKept) {
    struct Case {
        const char* name;
        bool blockWrite;  // something in the way of the capture's file
        const char* script;
    };
    const Case cases[] = {
        {"cannot write", true, ""},
        {"quit first", false, "2 key_down Q\n"},
    };
    for (const Case& c : cases) {
        WindowRunner& r = Open();
        AddCamera();
        const std::filesystem::path shot = Path(std::string(c.name) + ".png");
        std::ofstream(shot) << "older picture";
        // A directory at the capture's temporary path cannot be opened as a file, so the write
        // fails.
        if (c.blockWrite)
            std::filesystem::create_directories(shot.string() + ".part");
        r.Input().SetScript(std::make_unique<eng::ScriptedInputSource>(c.script));
        RunLimits limits;
        limits.frames = 5;
        // Frame 4 lies within the 5 allowed, so the first case does reach its capture, while the
        // second quits at frame 2 and never gets there.
        limits.screenshotFrame = 4;
        limits.screenshot = shot.string();
        const RunResult result = r.Run(limits);
        EXPECT_TRUE(result.screenshotFailed) << c.name;
        EXPECT_EQ(ReadFile(shot), "older picture") << c.name;
        // Without this the next Open would create its window while the old one still exists,
        // because the assignment destroys the old runner only after the new one is made.
        runner.reset();
    }
}

// With no display SDL falls back to a driver that shows nothing; the game must not take that
// for a window (it would run unseen instead of falling back to headless).
TEST(WindowRunnerDisplay, NoDisplayIsNoWindow) {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* n : names) {
        // The value is copied into a string before unsetenv, which may invalidate the pointer
        // getenv gave.
        if (const char* v = std::getenv(n))
            saved.emplace_back(n, v);
        unsetenv(n);
    }
    // No display named at all; one named that no server answers (SDL then tries the rest).
    for (const char* display : {"", ":9999"}) {
        // The first round leaves DISPLAY unset, which is not the same as setting it to nothing.
        if (*display)
            setenv("DISPLAY", display, 1);
        std::string error;
        auto runner = WindowRunner::Open({}, error);
        if (runner) {
            // A non-fatal failure, so that the loop goes on and the environment is still restored
            // below.
            ADD_FAILURE() << "a window without a display (DISPLAY='" << display << "')";
            continue;
        }
        EXPECT_NE(error.find("no display"), std::string::npos) << display << ": " << error;
    }
    // Clears all three before restoring, or the ":9999" of the last round would stay behind where
    // DISPLAY was not set to begin with.
    for (const char* n : names)
        unsetenv(n);
    for (const auto& [n, v] : saved)
        setenv(n.c_str(), v.c_str(), 1);
}

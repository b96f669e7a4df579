// A picture of one frame of a headless run: drawn by the software renderer without a window,
// written as a PNG of the screen's size, the run itself unchanged; every way it can fail ends
// the run with a non-zero exit and the reason.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "app/headless_runner.hpp"
#include "engine/core/json.hpp"
#include "engine/input/screen.hpp"
#include "engine/platform/resources.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sdl/bitmap.hpp"
#include "engine/scene/transform.hpp"
#include "play/ball.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

using HeadlessScreenshotTest = HeadlessTest;

// The channels of `c` run from 0 to 1 and are scaled to 0 to 255 before comparing: 0.5 becomes
// 127.5, rounded to 128, so with the default tolerance 120 to 136 pass. Alpha is not compared.
bool Near(eng::Rgba8 p, eng::Color c, int tolerance = 8) {
    auto channel = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return std::abs(p.r - channel(c.r)) <= tolerance && std::abs(p.g - channel(c.g)) <= tolerance &&
           std::abs(p.b - channel(c.b)) <= tolerance;
}

// The script is found beside this source file. A file that cannot be opened raises no error here;
// it shows later, when the run does not report the level as complete.
std::string WinLevel1() {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "win_scripts" / "Level_1.txt");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(HeadlessScreenshotTest, TheChosenFrameIsDrawnAsThePlayerWouldSeeIt) {
    const std::string path = (Folder() / "frame.png").string();
    // After the preview, with the ball on the board.
    app::HeadlessSettings settings = AtLevel("Level_1", "", 140);
    settings.screenshotFrame = 120;
    settings.screenshot = path;
    app::HeadlessRun run(settings);
    // Stops on the very frame that was drawn. The ball's place is read from the scene below, and
    // one more step could move it away from where the picture has it.
    for (int i = 0; i < 120; ++i)
        run.Step();
    ASSERT_TRUE(run.ScreenshotError().empty()) << run.ScreenshotError();

    const auto picture = eng::LoadPng(path);
    ASSERT_TRUE(picture) << "no picture at " << path;
    EXPECT_EQ(picture->width, eng::Screen::Width());
    EXPECT_EQ(picture->height, eng::Screen::Height());
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    // The ball where frame 120 had it, in its colour.
    const eng::Json ball =
        eng::Json::parse(eng::Resources::LoadText("Templates/Player/Ball").value());
    const eng::Color colour{ball.at("Colour")[0].get<float>(), ball.at("Colour")[1].get<float>(),
                            ball.at("Colour")[2].get<float>(), 1};
    const eng::Vec3 at =
        eng::Camera::Main()->WorldToScreenPoint(run.Scene().ball->ballTransform->Position());
    // Screen y counts up from the bottom and picture rows count down from the top, so the row is
    // flipped: y 0 is row height - 1, the last one.
    const eng::Rgba8 pixel =
        picture->At(static_cast<int>(at.x), picture->height - 1 - static_cast<int>(at.y));
    EXPECT_TRUE(Near(pixel, colour)) << int(pixel.r) << "," << int(pixel.g) << "," << int(pixel.b);
    std::set<std::uint32_t> colours;
    // Looks at every eighth pixel both ways and packs red, green and blue into one number, so the
    // size of the set is the number of different colours met. A blank picture would give one.
    for (int y = 0; y < picture->height; y += 8)
        for (int x = 0; x < picture->width; x += 8) {
            const eng::Rgba8 p = picture->At(x, y);
            colours.insert((p.r << 16) | (p.g << 8) | p.b);
        }
    EXPECT_GT(colours.size(), 4u) << "the picture is nearly one colour";
}

TEST_F(HeadlessScreenshotTest, TakingThePictureChangesNothingOfTheRunAndAWinWaitsForIt) {
    app::HeadlessSettings plain = AtLevel("Level_1", "tap right 30\nhold left 40 70\n", 90);
    const app::HeadlessResult without = app::RunHeadlessLevel(plain);
    ASSERT_EQ(without.exitCode, 0) << without.error;
    ResetHubStatics();
    LevelManager::ResetLevelPackList();
    app::HeadlessSettings shot = plain;
    // Frame 45 lies inside the left hold from 40 to 70, so the picture is taken while a touch is
    // down. The two reports are then compared whole, so a difference in any reported value fails.
    shot.screenshotFrame = 45;
    shot.screenshot = (Folder() / "mid.png").string();
    const app::HeadlessResult with = app::RunHeadlessLevel(shot);
    ASSERT_EQ(with.exitCode, 0) << with.error;
    EXPECT_EQ(with.report, without.report);

    // A won level ends the run once the results are up, unless a later frame is still to be
    // drawn.
    ResetHubStatics();
    LevelManager::ResetLevelPackList();
    const app::HeadlessResult won = app::RunHeadlessLevel(AtLevel("Level_1", WinLevel1()));
    ASSERT_EQ(won.report.at("outcome"), "complete");
    // The length of the won run is measured, not written down. If it were 1000, the later run
    // would draw at 1050 and be allowed 1200, so ending at exactly 1050 shows that it waited for
    // the picture and did not run on to its limit.
    const int ended = won.report.at("frames").get<int>();
    ResetHubStatics();
    LevelManager::ResetLevelPackList();
    app::HeadlessSettings late = AtLevel("Level_1", WinLevel1(), ended + 200);
    late.screenshotFrame = ended + 50;
    late.screenshot = (Folder() / "late.png").string();
    const app::HeadlessResult waited = app::RunHeadlessLevel(late);
    ASSERT_EQ(waited.exitCode, 0) << waited.error;
    EXPECT_EQ(waited.report.at("outcome"), "complete");
    EXPECT_EQ(waited.report.at("frames"), ended + 50);
    EXPECT_TRUE(std::filesystem::exists(late.screenshot));
}

TEST_F(HeadlessScreenshotTest, APictureThatCannotBeWrittenFailsTheRunInPlainWords) {
    const std::filesystem::path kept = Folder() / "kept.png";
    std::ofstream(kept) << "an older picture";
    std::filesystem::create_directories(Folder() / "a-folder");
    struct Case {
        const char* what;
        std::string path;
        int frame;
        const char* says;
    };
    // The first two fail when the picture is put on disk, with different words for a missing
    // folder and for a folder that already has the name. In the third the picture is never due:
    // the run is limited to 20 frames and the picture is set for 40.
    const Case cases[] = {
        {"a folder that does not exist", (Folder() / "missing" / "shot.png").string(), 5,
         "could not be written"},
        {"a folder in the way", (Folder() / "a-folder").string(), 5, "could not be saved"},
        {"a frame the run never reaches", kept.string(), 40, "the run ended at frame 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        app::HeadlessSettings settings = AtLevel("Level_1", "", 20);
        settings.screenshotFrame = c.frame;
        settings.screenshot = c.path;
        const app::HeadlessResult result = app::RunHeadlessLevel(settings);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.path), std::string::npos) << result.error;
        EXPECT_FALSE(std::filesystem::exists(c.path + ".part"));
    }
    std::ifstream in(kept);
    // The third case aimed at this file. Its frame never came, so the older picture must still be
    // there unchanged.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an older picture");
    EXPECT_TRUE(std::filesystem::is_directory(Folder() / "a-folder"));

    // The game's headless mode: a non-zero exit, the reason on standard error, and the report
    // says so too.
    ResetHubStatics();
    LevelManager::ResetLevelPackList();
    app::Options options;
    options.mode = app::RunMode::Headless;
    options.level = app::LevelChoice{0, 0, {}};
    options.frames = 10;
    options.screenshotFrame = 5;
    options.screenshot = (Folder() / "missing" / "shot.png").string();
    options.report = (Folder() / "report.json").string();
    options.noPlatform = true;
    testing::internal::CaptureStderr();
    EXPECT_NE(app::RunHeadless(options), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not be written"), std::string::npos) << said;
    std::ifstream report(options.report);
    EXPECT_TRUE(eng::Json::parse(report).contains("error"));

    // Only the path changes, so success now shows that the failure above came from the missing
    // folder and not from the other options.
    options.screenshot = (Folder() / "shot.png").string();
    ResetHubStatics();
    LevelManager::ResetLevelPackList();
    EXPECT_EQ(app::RunHeadless(options), 0);
    EXPECT_TRUE(eng::LoadPng(options.screenshot));
}

}  // namespace
}  // namespace vindle::test

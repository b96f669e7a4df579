// Whole attempts on the shipped levels, played headless from touch scripts: a win, each way of
// dying and the reset that follows, the board's height limit by mode, and the preview's tap.
//
// The scripts were found by steering the board towards a chosen x (hold the half that tilts
// the board the way the ball should roll) and writing the holds down; play is deterministic, so
// they replay exactly.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_game_controller.hpp"
#include "engine/platform/prefs.hpp"
#include "levels/level_manager.hpp"
#include "persistence/local_save.hpp"
#include "persistence/player_data_base.hpp"
#include "persistence/vindle_player_model.hpp"
#include "play/ball.hpp"
#include "play/camera_controller.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

// Level_1: the target hole at (2.5, 8). The script the game's own headless test plays too.
std::string WinLevel1() {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "win_scripts" / "Level_1.txt");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The scripts below start as play does when no preview runs (the endless run), at frame 34; a
// level's preview of its target hole holds play back until frame 95.
constexpr int kPreviewFrames = 95 - 34;

std::string AfterThePreview(std::string_view script) {
    static const std::regex hold(R"(hold (left|right) (\d+) (\d+))");
    std::string shifted;
    std::string_view rest = script;
    std::cmatch m;
    while (std::regex_search(rest.data(), rest.data() + rest.size(), m, hold)) {
        shifted.append(rest.data(), static_cast<std::size_t>(m.position(0)));
        shifted += "hold " + m[1].str() + " " + std::to_string(std::stoi(m[2]) + kPreviewFrames) +
                   " " + std::to_string(std::stoi(m[3]) + kPreviewFrames);
        rest.remove_prefix(static_cast<std::size_t>(m.position(0) + m.length(0)));
    }
    shifted.append(rest);
    return shifted;
}

// Level_2: a climb up the middle meets the trap hole at (2.5, 4).
constexpr const char* kIntoTrapLevel2 = R"(hold left 41 61
hold right 61 71
hold left 71 91
hold right 91 111
hold left 111 131
hold right 131 151
hold left 151 165
)";

// Level_1, keeping left of the hole and riding on past the level's top.
constexpr const char* kAboveTheTopLevel1 = R"(hold right 41 61
hold left 61 71
hold right 71 81
hold left 81 91
hold right 91 101
hold left 101 111
hold right 111 121
hold left 121 131
hold right 131 141
hold left 141 151
hold right 151 161
hold left 161 181
hold right 181 201
hold left 201 221
hold right 221 231
hold left 231 241
hold right 241 251
hold left 251 271
hold right 271 291
hold left 291 314
)";

// Tip the board right end up until the ball rolls off its left end.
constexpr const char* kRollOff = "hold right 41 100\n";

using HeadlessLevelTest = HeadlessTest;

TEST_F(HeadlessLevelTest, Level1IsWonFromATouchScriptAndTheResultIsSaved) {
    const app::HeadlessResult result = app::RunHeadlessLevel(AtLevel("Level_1", WinLevel1()));
    ASSERT_EQ(result.exitCode, 0) << result.error;
    const eng::Json& report = result.report;

    EXPECT_EQ(report.at("outcome"), "complete");
    EXPECT_EQ(Story(report),
              (std::vector<std::string>{"OnPostLevelLoaded", "OnLevelRestart", "OnLevelReady",
                                        "OnBallEnteredHole", "OnLevelComplete"}));
    EXPECT_TRUE(report.at("deaths").empty());
    EXPECT_EQ(report.at("level").at("name"), "Level_1");

    // The results: the level complete with all three medals (it has no coins, no booster was
    // used), the next level open, and all of it in the local copy.
    eng::PrefsStore disk((Folder() / "prefs.json").string());
    const auto saved = tallow::ParseRecord<VindlePlayerData>(
        disk.GetString(LocalSave::Key("EDITOR_USER", "")), "local copy");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->stars, 3);
    ASSERT_TRUE(saved->levelsFinishedForPack);
    EXPECT_EQ(saved->levelsFinishedForPack->at(0), 1);
    const LevelProgressData* entry = saved->ProgressTable().Find("Level_1");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isComplete);
    EXPECT_TRUE(entry->coinsCollected);
    EXPECT_FALSE(entry->boostersUsed);
}

// The run's first level is started after the scene's first frame, as after a menu: the camera
// has joined the level flow by then, so it previews the hole and follows on a tall level.
TEST_F(HeadlessLevelTest, TheRunsFirstLevelIsPreviewedAndFollowed) {
    struct Case {
        const char* level;
        eng::Vec2 hole;
        bool follows;
    };
    for (const Case& c : {Case{"Level_1", {2.5f, 8}, false}, Case{"Level_4", {3, 24}, true}}) {
        SCOPED_TRACE(c.level);
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        app::HeadlessRun run(AtLevel(c.level, "", 300));
        run.Step();
        const CameraController& camera = *CameraController::Instance();
        // One frame into the zoom out of the hole.
        EXPECT_NEAR(camera.cameraTransform->Position().x, c.hole.x, 0.5);
        EXPECT_NEAR(camera.cameraTransform->Position().y, c.hole.y, 0.5);
        EXPECT_EQ(camera.shouldMove, c.follows);
    }
}

TEST_F(HeadlessLevelTest, TheSameScriptPlaysTheSameRun) {
    const app::HeadlessResult first = app::RunHeadlessLevel(AtLevel("Level_1", WinLevel1()));
    ResetHubStatics();
    LevelManager::ResetLevelPackList();
    const app::HeadlessResult second = app::RunHeadlessLevel(AtLevel("Level_1", WinLevel1()));
    EXPECT_EQ(first.report.at("events"), second.report.at("events"));
    EXPECT_EQ(first.report.at("ball"), second.report.at("ball"));
}

/// A death, then the reset: the source, one death counted, and board and ball back at the start
/// with control given back.
struct DeathCase {
    const char* what;
    const char* level;
    const char* script;
    const char* source;
};

class HeadlessDeathTest : public HeadlessTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(HeadlessDeathTest, DiesByItsSourceAndResetsToTheStart) {
    const DeathCase& c = GetParam();
    app::HeadlessRun run(AtLevel(c.level, AfterThePreview(c.script), 900));
    int diedAt = -1;
    while (run.Frame() < 900) {
        run.Step();
        const eng::Json report = run.Report();
        if (diedAt < 0 && !report.at("deaths").empty())
            diedAt = run.Frame();
        // Control back after the reset's return ends the attempt's story.
        if (diedAt > 0 && run.Frame() > diedAt && PlayerController::Instance()->CanControl())
            break;
    }
    const eng::Json report = run.Report();
    ASSERT_EQ(report.at("deaths").size(), 1u) << report.dump();
    EXPECT_EQ(report.at("deaths")[0].at("source"), c.source);
    EXPECT_EQ(report.at("progress").at("Deaths"), 1);
    EXPECT_EQ(report.at("outcome"), "unfinished");
    const std::vector<std::string> story = Story(report);
    ASSERT_GE(story.size(), 2u);
    EXPECT_EQ(story[story.size() - 2], "OnBallDestroyed");
    EXPECT_EQ(story.back(), "OnLevelFailed");

    const PlayerController& player = *PlayerController::Instance();
    const Platform& board = *Platform::Instance();
    const Ball& ball = *Ball::Instance();
    EXPECT_TRUE(player.CanControl());
    EXPECT_TRUE(LevelManager::Instance()->LevelReady());
    EXPECT_EQ(board.platformTransform->Position(), player.platformStartPosition);
    EXPECT_NEAR(ball.ballTransform->Position().x, player.ballStartPosition.x, 1e-4);
    EXPECT_NEAR(ball.ballTransform->Position().y, player.ballStartPosition.y, 0.6);
}

INSTANTIATE_TEST_SUITE_P(
    Deaths, HeadlessDeathTest,
    ::testing::Values(DeathCase{"fall below the view", "Level_1", kRollOff, "Fall"},
                      DeathCase{"trap hole", "Level_2", kIntoTrapLevel2, "Hole"},
                      DeathCase{"board above the top", "Level_1", kAboveTheTopLevel1,
                                "PlatformOutOfBounds"}),
    [](const ::testing::TestParamInfo<DeathCase>& death) {
        return std::string(death.param.source);
    });

TEST_F(HeadlessLevelTest, TheBoardMayRiseAboveTheLevelsTopOnlyInTheEndlessRun) {
    // The same climb, once a level attempt and once the endless run (with no chunks: nothing
    // in the way, and no top).
    for (const bool endless : {false, true}) {
        SCOPED_TRACE(endless ? "endless" : "arcade");
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        app::HeadlessRun run(AtLevel(
            "Level_1",
            endless ? std::string(kAboveTheTopLevel1) : AfterThePreview(kAboveTheTopLevel1), 500));
        LevelManager& levels = *LevelManager::Instance();
        if (endless) {
            levels.StopAllRoutines();
            CoreGameController::SetGameMode(GameMode::Endless, true);
            levels.GenerateCurrentLevel(0);
            levels.StartRoutine(levels.StartLevelSequence());
        }
        const float limit = 8 + Platform::kOutOfBoundsMargin;
        float highest = -100;
        while (run.Frame() < 500 && run.Report().at("deaths").empty()) {
            run.Step();
            const Ball& ball = *Ball::Instance();
            if (ball.onPlatform)
                highest = std::max(highest, Platform::Instance()->platformTransform->Position().y);
        }
        const eng::Json deaths = run.Report().at("deaths");
        if (endless) {
            EXPECT_GT(highest, limit);
            for (const eng::Json& death : deaths)
                EXPECT_NE(death.at("source"), "PlatformOutOfBounds");
        } else {
            ASSERT_EQ(deaths.size(), 1u);
            EXPECT_EQ(deaths[0].at("source"), "PlatformOutOfBounds");
        }
    }
}

TEST_F(HeadlessLevelTest, ATapDuringThePreviewSpeedsItsScrollUp) {
    // Level_4 is taller than a screen: the preview zooms out of the hole, then scrolls down.
    auto readyFrame = [](const eng::Json& report) {
        for (const eng::Json& e : report.at("events"))
            if (e.at("event") == "OnLevelReady")
                return e.at("frame").get<int>();
        return -1;
    };
    app::HeadlessRun plain(AtLevel("Level_4", "", 600));
    std::optional<float> speedBefore;
    while (plain.Frame() < 600 && readyFrame(plain.Report()) < 0) {
        plain.Step();
        if (plain.Frame() == 80)
            speedBefore = CameraController::Instance()->previewScrollSpeed;
    }
    const int untapped = readyFrame(plain.Report());
    ASSERT_GT(untapped, 80);
    EXPECT_EQ(speedBefore, 20.0f);
    ResetHubStatics();
    LevelManager::ResetLevelPackList();

    app::HeadlessRun tapped(AtLevel("Level_4", "tap right 75\ntap right 90\n", 600));
    while (tapped.Frame() < 600 && readyFrame(tapped.Report()) < 0)
        tapped.Step();
    EXPECT_EQ(CameraController::Instance()->previewScrollSpeed, 110.0f);
    EXPECT_LT(readyFrame(tapped.Report()), untapped);
    EXPECT_GT(readyFrame(tapped.Report()), 0);
}

}  // namespace
}  // namespace vindle::test

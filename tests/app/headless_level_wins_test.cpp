// Every level of both packs is won from its touch script (tests/app/win_scripts/<level>.txt) in
// the real headless runner, by a player who has just opened that level: the ball takes every
// coin and goes into the target without touching a trap or dying, the win opens the next level,
// and the result is in the local copy on disk. A script also replays to the same run. A level
// with a checkpoint is also lost once past the checkpoint: the ball comes back there with the
// coins the checkpoint banked.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/level_data.hpp"
#include "core/vindle_consts.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/platform/resources.hpp"
#include "items/check_point.hpp"
#include "items/check_point_manager.hpp"
#include "levels/level_loader.hpp"
#include "levels/level_manager.hpp"
#include "persistence/local_save.hpp"
#include "persistence/player_data_base.hpp"
#include "persistence/vindle_player_model.hpp"
#include "play/ball.hpp"
#include "play/player_controller.hpp"
#include "progression/coin_hud.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

// Enough for the longest win and the results coming up after it.
constexpr int kFrames = 2400;

struct WinCase {
    const char* level;
    int pack;
    int index;
};

const std::vector<WinCase> kWins = {
    {"Level_1", 0, 0},   {"Level_2", 0, 1},   {"Level_3", 0, 2},   {"Level_4", 0, 3},
    {"Level_5", 0, 4},   {"Level_10", 0, 5},  {"Level_11", 0, 6},  {"Level_6", 0, 7},
    {"Level_12", 0, 8},  {"Level_13", 0, 9},  {"Level_14", 0, 10}, {"Level_15", 0, 11},
    {"Level_16", 0, 12}, {"Level_17", 0, 13}, {"Level_18", 0, 14}, {"Level_19", 0, 15},
    {"Level_7", 1, 0},   {"Level_8", 1, 1},   {"Level_9", 1, 2},   {"Level_20", 1, 3},
    {"Level_21", 1, 4},  {"Level_22", 1, 5},  {"Level_23", 1, 6},  {"Level_24", 1, 7},
    {"Level_25", 1, 8},  {"Level_26", 1, 9},  {"Level_27", 1, 10}, {"Level_28", 1, 11},
    {"Level_29", 0, 16}, {"Level_30", 0, 17}, {"Level_31", 0, 18}, {"Level_32", 0, 19},
    {"Level_33", 1, 12}, {"Level_34", 1, 13}, {"Level_35", 1, 14}, {"Level_36", 1, 15},
    {"Level_37", 1, 16}, {"Level_38", 1, 17}, {"Level_39", 1, 18}, {"Level_40", 1, 19},
};

/// Read from the level's file, so a checkpoint added to a level brings its death test along.
bool HasCheckPoint(const WinCase& c) {
    const LevelData data = LevelLoader::GetLevelData(c.level);
    return std::any_of(data.levelObjects.begin(), data.levelObjects.end(),
                       [](const LevelObjectData& o) { return o.name == "CheckPoint"; });
}

std::string WinScript(const WinCase& c) {
    const auto path = std::filesystem::path(__FILE__).parent_path() / "win_scripts" /
                      (std::string(c.level) + ".txt");
    std::ifstream in(path);
    EXPECT_TRUE(in) << "missing " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HeadlessLevelWinTest : public HeadlessTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(HeadlessLevelWinTest, ItsScriptTakesEveryCoinAndWinsWithoutTouchingATrap) {
    const WinCase& c = GetParam();
    app::HeadlessRun run(AtLevel(c.level, WinScript(c), kFrames));
    // The player has finished every level before this one, so this win opens the next.
    VindlePlayerData& record = *VindlePlayerModel::Instance()->Data();
    record.RepairPackProgress();
    record.levelsFinishedForPack->at(static_cast<std::size_t>(c.pack)) = c.index;
    run.Play();
    const eng::Json report = run.Report();

    EXPECT_EQ(report.at("level").at("name"), c.level);
    EXPECT_EQ(report.at("level").at("pack"), c.pack);
    EXPECT_EQ(report.at("level").at("index"), c.index);
    EXPECT_EQ(report.at("outcome"), "complete");
    // A trap the ball only brushes would show as another hole entered, a beam as a hit.
    EXPECT_EQ(Story(report),
              (std::vector<std::string>{"OnPostLevelLoaded", "OnLevelRestart", "OnLevelReady",
                                        "OnBallEnteredHole", "OnLevelComplete"}))
        << report.at("events").dump();
    EXPECT_TRUE(report.at("deaths").empty()) << report.at("deaths").dump();
    EXPECT_EQ(report.at("progress").at("Deaths"), 0);
    EXPECT_EQ(report.at("coins").at("level"), report.at("coins").at("levelMax"))
        << "every coin of the level";

    eng::PrefsStore disk((Folder() / "prefs.json").string());
    const auto saved = tallow::ParseRecord<VindlePlayerData>(
        disk.GetString(LocalSave::Key("EDITOR_USER", "")), "local copy");
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->levelsFinishedForPack);
    EXPECT_EQ(saved->levelsFinishedForPack->at(static_cast<std::size_t>(c.pack)), c.index + 1);
    const LevelProgressData* entry = saved->ProgressTable().Find(c.level);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isComplete);
    EXPECT_FALSE(entry->boostersUsed);
    // Complete, no boosters, and every coin.
    EXPECT_EQ(saved->stars, 3);
}

INSTANTIATE_TEST_SUITE_P(Packs, HeadlessLevelWinTest, ::testing::ValuesIn(kWins),
                         [](const ::testing::TestParamInfo<WinCase>& win) {
                             return std::string(win.param.level);
                         });

using HeadlessReplayTest = HeadlessTest;

TEST_F(HeadlessReplayTest, TheWinsAreEveryLevelOfEachPackInItsOrder) {
    // A level added to a pack's order without a script would go untested.
    for (int pack = 0; pack < VindleConsts::LEVEL_PACK_COUNT; ++pack) {
        const std::string name = std::string(VindleConsts::LEVEL_FOLDER_NAME) + "/" +
                                 std::string(VindleConsts::LEVEL_ORDER_FILENAME) + "_" +
                                 std::to_string(pack);
        const std::optional<std::string> text = eng::Resources::LoadText(name);
        ASSERT_TRUE(text) << name;
        std::vector<std::string> wins;
        for (const WinCase& c : kWins)
            if (c.pack == pack) {
                EXPECT_EQ(c.index, static_cast<int>(wins.size())) << c.level;
                wins.emplace_back(c.level);
            }
        EXPECT_EQ(wins, ReadLevelListData(*text, name).levelOrder) << name;
    }
}

TEST_F(HeadlessReplayTest, EachWinScriptPlaysTheSameRunTwice) {
    for (const WinCase& c : kWins) {
        SCOPED_TRACE(c.level);
        const std::string script = WinScript(c);
        std::vector<eng::Json> reports;
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Each attempt on saves of its own, as a fresh install would play it.
            const auto data = Folder() / (std::string(c.level) + "-" + std::to_string(attempt));
            std::filesystem::create_directories(data);
            eng::Paths::SetPersistentDataPath(data.string());
            eng::Prefs::SetCurrent(
                std::make_shared<eng::PrefsStore>((data / "prefs.json").string()));
            ResetHubStatics();
            LevelManager::ResetLevelPackList();
            const app::HeadlessResult result =
                app::RunHeadlessLevel(AtLevel(c.level, script, kFrames));
            ASSERT_EQ(result.exitCode, 0) << result.error;
            reports.push_back(result.report);
        }
        EXPECT_EQ(reports[0].at("outcome"), "complete");
        EXPECT_EQ(reports[0], reports[1]) << reports[0].dump() << "\n" << reports[1].dump();
    }
}

/// The holds of `script` cut short at `frame` (with the pulls and taps made before it), then the
/// left half held until the ball has rolled off the tilted board.
std::string DieAfter(const std::string& script, int frame) {
    std::istringstream in(script);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string verb, side;
        int from = 0, to = 0;
        // A carrier's pull or tap made before then is kept as it is.
        if (std::istringstream carrier(line); (carrier >> verb) && verb == "drag") {
            if (carrier >> from && from < frame)
                out += line + "\n";
            continue;
        }
        if (std::istringstream carrier(line); (carrier >> verb >> side >> from) && verb == "tap") {
            if (from < frame)
                out += line + "\n";
            continue;
        }
        if (!(words >> verb >> side >> from >> to) || verb != "hold" || from >= frame)
            continue;
        out += "hold " + side + " " + std::to_string(from) + " " +
               std::to_string(std::min(to, frame)) + "\n";
    }
    out += "hold left " + std::to_string(frame + 20) + " " + std::to_string(frame + 600) + "\n";
    return out;
}

TEST_F(HeadlessReplayTest, ALossPastACheckPointComesBackThereWithTheCoinsItBanked) {
    int checked = 0;
    for (const WinCase& c : kWins) {
        if (!HasCheckPoint(c))
            continue;
        ++checked;
        SCOPED_TRACE(c.level);
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        // Where the win reaches the checkpoint, and what it has banked by then.
        int reachedAt = -1;
        int banked = 0;
        float lineY = 0;
        {
            app::HeadlessRun run(AtLevel(c.level, WinScript(c), kFrames));
            while (run.Frame() < kFrames && !run.Completed()) {
                run.Step();
                const CheckPointManager* points = CheckPointManager::Instance();
                if (points && points->CheckPointExists()) {
                    reachedAt = run.Frame();
                    banked = CoinHUD::Instance()->storedCoins;
                    lineY = points->GetCurrentCheckPoint()->Position().y;
                    break;
                }
            }
        }
        ASSERT_GT(reachedAt, 0) << "the win never reaches its checkpoint";
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        app::HeadlessRun run(AtLevel(c.level, DieAfter(WinScript(c), reachedAt + 10), kFrames));
        bool respawned = false;
        while (run.Frame() < kFrames && !respawned) {
            run.Step();
            const LevelManager* levels = LevelManager::Instance();
            respawned = levels->LevelProgress.Deaths == 1 && levels->LevelReady() &&
                        PlayerController::Instance()->CanControl();
        }
        ASSERT_TRUE(respawned) << run.Report().dump();
        EXPECT_EQ(run.Report().at("deaths").size(), 1u);
        const CheckPointManager* points = CheckPointManager::Instance();
        ASSERT_TRUE(points->CheckPointExists());
        EXPECT_NEAR(points->GetCurrentCheckPoint()->Position().y, lineY, 1e-4f);
        const eng::Vec3 ball = Ball::Instance()->ballTransform->Position();
        EXPECT_NEAR(ball.y, lineY + 0.7f, 0.5f) << "back at the checkpoint";
        EXPECT_EQ(CoinHUD::Instance()->levelCoins, banked);
        EXPECT_EQ(LevelManager::Instance()->LevelProgress.CoinsCollected, banked);
    }
    EXPECT_GT(checked, 0) << "no level has a checkpoint";
}

}  // namespace
}  // namespace vindle::test

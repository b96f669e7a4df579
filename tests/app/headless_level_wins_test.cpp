// Every level of the first pack is won from its touch script (tests/app/headless_level_N_win.txt)
// in the real headless runner, by a player who has just opened that level: the ball goes into
// the target without touching a trap or dying, the win opens the next level, and the result is
// in the local copy on disk. A script also replays to the same run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/paths.hpp"
#include "engine/platform/prefs.hpp"
#include "levels/level_manager.hpp"
#include "persistence/local_save.hpp"
#include "persistence/player_data_base.hpp"
#include "persistence/vindle_player_model.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

// Enough for the longest win and the results coming up after it.
constexpr int kFrames = 2400;

struct WinCase {
    const char* level;
    int index;  // in pack 0
};

const std::vector<WinCase> kWins = {{"Level_1", 0}, {"Level_2", 1}, {"Level_3", 2},
                                    {"Level_4", 3}, {"Level_5", 4}, {"Level_6", 5}};

std::string WinScript(const WinCase& c) {
    const auto path = std::filesystem::path(__FILE__).parent_path() /
                      ("headless_level_" + std::to_string(c.index + 1) + "_win.txt");
    std::ifstream in(path);
    EXPECT_TRUE(in) << "missing " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HeadlessLevelWinTest : public HeadlessTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(HeadlessLevelWinTest, ItsScriptWinsWithoutTouchingATrapAndTheWinIsSaved) {
    const WinCase& c = GetParam();
    app::HeadlessRun run(AtLevel(c.level, WinScript(c), kFrames));
    // The player has finished every level before this one, so this win opens the next.
    VindlePlayerData& record = *VindlePlayerModel::Instance()->Data();
    record.RepairPackProgress();
    record.levelsFinishedForPack->at(0) = c.index;
    run.Play();
    const eng::Json report = run.Report();

    EXPECT_EQ(report.at("level").at("name"), c.level);
    EXPECT_EQ(report.at("level").at("index"), c.index);
    EXPECT_EQ(report.at("outcome"), "complete");
    // A trap the ball only brushes would show as another hole entered.
    EXPECT_EQ(Story(report),
              (std::vector<std::string>{"OnPostLevelLoaded", "OnLevelRestart", "OnLevelReady",
                                        "OnBallEnteredHole", "OnLevelComplete"}))
        << report.at("events").dump();
    EXPECT_TRUE(report.at("deaths").empty()) << report.at("deaths").dump();
    EXPECT_EQ(report.at("progress").at("Deaths"), 0);

    eng::PrefsStore disk((Folder() / "prefs.json").string());
    const auto saved = tallow::ParseRecord<VindlePlayerData>(
        disk.GetString(LocalSave::Key("EDITOR_USER", "")), "local copy");
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->levelsFinishedForPack);
    EXPECT_EQ(saved->levelsFinishedForPack->at(0), c.index + 1);
    const LevelProgressData* entry = saved->ProgressTable().Find(c.level);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isComplete);
    EXPECT_FALSE(entry->boostersUsed);
    // Complete, no boosters, and every coin of a level that has none.
    EXPECT_EQ(saved->stars, 3);
}

INSTANTIATE_TEST_SUITE_P(Pack0, HeadlessLevelWinTest, ::testing::ValuesIn(kWins),
                         [](const ::testing::TestParamInfo<WinCase>& win) {
                             return std::string(win.param.level);
                         });

using HeadlessReplayTest = HeadlessTest;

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

}  // namespace
}  // namespace vindle::test

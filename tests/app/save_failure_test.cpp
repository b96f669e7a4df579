// A win that cannot be written (a full disk, a read-only folder) is not lost without a word:
// the player is told, the report says so, the won state stays in memory, and the next save
// point or the quit writes it once there is room again.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/platform/prefs.hpp"
#include "engine/render/text_renderer.hpp"
#include "menus/save_notice.hpp"
#include "persistence/local_save.hpp"
#include "persistence/player_data_base.hpp"
#include "persistence/vindle_player_model.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

using SaveFailureTest = HeadlessTest;

std::string LevelOneWin() {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "win_scripts" / "Level_1.txt");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(SaveFailureTest, AWinThatCannotBeWrittenIsToldKeptAndWrittenAtQuit) {
    // The store's folder cannot be made: a file stands where it should be.
    const auto blocker = Folder() / "full";
    std::ofstream(blocker) << "in the way";
    const std::string prefsPath = (blocker / "prefs.json").string();
    eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(prefsPath));

    app::HeadlessRun run(AtLevel("Level_1", LevelOneWin(), 2400));
    run.Play();
    run.Quit();
    eng::Json report = run.Report();
    EXPECT_EQ(report.at("outcome"), "complete");
    EXPECT_EQ(report.at("saved"), false);
    EXPECT_NE(report.at("saveError").get<std::string>().find(blocker.string()), std::string::npos)
        << report.at("saveError");
    EXPECT_GE(log.CountContaining(eng::LogLevel::Warning, "the result is kept but not saved"), 1);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Warning, "Progress not saved at quit"), 1);
    const SaveNotice* notice = run.Scene().saveNotice;
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->Shown());
    EXPECT_TRUE(notice->noticeText->IsEnabled());
    // Kept in memory.
    EXPECT_TRUE(
        VindlePlayerModel::Instance()->Data()->GetLevelProgressForLevel("Level_1").isComplete);

    // Room again before quitting: the quit writes the win.
    std::filesystem::remove(blocker);
    run.Quit();
    report = run.Report();
    EXPECT_EQ(report.at("saved"), true);
    EXPECT_FALSE(report.contains("saveError"));
    run.Step();
    EXPECT_FALSE(notice->Shown());
    EXPECT_FALSE(notice->noticeText->IsEnabled());
    eng::PrefsStore disk(prefsPath);
    const auto saved = tallow::ParseRecord<VindlePlayerData>(
        disk.GetString(LocalSave::Key("EDITOR_USER", "")), "local copy");
    ASSERT_NE(saved, nullptr);
    const LevelProgressData* entry = saved->ProgressTable().Find("Level_1");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isComplete);
}

TEST_F(SaveFailureTest, ANormalRunIsSavedAndShowsNoNotice) {
    app::HeadlessRun run(AtLevel("Level_1", LevelOneWin(), 2400));
    run.Play();
    run.Quit();
    const eng::Json report = run.Report();
    EXPECT_EQ(report.at("saved"), true);
    EXPECT_FALSE(run.Scene().saveNotice->Shown());
}

}  // namespace
}  // namespace vindle::test

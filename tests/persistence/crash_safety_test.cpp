// A writer killed at any moment, many times over: every load afterwards succeeds and finds a
// whole record, never a torn one, and never one older than the last save that answered.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/core/random.hpp"
#include "persistence/file_source.hpp"
#include "persistence/player_prefs_source.hpp"
#include "persistence/vindle_player_data.hpp"
#include "tests/persistence/persistence_fixture.hpp"

namespace vindle {
namespace {

using tallow::FileSource;
using tallow::FileSourceParameters;
using tallow::PlayerPrefsDataSourceParameters;
using tallow::PlayerPrefsSource;

// This many levels makes each record large, so a kill has a real chance of landing while one is
// being written.
constexpr int kLevels = 400;

// The number n is stamped twice, in the coins and in the coinsCollected flag of each level, so the
// two can be checked against each other: n = 3 sets the flag on all 400 levels, n = 4 on none.
std::shared_ptr<VindlePlayerData> BigRecord(int n) {
    auto record = VindlePlayerData::GetDefaultData();
    record->coins = n;
    for (int i = 0; i < kLevels; ++i)
        record->UpdateProgressForLevel("Level_" + std::to_string(i), i % 2 == 0, n % 3 == 0);
    record->OnPreSave();
    return record;
}

/// The record holds every level, each as the same save wrote it.
void ExpectWhole(const VindlePlayerData& record, int round) {
    // A failed ASSERT leaves only this helper; the calling test goes on with its round.
    ASSERT_EQ(record.levelProgressDatas.size(), static_cast<std::size_t>(kLevels))
        << "round " << round;
    for (const LevelProgressData& e : record.levelProgressDatas)
        ASSERT_EQ(e.coinsCollected, record.coins % 3 == 0) << "round " << round;
}

using CrashSafetyTest = test::PersistenceTest;

TEST_F(CrashSafetyTest, KilledWritersLeaveRecordsThatLoad) {
    auto makeFile = [] {
        auto source = std::make_shared<FileSource<VindlePlayerData>>();
        source->Initialize(std::make_shared<FileSourceParameters<VindlePlayerData>>(
            "Save0", [] { return BigRecord(0); }));
        return source;
    };
    auto makePrefs = [] {
        auto source = std::make_shared<PlayerPrefsSource<VindlePlayerData>>();
        source->Initialize(std::make_shared<PlayerPrefsDataSourceParameters<VindlePlayerData>>(
            "Save0", [] { return BigRecord(0); }));
        return source;
    };

    eng::Rng rng(4104);
    int last = 0;
    for (int round = 0; round < 150; ++round) {
        // The child sends one byte once its first pair of saves has answered. The parent kills
        // only after reading it, so each round has at least one finished save.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(PrefsPath()));
            const auto file = makeFile();
            const auto prefs = makePrefs();
            // Counting resumes from what the previous round left. In the first round the default
            // record gives 0, so the first save carries 1.
            int n = file->LoadDataAsync("p1").Result().data->coins;
            // The loop has no end of its own: the child leaves by the kill, or by _exit, which
            // skips the exit handlers it inherited from the test process.
            for (bool told = false;; told = true) {
                const auto record = BigRecord(++n);
                file->SaveDataAsync("p1", record).Result();
                prefs->SaveDataAsync("p1", record).Result();
                if (!told && ::write(ready[1], "x", 1) != 1)
                    ::_exit(4);
            }
        }
        ::close(ready[1]);
        char byte;
        // The parent has closed its own write end, so a child that dies early makes this read
        // return 0 instead of blocking for good.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the writer died in round " << round;
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(rng.Range(0, 6000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that ended by itself, for example through _exit(4), was not signalled and fails
        // here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed in round " << round;

        const auto fromFile = makeFile()->LoadDataAsync("p1").Result();
        ASSERT_TRUE(fromFile.wasSuccessful) << fromFile.errorCode << " in round " << round;
        ExpectWhole(*fromFile.data, round);
        // Strictly greater, because the child began at no less than last and finished one more
        // save before its byte: after 10, at least 11.
        ASSERT_GT(fromFile.data->coins, last) << "round " << round;

        // The store is opened anew on the path the child wrote to, as the parent's current one
        // dates from before the fork.
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(PrefsPath()));
        const auto fromPrefs = makePrefs()->LoadDataAsync("p1").Result();
        ASSERT_TRUE(fromPrefs.wasSuccessful) << "round " << round;
        ExpectWhole(*fromPrefs.data, round);
        // The key-value save comes second, so it is at most one behind the file.
        ASSERT_GE(fromPrefs.data->coins, fromFile.data->coins - 1) << "round " << round;
        last = fromFile.data->coins;
    }
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, ""), 0);
    // Loading cleared what the killed writers left behind.
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"Saves/Save0_p1_SAVE.json", "prefs.json"}));
}

}  // namespace
}  // namespace vindle

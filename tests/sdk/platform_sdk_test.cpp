// The stand-alone root: its lazily made API objects and the no-op twins' answers.

#include <atomic>
#include <barrier>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/routine/thread_pool.hpp"
#include "sdk/access/no_op_access_api.hpp"
#include "sdk/core/android_callback.hpp"
#include "sdk/core/platform_sdk.hpp"
#include "tests/sdk/sdk_fixture.hpp"

namespace vindle::sdk {
namespace {

using test::Await;

class PlatformSdkTest : public test::SdkTest {};

// The no-op root answers with fixed values rather than errors, so a caller can run the same code
// path with no platform behind it. The literals here are those fixed answers.
TEST_F(PlatformSdkTest, AnswersWithTheNoOpTwins) {
    PlatformSdk root;
    EXPECT_EQ(root.SdkVersion(), "unversioned");
    EXPECT_NE(dynamic_cast<NoOpAccessApi*>(root.AccessApi()), nullptr);

    auto profile = root.ProfilesApi()->GetCurrentProfile();
    EXPECT_EQ(profile.Data().PlayerID, "0");
    EXPECT_EQ(profile.Data().Handle, "NoOp_player");
    EXPECT_EQ(profile.Data().PreferredLanguage, "no-OP");

    auto page = Await(
        root.LeaderboardsApi()->GetTopLeaderboardEntries("Daily", 10, LeaderboardOption::Current));
    EXPECT_EQ(page.Data(), LeaderboardEntryPage{});
    auto around = Await(root.LeaderboardsApi()->GetPlayerCentricLeaderboardEntries(
        "Daily", 50, LeaderboardOption::Current));
    EXPECT_EQ(around.Data(), LeaderboardEntryPage{});
    auto entry = Await(
        root.LeaderboardsApi()->GetPlayerLeaderboardEntry("Daily", LeaderboardOption::Current));
    // The leaderboard twin fills both profile fields with "0", unlike the profile twin above,
    // whose handle is "NoOp_player".
    EXPECT_EQ(entry.Data(), (LeaderboardEntry{Profile{"0", "0"}, 0, 0, 0}));

    EXPECT_TRUE(Await(root.AchievementsApi()->GetAchievements()).Data().empty());
    EXPECT_EQ(Await(root.AchievementsApi()->UnlockAchievement("Ace")).Data(),
              (Achievement{"Ace", false}));

    auto blobs = root.BlobStoreApi();
    EXPECT_TRUE(Await(blobs->GetPlayerBlobs()).Data().empty());
    auto write = Await(blobs->WritePlayerBlob("Save0", BlobContainer(BlobBytes{1, 2})));
    EXPECT_FALSE(write.Error() || write.Data().Conflict);
    // It keeps nothing: a read after the write is still zero bytes.
    auto read = Await(blobs->ReadPlayerBlob("Save0"));
    ASSERT_TRUE(read.Data().BlobContainer);
    // A blob container is present and holds an empty byte vector, which differs from one whose
    // Blob is nullopt.
    EXPECT_EQ(read.Data().BlobContainer->Blob, BlobBytes{});
    EXPECT_EQ(read.Data().BlobContainer->ServerSyncTimestamp, std::nullopt);
    EXPECT_FALSE(Await(blobs->ResolveConflict("Save0", ConflictResolution::KeepLocal)).Error());

    // Capturing from here on keeps the counts below to the two calls that follow.
    eng::LogCapture log;
    root.StatsApi()->SubmitStatRecord({"Daily_Score", 12});
    root.AccessApi()->ShowVelmoraAccessButton();
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "SubmitStatNow"), 1);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "VelmoraSdkImpl NoOpShowVelmoraAccessButton"), 1);
}

TEST_F(PlatformSdkTest, NoOpAnswersComeFromTheThreadPool) {
    // In this mode the pool's work waits until the main thread drains its queue, which makes the
    // state before completion observable without a race.
    eng::ThreadPool::SetDeterministic(true);
    PlatformSdk root;
    auto task = root.BlobStoreApi()->GetPlayerBlobs();
    EXPECT_FALSE(task.IsCompleted());  // not inline: it waits for the pool
    eng::MainThread::Drain();
    EXPECT_TRUE(task.IsCompleted());
    // The mode is class-wide and would carry over into later tests. The checks above are EXPECTs,
    // so a failed one still reaches this line.
    eng::ThreadPool::SetDeterministic(false);
}

TEST_F(PlatformSdkTest, ANewLanguageIsTheProfilesLanguage) {
    PlatformSdk root;
    // Unlike the blob twin, the profile twin keeps what it is given: the language read back
    // changes from "no-OP" to "pt-BR" while the player stays "0".
    auto set = Await(root.ProfilesApi()->SetPreferredLanguage("pt-BR"));
    EXPECT_EQ(set.Data(), "pt-BR");
    auto profile = root.ProfilesApi()->GetCurrentProfile().Data();
    EXPECT_EQ(profile.PreferredLanguage, "pt-BR");
    EXPECT_EQ(profile.PlayerID, "0");
}

// Counts how often each API object is made.
class CountingSdk final : public PlatformSdk {
public:
    // Atomic because a faulty root could run the factory on several threads at once, and the count
    // must be right in that very case.
    std::atomic<int> accessMade{0};
    std::atomic<int> blobsMade{0};

protected:
    std::unique_ptr<IAccessApi> CreateAccessApi() override {
        ++accessMade;
        std::this_thread::yield();  // widen the window a second maker would need
        // The base factory still makes the real no-op object, so the pointers compared in the test
        // are genuine.
        return PlatformSdk::CreateAccessApi();
    }
    std::unique_ptr<IBlobStoreApi> CreateBlobStoreApi() override {
        ++blobsMade;
        return PlatformSdk::CreateBlobStoreApi();
    }
};

TEST_F(PlatformSdkTest, OneApiObjectPerInterfaceWhenThreadsAskAtOnce) {
    constexpr int kThreads = 8;
    for (int round = 0; round < 20; ++round) {
        // A root makes its API objects once, so each round needs a new root to get another chance
        // at the race.
        CountingSdk root;
        // The barrier holds the threads until all eight have arrived; without it the first could
        // finish before the last has started.
        std::barrier start(kThreads);
        // Both vectors have their full size before the threads start, and thread i writes slot i
        // alone, so the slots need no lock.
        std::vector<IAccessApi*> access(kThreads);
        std::vector<IBlobStoreApi*> blobs(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                access[i] = root.AccessApi();
                blobs[i] = root.BlobStoreApi();
            });
        }
        // Joining comes before the checks, so the slots and counters are final when they are read.
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(root.accessMade, 1);
        EXPECT_EQ(root.blobsMade, 1);
        for (int i = 0; i < kThreads; ++i) {
            // A later request must return the pointer the threads got, so all eight slots hold one
            // object.
            EXPECT_EQ(access[i], root.AccessApi());
            EXPECT_EQ(blobs[i], root.BlobStoreApi());
        }
    }
}

TEST_F(PlatformSdkTest, EventsWithoutADeviceAccessApiAreOnlyLogged) {
    // No device root at all, and the stand-alone root's access API: both drop the event.
    eng::LogCapture log;
    AndroidCallback(nullptr).OnVmEvent(R"({"eventId":"onVelmoraUiVisible"})");
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "onVmEvent failed due to null player access client"),
              1);

    AndroidCallback callback(nullptr);
    // Invoke takes its arguments as an array of JavaValue, as a call arriving from the Java side
    // would pass them.
    const JavaValue args[] = {std::string("hello")};
    callback.Invoke("onSocialEvent", args);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "VelmoraAndroidCallback onSocialEvent hello"), 1);
    // A method name the callback does not know raises an exception instead of being dropped like
    // the events above.
    EXPECT_THROW(callback.Invoke("onSomething", args), JavaException);
}

}  // namespace
}  // namespace vindle::sdk

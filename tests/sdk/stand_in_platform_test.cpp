// The device path end to end over the stand-in platform: the signed-in player, the blob store
// with a scripted conflict, leaderboards, achievements, profiles, and what survives a restart
// of the process.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "sdk/core/android_sdk.hpp"
#include "sdk/core/velmora_games_sdk.hpp"
#include "sdk/interop/java_proxy.hpp"
#include "sdk/platform/stand_in_store.hpp"
#include "tests/sdk/device_fixture.hpp"

namespace vindle::sdk {
namespace {

using test::Await;
using test::AwaitFailure;

// The braces pick the iterator-range constructor, so "mine" becomes its four characters as bytes
// with no terminator.
BlobBytes Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

class StandInPlatformTest : public test::DevicePathTest {
protected:
    std::vector<PlayerAccessEvent> accessEvents;
    // Runs parallel to accessEvents: entry i tells whether event i was delivered on the main
    // thread.
    std::vector<bool> onMainThread;

    // Call this after Launch, since root is null before it. The listener captures the fixture,
    // whose vectors outlive the root that TearDown releases.
    void Subscribe() {
        root->AccessApi()->OnPlayerAccessChanged().Add([this](const PlayerAccessEvent& e) {
            accessEvents.push_back(e);
            onMainThread.push_back(eng::MainThread::IsMainThread());
        });
    }
    /// Runs frames until `count` access events arrived.
    bool FramesUntilEvents(std::size_t count) {
        // `count` is the total since Subscribe, not the number of new events: after one event,
        // passing 3 waits for two more. PumpUntil gives up after its default five seconds and
        // fails the test.
        return test::PumpUntil([&] {
            engine->Frame(1.0f / 60.0f);
            return accessEvents.size() >= count;
        });
    }
};

TEST_F(StandInPlatformTest, ThePlayerArrivesOnATickAndChangesAreScripted) {
    auto settings = Settings();
    settings.playerId = "p1";
    Launch(settings);
    // Subscribing before the first frame runs matters: the first player is announced on a tick, so
    // the listener is in place in time.
    Subscribe();
    ASSERT_TRUE(FramesUntilEvents(1));
    EXPECT_EQ(accessEvents[0].EventType(), PlayerAccessEventType::AccessGained);
    EXPECT_EQ(accessEvents[0].Current->PlayerId, "p1");

    // Both changes are made with no frame in between. They must still arrive as two events in this
    // order, not merged into a single change from p1 to nobody.
    platform->SwitchPlayer("p2", "Second");
    platform->SignOut();
    ASSERT_TRUE(FramesUntilEvents(3));
    EXPECT_EQ(accessEvents[1].EventType(), PlayerAccessEventType::PlayerSwitched);
    EXPECT_EQ(accessEvents[1].Previous->PlayerId, "p1");
    EXPECT_EQ(accessEvents[1].Current->PlayerId, "p2");
    EXPECT_EQ(accessEvents[2].EventType(), PlayerAccessEventType::AccessLost);
    EXPECT_EQ(accessEvents[2].Previous->PlayerId, "p2");
    EXPECT_EQ(onMainThread, (std::vector<bool>{true, true, true}));

    // Signed out, player calls fail as values.
    auto profile = root->ProfilesApi()->GetCurrentProfile();
    ASSERT_TRUE(profile.Error());
    EXPECT_EQ(profile.Error()->code, StandInErrorCodes::NotSignedIn);
}

TEST_F(StandInPlatformTest, AScriptedConflictReachesTheCallerWithBothSides) {
    Launch();
    auto* blobs = root->BlobStoreApi();
    ASSERT_FALSE(Await(blobs->WritePlayerBlob("Save0", BlobContainer(Bytes("mine")))).Error());

    // The local write above comes first, so the platform now holds two differing copies under one
    // name, which is what makes the next read a conflict.
    platform->SetRemoteBlob("Save0", Bytes("theirs"));
    auto read = Await(blobs->ReadPlayerBlob("Save0"));
    ASSERT_FALSE(read.Error());
    ASSERT_TRUE(read.Data().Conflict);
    // A read that meets a conflict carries no container, so a caller must look at Conflict before
    // using the blob.
    EXPECT_FALSE(read.Data().BlobContainer);
    const Conflict& conflict = *read.Data().Conflict;
    ASSERT_TRUE(conflict.Local && conflict.Remote);
    EXPECT_EQ(conflict.Local->Blob, Bytes("mine"));
    EXPECT_EQ(conflict.Remote->Blob, Bytes("theirs"));
    EXPECT_NE(conflict.Local->ServerSyncTimestamp, conflict.Remote->ServerSyncTimestamp);

    // Until it is settled, a write meets the same conflict, now with the new local bytes.
    auto write = Await(blobs->WritePlayerBlob("Save0", BlobContainer(Bytes("merged"))));
    ASSERT_TRUE(write.Data().Conflict);
    // The write is reported as a conflict, yet its bytes have replaced "mine" as the local side,
    // so a later KeepLocal keeps "merged".
    EXPECT_EQ(write.Data().Conflict->Local->Blob, Bytes("merged"));
    EXPECT_EQ(write.Data().Conflict->Remote->Blob, Bytes("theirs"));

    ASSERT_FALSE(Await(blobs->ResolveConflict("Save0", ConflictResolution::KeepLocal)).Error());
    // The same write that met the conflict before now goes through, because resolving it has
    // settled the remote side.
    EXPECT_FALSE(
        Await(blobs->WritePlayerBlob("Save0", BlobContainer(Bytes("merged")))).Data().Conflict);
    auto settled = Await(blobs->ReadPlayerBlob("Save0"));
    ASSERT_TRUE(settled.Data().BlobContainer);
    EXPECT_EQ(settled.Data().BlobContainer->Blob, Bytes("merged"));
}

TEST_F(StandInPlatformTest, KeepRemoteTakesTheOtherDevicesBlob) {
    Launch();
    auto* blobs = root->BlobStoreApi();
    Await(blobs->WritePlayerBlob("Save0", BlobContainer(Bytes("mine"))));
    platform->SetRemoteBlob("Save0", Bytes("theirs"));
    // Resolving works without a read or write having reported the conflict first.
    ASSERT_FALSE(Await(blobs->ResolveConflict("Save0", ConflictResolution::KeepRemote)).Error());
    auto read = Await(blobs->ReadPlayerBlob("Save0"));
    ASSERT_TRUE(read.Data().BlobContainer);
    EXPECT_EQ(read.Data().BlobContainer->Blob, Bytes("theirs"));
}

TEST_F(StandInPlatformTest, BlobsWithoutBytesAndUnknownNames) {
    Launch();
    auto* blobs = root->BlobStoreApi();
    EXPECT_TRUE(Await(blobs->GetPlayerBlobs()).Data().empty());
    // A container without bytes and one with zero bytes are both valid blobs. Both are listed, and
    // the reads below must still tell nullopt from an empty vector.
    EXPECT_FALSE(Await(blobs->WritePlayerBlob("Empty", BlobContainer(std::nullopt))).Error());
    EXPECT_FALSE(Await(blobs->WritePlayerBlob("Zero", BlobContainer(BlobBytes{}))).Error());
    EXPECT_EQ(Await(blobs->GetPlayerBlobs()).Data(), (std::vector<std::string>{"Empty", "Zero"}));

    EXPECT_EQ(Await(blobs->ReadPlayerBlob("Empty")).Data().BlobContainer->Blob, std::nullopt);
    EXPECT_EQ(Await(blobs->ReadPlayerBlob("Zero")).Data().BlobContainer->Blob, BlobBytes{});
    // A name that was never written is an error, not an empty container, so callers can tell it
    // from "Empty" and "Zero".
    auto missing = Await(blobs->ReadPlayerBlob("Save9"));
    ASSERT_TRUE(missing.Error());
    EXPECT_EQ(missing.Error()->code, StandInErrorCodes::NotFound);
}

TEST_F(StandInPlatformTest, LeaderboardsRankEveryLocalPlayer) {
    Launch();
    auto* stats = root->StatsApi();
    auto* boards = root->LeaderboardsApi();
    stats->SubmitStatRecord({"Daily_Score", 50});  // local_player
    // The switch takes effect without running a frame; scores submitted from here on count for p2.
    // A stat named "Daily_Score" feeds the board named "Daily".
    platform->SwitchPlayer("p2", "Two");
    stats->SubmitStatRecord({"Daily_Score", 70});
    stats->SubmitStatRecord({"Daily_Score", 60});  // lower: the best stays
    platform->SwitchPlayer("p3", "Three");
    stats->SubmitStatRecord({"Daily_Score", 50});
    platform->SwitchPlayer("p4", "Four");  // no score

    // The standings are now p2 with 70, then local_player and p3 with 50 each; p4 has no row.
    // Asking for two entries leaves p3 out, hence more after the end and nothing before the start.
    auto top = Await(boards->GetTopLeaderboardEntries("Daily", 2, LeaderboardOption::Current));
    ASSERT_FALSE(top.Error());
    const auto& entries = top.Data().LeaderboardEntries;
    ASSERT_EQ(entries.size(), 2u);
    // After the profile come position, rank and score. Position and rank agree until there is a
    // tie.
    EXPECT_EQ(entries[0], (LeaderboardEntry{Profile{"Two", "p2"}, 1, 1, 70}));
    EXPECT_EQ(entries[1], (LeaderboardEntry{Profile{"Player", "local_player"}, 2, 2, 50}));
    EXPECT_FALSE(top.Data().HasMoreBeforeStart);
    EXPECT_TRUE(top.Data().HasMoreAfterEnd);

    platform->SwitchPlayer("p3", "Three");
    // The window of two around p3 at position 3 cannot reach further down, so it covers positions
    // 2 and 3. Only p2 lies before it, and p4 without a score does not count as a row after it.
    auto around =
        Await(boards->GetPlayerCentricLeaderboardEntries("Daily", 2, LeaderboardOption::Current));
    ASSERT_EQ(around.Data().LeaderboardEntries.size(), 2u);
    // Tied with local_player on 50: same rank, the next position.
    EXPECT_EQ(around.Data().LeaderboardEntries[1],
              (LeaderboardEntry{Profile{"Three", "p3"}, 3, 2, 50}));
    EXPECT_TRUE(around.Data().HasMoreBeforeStart);
    EXPECT_FALSE(around.Data().HasMoreAfterEnd);

    auto own = Await(boards->GetPlayerLeaderboardEntry("Daily", LeaderboardOption::Current));
    EXPECT_EQ(own.Data().Position, 3);

    platform->SwitchPlayer("p4", "Four");
    auto none = Await(boards->GetPlayerLeaderboardEntry("Daily", LeaderboardOption::Current));
    // A known board without a score for this player gives zeros with the profile filled in, and a
    // period without scores gives an empty page. Only the unknown board below is an error.
    EXPECT_EQ(none.Data(), (LeaderboardEntry{Profile{"Four", "p4"}, 0, 0, 0}));
    auto previous =
        Await(boards->GetTopLeaderboardEntries("Daily", 5, LeaderboardOption::Previous));
    EXPECT_EQ(previous.Data(), LeaderboardEntryPage{});
    auto unknown = Await(boards->GetTopLeaderboardEntries("Weekly", 5, LeaderboardOption::Current));
    ASSERT_TRUE(unknown.Error());
    EXPECT_EQ(unknown.Error()->code, StandInErrorCodes::NotFound);
}

TEST_F(StandInPlatformTest, AchievementsUnlockPerPlayer) {
    auto settings = Settings();
    // These names seed the list for each player. The flag in Achievement is true while the
    // achievement is still locked, so unlocking turns it to false.
    settings.achievements = {"FirstWin", "AllBalls"};
    Launch(settings);
    auto* achievements = root->AchievementsApi();
    EXPECT_EQ(Await(achievements->GetAchievements()).Data(),
              (std::vector<Achievement>{{"FirstWin", true}, {"AllBalls", true}}));
    EXPECT_EQ(Await(achievements->UnlockAchievement("AllBalls")).Data(),
              (Achievement{"AllBalls", false}));
    // A name the settings do not list is accepted too: it is appended as unlocked for this player,
    // and p2 below does not see it.
    Await(achievements->UnlockAchievement("Secret"));
    EXPECT_EQ(
        Await(achievements->GetAchievements()).Data(),
        (std::vector<Achievement>{{"FirstWin", true}, {"AllBalls", false}, {"Secret", false}}));

    platform->SwitchPlayer("p2", "Two");
    EXPECT_EQ(Await(achievements->GetAchievements()).Data(),
              (std::vector<Achievement>{{"FirstWin", true}, {"AllBalls", true}}));
}

TEST_F(StandInPlatformTest, TheProfileComesFromTheSettingsAndKeepsItsLanguage) {
    auto settings = Settings();
    settings.playerId = "p1";
    settings.handle = "Ada";
    settings.preferredLanguage = "de";
    Launch(settings);
    auto* profiles = root->ProfilesApi();
    EXPECT_EQ(profiles->GetCurrentProfile().Data().PlayerID, "p1");
    EXPECT_EQ(profiles->GetCurrentProfile().Data().Handle, "Ada");
    EXPECT_EQ(profiles->GetCurrentProfile().Data().PreferredLanguage, "de");
    EXPECT_EQ(Await(profiles->SetPreferredLanguage("fr")).Data(), "fr");
    EXPECT_EQ(profiles->GetCurrentProfile().Data().PreferredLanguage, "fr");
    // An empty language is refused with an error value in the result; Await does not throw here.
    EXPECT_EQ(Await(profiles->SetPreferredLanguage("")).Error()->code,
              StandInErrorCodes::InvalidArgument);
}

TEST_F(StandInPlatformTest, CallsAfterThePlatformStopsFailInsteadOfHanging) {
    Launch();
    auto* blobs = root->BlobStoreApi();
    // Only the platform goes away. The root still owns the blob API, so `blobs` stays valid and
    // the calls below reach an SDK with nothing behind it.
    platform.reset();
    // The asynchronous call faults its task, so AwaitFailure reads the message, while the
    // synchronous profile call returns its error as a value.
    EXPECT_FALSE(AwaitFailure(blobs->GetPlayerBlobs()).empty());
    EXPECT_TRUE(root->ProfilesApi()->GetCurrentProfile().Error());
}

// Records where and how often the platform answers.
class RecordingCallback final : public JavaProxy {
public:
    RecordingCallback() : JavaProxy("com.velmora.games.Callback") {}
    JavaValue Invoke(std::string_view, std::span<const JavaValue>) override {
        // Invoke runs on the platform's thread while the test owns the vector on another, so both
        // sides take this mutex.
        std::lock_guard lock(mutex);
        threads.push_back(std::this_thread::get_id());
        return {};
    }
    std::mutex mutex;
    std::vector<std::thread::id> threads;
};

TEST_F(StandInPlatformTest, CallbacksArriveOnThePlatformsOwnThreadOnce) {
    Launch();
    auto callback = std::make_shared<RecordingCallback>();
    // Calling the bridge directly leaves out the SDK's own handling of answers, so the recorded
    // thread is the one the platform answers on.
    JavaObject bridge = AndroidSdk::GetBridge();
    bridge.Call("getBlobs", callback);
    bridge.Call("getAchievements", callback);
    // Both answers must be in before the vector is read. A size of exactly two then shows that
    // neither call was answered twice.
    platform->WaitUntilIdle();
    std::lock_guard lock(callback->mutex);
    ASSERT_EQ(callback->threads.size(), 2u);
    EXPECT_NE(callback->threads[0], std::this_thread::get_id());
    EXPECT_EQ(callback->threads[0], callback->threads[1]);
    // Calls it does not know, or with the wrong arguments, are refused at once.
    EXPECT_THROW(bridge.Call("getBlobs"), JavaException);
    // The first argument should be the blob's name as text; a number in its place is refused by an
    // exception, not through the callback.
    EXPECT_THROW(bridge.Call("readBlob", 7, callback), JavaException);
    EXPECT_THROW(bridge.Call("deleteEverything", callback), JavaException);
}

// What the platform answered must be there for the next process. The child process writes
// through the device path and ends at once, without any orderly shutdown; this process then
// reads it back.
constexpr char kRestartFolder[] = "VINDLE_SDK_RESTART_FOLDER";

TEST_F(StandInPlatformTest, WhatWasAnsweredSurvivesARestartOfTheProcess) {
    // In this style the child starts the test binary afresh and runs this test again from the top,
    // so the lines down to EXPECT_EXIT execute in both processes. A plain fork would not carry
    // over other running threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // DataPath() contains the process id, so the child would work out a different folder. It
    // inherits this variable from the parent instead, and both end up using the parent's platform
    // folder.
    const char* inherited = std::getenv(kRestartFolder);
    const std::string folder = inherited ? inherited : DataPath() + "/platform";
    setenv(kRestartFolder, folder.c_str(), 1);
    auto settings = Settings();
    settings.dataFolder = folder;
    settings.achievements = {"FirstWin"};

    // The block runs in the child alone, so the parent has launched nothing yet. _exit skips
    // destructors, which is why the child removes its scratch folder by hand; the shared platform
    // folder lies under the parent's path and stays. The stat call returns nothing to await, hence
    // the wait until the platform is idle.
    EXPECT_EXIT(
        {
            Launch(settings);
            Await(root->BlobStoreApi()->WritePlayerBlob("Save0", BlobContainer(Bytes("kept"))));
            Await(root->AchievementsApi()->UnlockAchievement("FirstWin"));
            Await(root->ProfilesApi()->SetPreferredLanguage("es"));
            root->StatsApi()->SubmitStatRecord({"Daily_Score", 42});
            platform->WaitUntilIdle();
            std::filesystem::remove_all(DataPath());  // this process's own scratch folder
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // Left set, the variable would send a repeated run of this test in the same process to the old
    // folder.
    unsetenv(kRestartFolder);

    // This is the parent's first launch, over the folder the child wrote, so whatever is read
    // below can only have come from disk.
    Launch(settings);
    EXPECT_EQ(Await(root->BlobStoreApi()->GetPlayerBlobs()).Data(),
              (std::vector<std::string>{"Save0"}));
    EXPECT_EQ(Await(root->BlobStoreApi()->ReadPlayerBlob("Save0")).Data().BlobContainer->Blob,
              Bytes("kept"));
    // False means unlocked; a fresh player would show true for this name, as the settings only
    // list it.
    EXPECT_EQ(Await(root->AchievementsApi()->GetAchievements()).Data(),
              (std::vector<Achievement>{{"FirstWin", false}}));
    EXPECT_EQ(root->ProfilesApi()->GetCurrentProfile().Data().PreferredLanguage, "es");
    EXPECT_EQ(Await(root->LeaderboardsApi()->GetPlayerLeaderboardEntry("Daily",
                                                                       LeaderboardOption::Current))
                  .Data()
                  .Score,
              42);
}

}  // namespace
}  // namespace vindle::sdk

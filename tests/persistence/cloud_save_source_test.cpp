// The cloud source over the SDK's stand-in platform: first start, scripted conflicts and their
// protocol, and records that must never land in another player's account.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/scene/world.hpp"
#include "persistence/merge_data_handler.hpp"
#include "persistence/velmora_cloud_save_source.hpp"
#include "persistence/vindle_player_model.hpp"
#include "sdk/core/android_sdk.hpp"
#include "sdk/core/velmora_games_sdk.hpp"
#include "sdk/platform/sdk_launch.hpp"
#include "tests/persistence/persistence_fixture.hpp"

namespace vindle {
namespace {

using Cloud = tallow::VelmoraCloudSaveSource<VindlePlayerData>;
using CloudParameters = tallow::VelmoraDataSourceParameters<VindlePlayerData>;
using tallow::ConflictResolution;
using tallow::ConflictResolutionResult;

/// Passes every call to the platform's blob store, with hooks where a test plays the other
/// device or a platform that leaves a side out.
class ScriptedBlobStore final : public sdk::IBlobStoreApi {
public:
    explicit ScriptedBlobStore(sdk::IBlobStoreApi& inner) : inner_(inner) {}

    // Runs on a read or write answer that carries a conflict, and may edit it before the caller
    // sees it. It gets a copy, so only the answer changes and the conflict held by the inner store
    // stays as it was.
    std::function<void(sdk::Conflict&)> onConflict;
    // Runs once the inner store has finished settling and before the caller carries on. A write
    // made here therefore lands between the settling of a conflict and the write of the merged
    // record.
    std::function<void()> afterResolve;
    int resolves = 0;
    // Like resolves, counted before the inner call, so a failed attempt counts too. Writes made by
    // the tests' own PutBlob pass through here as well, which is why tests compare with a count
    // taken beforehand.
    int writes = 0;

    eng::Task<sdk::VelmoraResult<std::vector<std::string>>> GetPlayerBlobs() override {
        return inner_.GetPlayerBlobs();
    }
    eng::Task<sdk::VelmoraResult<sdk::WritePlayerBlobResult>> WritePlayerBlob(
        std::string name, sdk::BlobContainer container) override {
        ++writes;
        auto result = co_await inner_.WritePlayerBlob(std::move(name), std::move(container));
        // The error is ruled out before Data is read. An answer without a conflict, or with no
        // hook set, goes back unchanged.
        if (result.Error() || !result.Data().Conflict || !onConflict)
            co_return result;
        sdk::WritePlayerBlobResult changed = result.Data();
        onConflict(*changed.Conflict);
        co_return sdk::VelmoraResult<sdk::WritePlayerBlobResult>(changed);
    }
    eng::Task<sdk::VelmoraResult<sdk::ReadPlayerBlobResult>> ReadPlayerBlob(
        std::string name) override {
        auto result = co_await inner_.ReadPlayerBlob(std::move(name));
        if (result.Error() || !result.Data().Conflict || !onConflict)
            co_return result;
        sdk::ReadPlayerBlobResult changed = result.Data();
        onConflict(*changed.Conflict);
        co_return sdk::VelmoraResult<sdk::ReadPlayerBlobResult>(changed);
    }
    eng::Task<sdk::VelmoraResult<>> ResolveConflict(std::string name,
                                                    sdk::ConflictResolution resolution) override {
        ++resolves;
        auto result = co_await inner_.ResolveConflict(std::move(name), resolution);
        if (afterResolve)
            afterResolve();
        co_return result;
    }

private:
    sdk::IBlobStoreApi& inner_;
};

/// The device root with the scripted blob store in front.
class ScriptedRoot final : public sdk::IVelmoraGamesSdk {
public:
    // The store is reached through inner_ because the parameter has already been moved from by the
    // time blobs is initialised.
    explicit ScriptedRoot(std::shared_ptr<sdk::PlatformSdk> inner)
        : inner_(std::move(inner)), blobs(*inner_->BlobStoreApi()) {}
    sdk::IAccessApi* AccessApi() override { return inner_->AccessApi(); }
    sdk::IProfilesApi* ProfilesApi() override { return inner_->ProfilesApi(); }
    sdk::IBlobStoreApi* BlobStoreApi() override { return &blobs; }
    sdk::IStatsApi* StatsApi() override { return inner_->StatsApi(); }
    sdk::ILeaderboardsApi* LeaderboardsApi() override { return inner_->LeaderboardsApi(); }
    sdk::IAchievementsApi* AchievementsApi() override { return inner_->AchievementsApi(); }

private:
    // Must stay declared above blobs: members are initialised in order of declaration, and blobs
    // keeps a reference to a store reached through this pointer. Holding the pointer also keeps
    // the root alive for as long as that reference is used.
    std::shared_ptr<sdk::PlatformSdk> inner_;

public:
    ScriptedBlobStore blobs;
};

// For conflicts with one side missing, where there is nothing to merge. Being called fails the
// test, but it still returns an empty result so that the waiting coroutine can finish.
class NeverAsked final : public tallow::IConflictResolver<VindlePlayerData> {
public:
    eng::Task<ConflictResolutionResult<VindlePlayerData>> ResolveConflictAsync(
        std::shared_ptr<VindlePlayerData>, std::shared_ptr<VindlePlayerData>) override {
        ADD_FAILURE() << "the resolver was asked";
        co_return ConflictResolutionResult<VindlePlayerData>{};
    }
};

class CloudSaveTest : public test::PersistenceSceneTest {
protected:
    CloudSaveTest() {
        sdk::AndroidSdk::StaticInit();
        sdk::StandInPlatformSettings settings;
        settings.playerId = "p1";
        settings.dataFolder = folder / "platform";
        sdk::SdkLaunch launch = sdk::LaunchSdk(std::move(settings));
        platform = std::move(launch.platform);
        root = std::move(launch.root);
        scripted = std::make_shared<ScriptedRoot>(root);
        // Cloud::Source takes no store as an argument, so the scripted root has to be the SDK's
        // instance before the model loads or saves anything.
        sdk::VelmoraGamesSdk::SetInstance(scripted);
        // The record a first start falls back on; the 7 coins expected in several tests come from
        // here.
        local = Record(7, "2025-03-01T00:00:00Z");
        // Starts with the merging resolver. A test that needs another one initialises the model
        // again before it loads.
        model.Initialize("p1", Parameters(std::make_shared<MergeDataHandler>()), Cloud::Source());
    }
    // The SDK's instance is cleared before the fixture lets go of the roots behind it, and the
    // static set-up runs again so that the next test does not inherit this one's state.
    ~CloudSaveTest() override {
        platform.reset();
        sdk::VelmoraGamesSdk::SetInstance(nullptr);
        scripted.reset();
        root.reset();
        sdk::AndroidSdk::StaticInit();
    }

    // The callback hands out the fixture's own record, not a copy, so tests can compare pointers
    // to see whether the model fell back on it. Without a resolver, the source settles a conflict
    // by save time.
    std::shared_ptr<CloudParameters> Parameters(
        std::shared_ptr<tallow::IConflictResolver<VindlePlayerData>> resolver = nullptr) {
        return std::make_shared<CloudParameters>(
            "Save0", [this] { return local; }, std::move(resolver));
    }

    static std::shared_ptr<VindlePlayerData> Record(int coins, const char* saveTime,
                                                    const char* level = nullptr) {
        auto record = VindlePlayerData::GetDefaultData();
        record->coins = coins;
        // The text must be a valid time, since the parse result is dereferenced straight away.
        record->saveTime = *tallow::DateTimeOffset::Parse(saveTime);
        // Tests give each device its own level name, so the levels in a merged record show whose
        // progress survived.
        if (level)
            record->levelProgressDatas.push_back({level, true, false, true, false});
        return record;
    }

    /// Frames until the task is done; its value, or its error rethrown.
    template <class T>
    T Await(const eng::Task<T>& task) {
        // The limit is in real time, because frames alone may not finish the platform's work. Each
        // round runs a frame to move the tasks on, then sleeps a millisecond to let other threads
        // work.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!task.IsCompleted()) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("the task never completed");
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return task.Result();
    }

    /// What the service now holds in "Save0": the record, or why there is none.
    std::shared_ptr<VindlePlayerData> Blob() {
        // Reads as whichever player is signed in, so after a switch to p2 it no longer sees p1's
        // blob. A failed read and a missing blob both come back as null.
        const auto read = Await(scripted->BlobStoreApi()->ReadPlayerBlob("Save0"));
        if (read.Error() || !read.Data().BlobContainer)
            return nullptr;
        // A container without a blob is decoded as zero bytes instead of being dereferenced.
        return Cloud::LoadFromBytes(read.Data().BlobContainer->Blob.value_or(sdk::BlobBytes{}));
    }
    // Writes as this device, through the scripted store, so it adds to the write count. A failed
    // assertion leaves only this helper; the test is marked as failed but its body runs on.
    void PutBlob(const VindlePlayerData& record) {
        ASSERT_FALSE(Await(scripted->BlobStoreApi()->WritePlayerBlob(
                               "Save0", sdk::BlobContainer(Cloud::GetBytes(record))))
                         .Error());
    }
    // Goes to the platform directly, past the scripted store, so no counter or hook notices it.
    // Waiting until the platform is idle makes sure the other device's blob is in place before the
    // model's next call.
    void OtherDeviceWrites(const VindlePlayerData& record) {
        platform->SetRemoteBlob("Save0", Cloud::GetBytes(record));
        platform->WaitUntilIdle();
    }
    // No callbacks are passed, so a load that is refused ends here quietly; a test that needs the
    // reason calls LoadDataAsync itself.
    void LoadModel() { Await(model.LoadDataAsync()); }

    std::unique_ptr<sdk::StandInPlatform> platform;
    std::shared_ptr<sdk::PlatformSdk> root;
    std::shared_ptr<ScriptedRoot> scripted;
    std::shared_ptr<VindlePlayerData> local;
    // Created by its initialiser once the base fixture is built and before the constructor body,
    // which can therefore initialise it.
    VindlePlayerModel& model = eng::CreateObject("PlayerModel").AddComponent<VindlePlayerModel>();
};

TEST_F(CloudSaveTest, AFirstStartWritesTheLocalCopyAsTheBlob) {
    LoadModel();
    // Compares pointers: with no blob in the cloud, the model takes the very object the callback
    // returned.
    EXPECT_EQ(model.Data(), local);
    ASSERT_NE(Blob(), nullptr);
    EXPECT_EQ(Blob()->coins, 7);
    // Comparing the bytes covers every field that is written, where the coins alone would miss the
    // rest.
    EXPECT_EQ(Cloud::GetBytes(*Blob()), Cloud::GetBytes(*local));
    // Compact JSON, UTF-8, no byte-order mark.
    const auto bytes = Cloud::GetBytes(*local);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), tallow::SerializeRecord(*local, false));
}

TEST_F(CloudSaveTest, AConflictOnReadIsMergedSettledAndWritten) {
    // The sides differ in coins, time and level: 7 with L1 here against 20 with L2 a day later.
    // The merged record has 20 coins and both levels, so neither side was simply kept whole.
    PutBlob(*Record(7, "2025-03-01T00:00:00Z", "L1"));
    OtherDeviceWrites(*Record(20, "2025-03-02T00:00:00Z", "L2"));
    LoadModel();
    auto& live = *model.Data();
    EXPECT_EQ(live.coins, 20);
    EXPECT_TRUE(live.GetLevelProgressForLevel("L1").isComplete);
    EXPECT_TRUE(live.GetLevelProgressForLevel("L2").isComplete);
    // The merged record gets the fixture's fixed present time, not the save time of either side.
    EXPECT_EQ(live.saveTime, test::FixedNow());
    // The platform kept the local side, then took the merged record; no conflict is left.
    EXPECT_EQ(scripted->blobs.resolves, 1);
    const auto held = Blob();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->levelProgressDatas.size(), 2u);
}

TEST_F(CloudSaveTest, TheDefaultResolverKeepsTheLaterSideAndWritesNothing) {
    struct Case {
        const char* name;
        const char* localTime;
        const char* remoteTime;
        int kept;
    };
    // Times are compared as instants, not as text. In the second row 01:00:01+01:00 is 00:00:01Z,
    // one second before the local 00:00:02Z, so local wins. In the third, 02:00+02:00 is 00:00Z,
    // and a tie keeps the local side.
    const Case cases[] = {
        {"remote later", "2025-03-01T00:00:00Z", "2025-03-01T00:00:01Z", 2},
        {"local later", "2025-03-01T00:00:02Z", "2025-03-01T01:00:01+01:00", 1},
        {"the same instant", "2025-03-01T00:00:00Z", "2025-03-01T02:00:00+02:00", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutBlob(*Record(1, c.localTime));
        OtherDeviceWrites(*Record(2, c.remoteTime));
        // Initialised again without a resolver, which replaces the fixture's merging one with the
        // default rule.
        model.Initialize("p1", Parameters(), Cloud::Source());
        // Taken after PutBlob, whose own write must not be counted. Keeping one side whole only
        // needs the conflict settled, so the load adds no write.
        const int writesBefore = scripted->blobs.writes;
        LoadModel();
        EXPECT_EQ(model.Data()->coins, c.kept);
        EXPECT_EQ(scripted->blobs.writes, writesBefore);
        EXPECT_EQ(Blob()->coins, c.kept);
    }
}

TEST_F(CloudSaveTest, ASaveThatMeetsAConflictMergesIntoTheLiveRecord) {
    // This first load stores the local copy as the blob, so that the later save and the other
    // device's write have something to conflict over.
    LoadModel();
    const auto live = model.Data();
    // This progress exists only in memory until the save, so finding it afterwards shows that the
    // merge started from the live record and not from the blob read earlier.
    live->UpdateProgressForLevel("Mine", false, false);
    OtherDeviceWrites(*Record(50, "2025-03-02T00:00:00Z", "Theirs"));
    Await(model.SaveDataAsync());
    // The same object as before the save: the merge changes the record in place, and code already
    // holding the pointer sees the merged values.
    EXPECT_EQ(model.Data(), live);
    EXPECT_EQ(live->coins, 50);
    EXPECT_TRUE(live->GetLevelProgressForLevel("Mine").isComplete);
    EXPECT_TRUE(live->GetLevelProgressForLevel("Theirs").isComplete);
    EXPECT_EQ(Blob()->levelProgressDatas.size(), 2u);
}

TEST_F(CloudSaveTest, ARecordIsNeverWrittenIntoAnotherPlayersAccount) {
    LoadModel();
    const auto before = Blob();
    // The model holds p1's record; p2 signs in on the device.
    platform->SwitchPlayer("p2", "Other");
    platform->WaitUntilIdle();
    model.Data()->coins = 999;
    std::string refused;
    // The second callback receives the refusal. The task itself ends normally, so awaiting it does
    // not throw.
    Await(model.SaveDataAsync(nullptr, [&](const auto& r) { refused = r.errorCode; }));
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix and leaves the rest of the message free.
    EXPECT_EQ(refused.rfind("player mismatch", 0), 0u) << refused;
    EXPECT_EQ(Blob(), nullptr) << "p2 has no blob";
    // Loading p1's record while p2 is signed in is refused too, and writes no first blob.
    model.Initialize("p1", Parameters(), Cloud::Source());
    // A load that finds no blob normally writes the local copy as the first one. An unchanged
    // count shows that the refusal comes before that step.
    const int writes = scripted->blobs.writes;
    LoadModel();
    EXPECT_EQ(scripted->blobs.writes, writes);
    EXPECT_EQ(Blob(), nullptr);
    EXPECT_EQ(before->coins, 7);
}

TEST_F(CloudSaveTest, AOneSidedConflictKeepsThePresentSide) {
    struct Case {
        const char* name;
        bool dropLocal;
        int kept;
    };
    // Both records carry the same save time, so time cannot decide between them. The present side
    // wins: 30 coins when the local side is dropped, 7 when the remote one is.
    const Case cases[] = {{"no local side", true, 30}, {"no remote side", false, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutBlob(*Record(7, "2025-03-01T00:00:00Z"));
        OtherDeviceWrites(*Record(30, "2025-03-01T00:00:00Z"));
        scripted->blobs.onConflict = [&](sdk::Conflict& conflict) {
            (c.dropLocal ? conflict.Local : conflict.Remote).reset();
        };
        model.Initialize("p1", Parameters(std::make_shared<NeverAsked>()), Cloud::Source());
        LoadModel();
        EXPECT_EQ(model.Data()->coins, c.kept);
        EXPECT_EQ(Blob()->coins, c.kept);
        // Cleared before the next case stages its blobs, so the hook edits only the conflict met
        // by this case's load and read.
        scripted->blobs.onConflict = {};
    }
    // The log runs over both cases, and each leaves one warning.
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Warning, "conflict had only its"), 2);
}

// A and B conflict and are settled; C arrives before the merged A and B can be written, so that
// write meets a conflict of its own. A second round merges C in, and the blob ends with all three
// levels. The hook acts once, which lets the second write go through.
TEST_F(CloudSaveTest, AMergedWriteThatMeetsANewConflictIsResolvedAgain) {
    PutBlob(*Record(7, "2025-03-01T00:00:00Z", "A"));
    OtherDeviceWrites(*Record(8, "2025-03-01T00:00:00Z", "B"));
    // A third device writes while the first merge is being settled.
    scripted->blobs.afterResolve = [&] {
        scripted->blobs.afterResolve = {};
        // Returns only when the platform is idle, so C is certain to be there before the merged
        // record is written.
        OtherDeviceWrites(*Record(9, "2025-03-01T00:00:00Z", "C"));
    };
    LoadModel();
    for (const char* level : {"A", "B", "C"})
        EXPECT_TRUE(model.Data()->GetLevelProgressForLevel(level).isComplete) << level;
    EXPECT_EQ(Blob()->levelProgressDatas.size(), 3u);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Warning, "met a new conflict"), 1);
}

TEST_F(CloudSaveTest, AConflictThatKeepsComingBackStillAnswersTheMergedRecord) {
    PutBlob(*Record(7, "2025-03-01T00:00:00Z", "A"));
    OtherDeviceWrites(*Record(8, "2025-03-01T00:00:00Z", "B"));
    // Numbers the interfering writes: the first brings level D0 with 10 coins, the second D1 with
    // 11.
    int device = 0;
    scripted->blobs.afterResolve = [&] {
        // The temporary string behind c_str lives until the end of this whole expression, so the
        // level name stays valid while the record is built and written.
        OtherDeviceWrites(
            *Record(10 + device, "2025-03-01T00:00:00Z", ("D" + std::to_string(device)).c_str()));
        ++device;
    };
    bool failed = false;
    Await(model.LoadDataAsync(nullptr, [&](const auto&) { failed = true; }));
    EXPECT_FALSE(failed);
    // The source stops after two rounds instead of chasing a conflict that keeps returning. The
    // first settles A against B, the second takes in D0, and D1 is left for a later save.
    EXPECT_EQ(scripted->blobs.resolves, 2);
    // The load counts as successful and answers with what was merged so far, which includes the
    // level from the first interfering write.
    EXPECT_TRUE(model.Data()->GetLevelProgressForLevel("D0").isComplete);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Warning, "the next save tries again"), 1);
}

TEST_F(CloudSaveTest, ABlobThatIsNoRecordFailsTheLoad) {
    struct Case {
        const char* name;
        std::string bytes;
        bool error;  // an error ends the task; otherwise an unsuccessful result
    };
    // Text that decodes to no record gives an unsuccessful result, while text that cannot be
    // parsed throws. In the UTF-8 row, C3 opens a two-byte character, but 28 lies outside the 80
    // to BF a second byte may have. The nested row has matching brackets, so only its depth can be
    // the reason to refuse it.
    const Case cases[] = {
        {"null", "null", false},
        {"no bytes", "", false},
        {"not JSON", "{\"Coins\":", true},
        {"not UTF-8", "{\"LevelPack\":0,\"x\":\"\xC3\x28\"}", true},
        {"nested 80000 deep",
         "{\"LevelPack\":0,\"x\":" + std::string(80000, '[') + std::string(80000, ']') + "}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written as raw bytes because PutBlob can only store what a real record serialises to.
        ASSERT_FALSE(
            Await(scripted->BlobStoreApi()->WritePlayerBlob(
                      "Save0", sdk::BlobContainer(sdk::BlobBytes(c.bytes.begin(), c.bytes.end()))))
                .Error());
        model.Initialize("p1", Parameters(), Cloud::Source());
        std::string code;
        // The task is kept instead of awaited at once, so that each branch can wait for it in its
        // own way: one expecting the error, the other reading the code.
        const auto task = model.LoadDataAsync(nullptr, [&](const auto& r) { code = r.errorCode; });
        if (c.error) {
            EXPECT_THROW(Await(task), eng::JsonError);
        } else {
            Await(task);
            EXPECT_EQ(code, "empty record");
        }
        // Whichever way the load fails, the model ends up holding the local record and not null.
        EXPECT_EQ(model.Data(), local);
    }
}

}  // namespace
}  // namespace vindle

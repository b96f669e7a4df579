// The record model: when routines end, what failures leave behind, listeners, one operation at
// a time, and results applied to the live record.

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>

#include "engine/scene/world.hpp"
#include "persistence/player_prefs_source.hpp"
#include "persistence/vindle_player_model.hpp"
#include "tests/persistence/persistence_fixture.hpp"

namespace vindle {
namespace {

using tallow::DataSourceParameters;
using tallow::SerializationResult;
using Result = SerializationResult<VindlePlayerData>;

/// A source whose answers the test gives, whenever it likes.
class ScriptedSource final : public tallow::DataSource<VindlePlayerData> {
public:
    // One request and the means to answer it. data points to the caller's record, which may change
    // while the call is pending, so coinsAtCall keeps the value it had when the call arrived.
    struct Call {
        bool save;
        std::string playerId;
        std::shared_ptr<VindlePlayerData> data;
        int coinsAtCall;
        eng::TaskCompletionSource<Result> answer;
    };

    eng::Task<Result> SaveDataAsync(std::string playerId,
                                    std::shared_ptr<VindlePlayerData> data) override {
        // Must be read before data is moved into the call below; afterwards the pointer would be
        // null.
        const int coins = data->coins;
        calls.push_back({true, std::move(playerId), std::move(data), coins, {}});
        return Next();
    }
    eng::Task<Result> LoadDataAsync(std::string playerId) override {
        calls.push_back({false, std::move(playerId), nullptr, 0, {}});
        return Next();
    }

    /// Answers given before the call arrives are used at once.
    std::deque<Result> ready;
    // A deque keeps references to its elements valid when more calls are appended, so a test can
    // answer one call even if the answer leads to another request.
    std::deque<Call> calls;

private:
    // Expects the new call to be the last in calls. A result queued in ready completes it before
    // the task is returned; otherwise the task stays pending until the test sets the answer.
    eng::Task<Result> Next() {
        if (!ready.empty()) {
            calls.back().answer.SetResult(ready.front());
            ready.pop_front();
        }
        return calls.back().answer.GetTask();
    }
};

// Notes the notices in the order they arrive and the record handed over last, so tests can check
// who was told what.
class Listener final : public eng::Component, public tallow::ISaveDataListener<VindlePlayerData> {
public:
    void SetCurrentData(std::shared_ptr<VindlePlayerData> data) override { current = data; }
    void OnDataSaved() override { notices.push_back("saved"); }
    void OnDataLoaded() override { notices.push_back("loaded"); }
    std::shared_ptr<VindlePlayerData> current;
    std::vector<std::string> notices;
};

// Does nothing itself; it is a component on which routines can be started.
class Host final : public eng::Component {};

class PlayerModelTest : public test::PersistenceSceneTest {
protected:
    // The engine is a member of the base fixture and so exists before these objects are created.
    // Initialize comes last because its parameters refer back to defaultRecord through this.
    PlayerModelTest()
        : model(eng::CreateObject("PlayerModel").AddComponent<VindlePlayerModel>()),
          host(eng::CreateObject("Host").AddComponent<Host>()),
          source(std::make_shared<ScriptedSource>()) {
        model.Initialize("p1", Parameters(), source);
    }

    // The factory returns the same shared record each time, which lets tests compare Data() with
    // defaultRecord by pointer.
    std::shared_ptr<DataSourceParameters<VindlePlayerData>> Parameters() {
        return std::make_shared<DataSourceParameters<VindlePlayerData>>(
            "Save0", [this] { return defaultRecord; });
    }
    static Result Success(int coins) {
        auto record = VindlePlayerData::GetDefaultData();
        record->coins = coins;
        return Result::GetSuccessResult(record);
    }

    std::shared_ptr<VindlePlayerData> defaultRecord = VindlePlayerData::GetDefaultData();
    // The engine's scene holds the component and this is only a reference, so it dangles once a
    // test destroys the object.
    VindlePlayerModel& model;
    Host& host;
    std::shared_ptr<ScriptedSource> source;
};

// No frame is run here: with the answer already queued, the load completes inside StartRoutine.
TEST_F(PlayerModelTest, ALoadAnsweredAtOnceEndsTheRoutineInItsFirstStep) {
    EXPECT_EQ(model.Data(), defaultRecord);
    source->ready.push_back(Success(40));
    const eng::RoutineHandle routine = host.StartRoutine(model.LoadData());
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_EQ(model.Data()->coins, 40);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "Post load"), 1);
    EXPECT_EQ(source->calls.at(0).playerId, "p1");
}

// The routine stays suspended for as many frames as the source needs, three here, and a single
// frame after the answer is enough to end it.
TEST_F(PlayerModelTest, ALoadAnsweredLaterEndsTheRoutineTheFrameItArrives) {
    const eng::RoutineHandle routine = host.StartRoutine(model.LoadData());
    Frame(3);
    EXPECT_TRUE(routine.IsRunning());
    source->calls.at(0).answer.SetResult(Success(5));
    Frame();
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_EQ(model.Data()->coins, 5);
}

// Two failures in a row: an error result, and a success carrying no record, which the handler
// receives as "empty record". Neither replaces the record or notifies the listener.
TEST_F(PlayerModelTest, AFailedLoadKeepsTheRecordAndTellsOnlyTheHandler) {
    auto& listener = eng::CreateObject("Listener").AddComponent<Listener>();
    VindlePlayerModel::AddSaveDataListener(&listener);
    std::vector<std::string> handled;
    source->ready.push_back(Result::GetErrorResult("offline"));
    // A source answering success without a record is a failure too: Data never becomes none.
    source->ready.push_back(Result::GetSuccessResult(nullptr));
    host.StartRoutine(model.LoadData([&](const Result& r) { handled.push_back(r.errorCode); }));
    host.StartRoutine(model.LoadData([&](const Result& r) { handled.push_back(r.errorCode); }));
    EXPECT_EQ(handled, (std::vector<std::string>{"offline", "empty record"}));
    EXPECT_EQ(model.Data(), defaultRecord);
    EXPECT_TRUE(listener.notices.empty());

    // Unwaited and unhandled: nothing to see, nothing breaks.
    source->ready.push_back(Result::GetErrorResult("offline"));
    // An error result still leaves the operation's task completed, not faulted; faults are for
    // exceptions.
    EXPECT_TRUE(model.SaveDataAsync().IsCompletedSuccessfully());
}

// Covers two origins of an exception: the source's task and the caller's own error handler. Either
// must surface at the co_await in the waiting routine, not vanish in the model.
TEST_F(PlayerModelTest, ErrorsReachTheRoutineThatWaits) {
    const auto diskOnFire = std::make_exception_ptr(std::runtime_error("disk on fire"));
    struct Case {
        const char* name;
        std::function<void(ScriptedSource::Call&)> answer;
        VindlePlayerModel::ErrorHandler handler;
        const char* raised;
    };
    const Case cases[] = {
        {"the source fails",
         [&](auto& call) { call.answer.SetException(diskOnFire); },
         {},
         "disk on fire"},
        {"the handler throws",
         [](auto& call) { call.answer.SetResult(Result::GetErrorResult("x")); },
         [](const Result& r) { throw std::runtime_error("handler: " + r.errorCode); },
         "handler: x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string caught = "none";
        // Everything is passed as a parameter and nothing is captured. The lambda object dies at
        // the end of this statement while its coroutine is still suspended, so captures would
        // dangle; parameters live in the coroutine's frame. The references stay good because model
        // and caught outlast the frames run below.
        host.StartRoutine([](VindlePlayerModel& m, VindlePlayerModel::ErrorHandler h,
                             std::string& out) -> eng::Routine {
            try {
                co_await m.LoadData(std::move(h));
                out = "ended";
            } catch (const std::exception& e) {
                out = e.what();
            }
        }(model, c.handler, caught));
        // The load is still pending after this frame, so the answer reaches a routine that is
        // already waiting.
        Frame();
        c.answer(source->calls.back());
        Frame(2);
        EXPECT_EQ(caught, c.raised);
    }
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "load failed: disk on fire"), 1);
}

// Adding a twice counts once, and removing b twice is harmless before it is added again, which
// leaves two. Each then hears of the save exactly once.
TEST_F(PlayerModelTest, ListenersAreHeldOnceInOrderAndOnlyByARegisteredModel) {
    auto& a = eng::CreateObject("A").AddComponent<Listener>();
    auto& b = eng::CreateObject("B").AddComponent<Listener>();
    VindlePlayerModel::AddSaveDataListener(&a);
    VindlePlayerModel::AddSaveDataListener(&b);
    VindlePlayerModel::AddSaveDataListener(&a);
    VindlePlayerModel::RemoveListener(&b);
    VindlePlayerModel::RemoveListener(&b);
    VindlePlayerModel::AddSaveDataListener(&b);
    EXPECT_EQ(model.ListenerCount(), 2u);

    auto& gone = eng::CreateObject("Gone").AddComponent<Listener>();
    VindlePlayerModel::AddSaveDataListener(&gone);
    // Destroyed without being removed from the model. The save that follows must skip it, and the
    // count is back to two afterwards.
    eng::Destroy(gone.GetSceneObject());
    Frame();

    source->ready.push_back(Success(1));
    model.SaveDataAsync();
    EXPECT_EQ(a.notices, std::vector<std::string>{"saved"});
    EXPECT_EQ(b.notices, std::vector<std::string>{"saved"});
    EXPECT_EQ(a.current, model.Data());
    EXPECT_EQ(model.ListenerCount(), 2u);

    // With no model registered, adding and removing do nothing.
    eng::Destroy(model.GetSceneObject());
    // From here on model refers to a destroyed component, so only the static calls and the new
    // model are used. Nothing added in between carries over to next.
    Frame();
    auto& late = eng::CreateObject("Late").AddComponent<Listener>();
    VindlePlayerModel::AddSaveDataListener(&late);
    VindlePlayerModel::RemoveListener(&a);
    auto& next = eng::CreateObject("Next").AddComponent<VindlePlayerModel>();
    EXPECT_EQ(next.ListenerCount(), 0u);
}

// Both saves share one live record. The second reaches the source only after the first is
// answered, and coinsAtCall shows that it carries the value 2.
TEST_F(PlayerModelTest, SavesRunOneAtATimeInTheOrderAsked) {
    model.Data()->coins = 1;
    const auto first = model.SaveDataAsync();
    model.Data()->coins = 2;
    const auto second = model.SaveDataAsync();
    Frame(2);
    // ASSERT, because the lines after it index calls.
    ASSERT_EQ(source->calls.size(), 1u) << "the second save waits for the first";
    source->calls[0].answer.SetResult(Result::GetSuccessResult(source->calls[0].data));
    Frame(2);
    ASSERT_EQ(source->calls.size(), 2u);
    EXPECT_EQ(source->calls[1].coinsAtCall, 2);
    source->calls[1].answer.SetResult(Result::GetSuccessResult(source->calls[1].data));
    Frame();
    EXPECT_TRUE(first.IsCompletedSuccessfully());
    EXPECT_TRUE(second.IsCompletedSuccessfully());
}

// The load is answered inside LoadDataAsync, so the listener asks for its save while the load is
// still notifying. The source sees one call until the next frame, when the save starts with the
// loaded record.
TEST_F(PlayerModelTest, AnOperationAskedForFromAListenerWaitsForTheOneThatTellsIt) {
    class Resaver final : public eng::Component,
                          public tallow::ISaveDataListener<VindlePlayerData> {
    public:
        void SetCurrentData(std::shared_ptr<VindlePlayerData>) override {}
        void OnDataSaved() override {}
        void OnDataLoaded() override { VindlePlayerModel::Instance()->SaveDataAsync(); }
    };
    auto& resaver = eng::CreateObject("Resaver").AddComponent<Resaver>();
    VindlePlayerModel::AddSaveDataListener(&resaver);
    source->ready.push_back(Success(3));
    model.LoadDataAsync();
    EXPECT_EQ(source->calls.size(), 1u);
    Frame();
    ASSERT_EQ(source->calls.size(), 2u);
    EXPECT_TRUE(source->calls[1].save);
    EXPECT_EQ(source->calls[1].data, model.Data());
    // Finishes the save so that no operation is left pending at the end of the test.
    source->calls[1].answer.SetResult(Result::GetErrorResult("done"));
    Frame();
}

// The source answers the save with a different record. Its values are copied into the live one, so
// pointers held elsewhere remain current: Data() is the same object, now with 99 coins. Level L7
// must also be found by lookup, not just be present in the list.
TEST_F(PlayerModelTest, ARecordKeptByAConflictIsAppliedToTheLiveRecordInPlace) {
    auto& listener = eng::CreateObject("Listener").AddComponent<Listener>();
    VindlePlayerModel::AddSaveDataListener(&listener);
    const std::shared_ptr<VindlePlayerData> live = model.Data();
    auto kept = VindlePlayerData::GetDefaultData();
    kept->coins = 99;
    kept->levelProgressDatas.push_back({"L7", true, false, true, false});
    source->ready.push_back(Result::GetSuccessResult(kept));
    model.SaveDataAsync();
    EXPECT_EQ(model.Data(), live);
    EXPECT_EQ(live->coins, 99);
    EXPECT_TRUE(live->GetLevelProgressForLevel("L7").isComplete);
    EXPECT_EQ(listener.current, live);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "Post Save"), 1);
}

// One save is in flight and one is queued when the model is set up again. The late answer with 500
// coins must not touch the new session's record, and the queued save must reach neither source.
// Each of the two fates has its own warning.
TEST_F(PlayerModelTest, SettingUpAgainDiscardsWhatTheOldSessionStillAnswers) {
    model.SaveDataAsync();
    model.SaveDataAsync();  // queued behind the first
    auto other = std::make_shared<ScriptedSource>();
    model.Initialize("p2", Parameters(), other);
    const auto fresh = model.Data();
    auto kept = VindlePlayerData::GetDefaultData();
    kept->coins = 500;
    source->calls.at(0).answer.SetResult(Result::GetSuccessResult(kept));
    Frame(2);
    EXPECT_EQ(model.Data(), fresh);
    EXPECT_EQ(fresh->coins, 0);
    EXPECT_EQ(source->calls.size(), 1u);
    EXPECT_TRUE(other->calls.empty());
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Warning, "discarded a save answer"), 1);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Warning, "dropped a save"), 1);
}

// Replaces the scripted source with the preferences one, whose key joins player id, save name and
// SAVE. Reading through PrefsOnDisk shows that the save reached the file and not just the store in
// memory.
TEST_F(PlayerModelTest, TheEditorSourceLoadsAndSavesWithinOneStep) {
    auto prefs = std::make_shared<tallow::PlayerPrefsSource<VindlePlayerData>>();
    model.Initialize("EDITOR_USER",
                     std::make_shared<tallow::PlayerPrefsDataSourceParameters<VindlePlayerData>>(
                         "Save0", [this] { return defaultRecord; }),
                     prefs);
    EXPECT_FALSE(host.StartRoutine(model.LoadData()).IsRunning());
    model.Data()->UpdateProgressForLevel("L1", false, true);
    EXPECT_FALSE(host.StartRoutine(model.SaveData()).IsRunning());
    const auto stored = tallow::ParseRecord<VindlePlayerData>(
        PrefsOnDisk()->GetString("EDITOR_USER_Save0_SAVE"), "stored");
    ASSERT_EQ(stored->levelProgressDatas.size(), 1u);
    EXPECT_EQ(stored->levelProgressDatas[0].levelName, "L1");
}

}  // namespace
}  // namespace vindle

namespace vindle {
namespace {

using SettingsModelTest = test::PersistenceSceneTest;

// Without a registered model, Initialize logs an error and the test goes on. The file exists right
// after the first load, before any save was asked for.
TEST_F(SettingsModelTest, SetUpReadsThePlayersOwnSettingsFile) {
    VindleSettingsModel::Initialize("p9");
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "no settings model is registered"), 1);

    auto& model = eng::CreateObject("Settings").AddComponent<VindleSettingsModel>();
    auto& host = eng::CreateObject("Host").AddComponent<Host>();
    VindleSettingsModel::Initialize("p9");
    EXPECT_TRUE(model.Data()->enableNotifications);
    EXPECT_FALSE(host.StartRoutine(model.LoadData()).IsRunning());
    EXPECT_NE(folder.Get("Saves/p9_p9_SAVE.json"), "<missing>");
    model.Data()->ratingsCooldown = 2;
    EXPECT_FALSE(host.StartRoutine(model.SaveData()).IsRunning());
    // Setting up again brings the cooldown back to its default of 0, so the 2 seen after the next
    // load can only have come from the file.
    VindleSettingsModel::Initialize("p9");
    EXPECT_EQ(model.Data()->ratingsCooldown, 0);
    host.StartRoutine(model.LoadData());
    EXPECT_EQ(model.Data()->ratingsCooldown, 2);
}

}  // namespace
}  // namespace vindle

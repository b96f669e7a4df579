/*
 * Exercises the static side of the hub: the current game mode, the events listeners join, and the
 * look-up of the registered hub and its data. Mode and events outlive an engine, so the fixture
 * base resets them around each test, and hubs are built inside its running engine. An object added
 * outside a scene load wakes at once, starts on the next frame, and has its destroy hook run in
 * the frame after Destroy. The event tests lean on that order: listeners are joined before each
 * wake or destroy, so an event found empty was emptied by that very step.
 */
#include "core/core_game_controller.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/manager_base.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"
#include "tests/core/hub_fixture.hpp"

namespace {

using vindle::CoreGameController;
using vindle::GameMode;
using vindle::GlobalGameData;

class CoreGameControllerTest : public vindle::test::HubTest {
protected:
    // The data is set after AddComponent returns, so outside a scene load the hub has already
    // woken without it.
    CoreGameController& AddHub(std::shared_ptr<const GlobalGameData> data = nullptr) {
        auto& hub = eng::CreateObject("Hub").AddComponent<CoreGameController>();
        hub.SetGameData(std::move(data));
        return hub;
    }
};

TEST_F(CoreGameControllerTest, SetGameModeStoresAndRaisesEvenWhenUnchanged) {
    struct Case {
        GameMode before, mode;
        bool fireEvent;
        int raises;
    };
    // The raise count follows fireEvent alone. Arcade to Arcade with the flag set still expects
    // one raise, while Arcade to Endless without it expects none.
    const Case cases[] = {
        {GameMode::Arcade, GameMode::Endless, false, 0},
        {GameMode::Arcade, GameMode::Endless, true, 1},
        {GameMode::Endless, GameMode::Endless, true, 1},
        {GameMode::Arcade, GameMode::Arcade, true, 1},
        {GameMode::Endless, GameMode::Pachinko, true, 1},
        {GameMode::Endless, GameMode::Arcade, false, 0},
    };
    for (const Case& c : cases) {
        // The starting mode is set silently and before the listener joins, so this call cannot add
        // to the recorded raises.
        CoreGameController::SetGameMode(c.before, false);
        std::vector<GameMode> raised;
        // The listener writes to a vector that lives for one pass, so its subscription is declared
        // after the vector and goes first.
        eng::Subscription s =
            CoreGameController::OnGameModeChanged.Add([&](GameMode m) { raised.push_back(m); });
        CoreGameController::SetGameMode(c.mode, c.fireEvent);

        // A failure shows both modes as one number, with the old mode in the tens and the new one
        // in the units.
        SCOPED_TRACE(static_cast<int>(c.before) * 10 + static_cast<int>(c.mode));
        EXPECT_EQ(CoreGameController::CurrentMode(), c.mode);
        // Builds a vector of c.raises copies of the mode: none gives an empty list, one gives
        // {mode}. Number of raises and argument are checked together.
        EXPECT_EQ(raised, std::vector<GameMode>(c.raises, c.mode));
        EXPECT_EQ(CoreGameController::CanUseBoosters(), c.mode == GameMode::Arcade);
    }
}

// Listens to OnLevelFailed in arcade only, the way the level manager does.
class ArcadeOnlyManager final : public vindle::ManagerBase<ArcadeOnlyManager> {
public:
    int failures = 0;
    void OnGameModeChanged(GameMode mode) override {
        // Leaving before joining makes the handler repeatable. Without it, three Arcade raises in
        // a row would leave three listeners and count one failure three times. The first call has
        // nothing to remove.
        CoreGameController::OnLevelFailed.Remove(this, &ArcadeOnlyManager::LevelFailedHandler);
        if (mode == GameMode::Arcade)
            CoreGameController::OnLevelFailed.Add(this, &ArcadeOnlyManager::LevelFailedHandler);
    }

private:
    void LevelFailedHandler() { ++failures; }
};

TEST_F(CoreGameControllerTest, ManagersJoinOnStartAndHoldOneListenerHoweverOftenTheModeIsSet) {
    AddHub();
    auto& manager = eng::CreateObject("Manager").AddComponent<ArcadeOnlyManager>();

    // Not started yet: it has not joined the mode event.
    CoreGameController::SetGameMode(GameMode::Arcade, true);
    EXPECT_EQ(CoreGameController::OnLevelFailed.Count(), 0);

    // The first frame starts the manager, and starting is what joins it to the mode event. The
    // Arcade mode set before this did not reach it.
    Engine().Frame(1.0f / 60);
    for (int i = 0; i < 3; ++i)
        CoreGameController::SetGameMode(GameMode::Arcade, true);
    EXPECT_EQ(CoreGameController::OnLevelFailed.Count(), 1);
    CoreGameController::FireEvent(CoreGameController::OnLevelFailed);
    // One fired event counted once, although the mode was raised three times before it.
    EXPECT_EQ(manager.failures, 1);

    CoreGameController::SetGameMode(GameMode::Endless, true);
    // Endless runs the Remove but not the Add, so the listener is gone.
    EXPECT_EQ(CoreGameController::OnLevelFailed.Count(), 0);
    // Without the event the managers keep what they had.
    CoreGameController::SetGameMode(GameMode::Arcade, false);
    EXPECT_EQ(CoreGameController::OnLevelFailed.Count(), 0);
}

// Every hub event with whether the hub empties it.
struct EventRow {
    std::string name;
    // Adds a listener that does nothing and hands back the subscription, which the caller must
    // keep for the listener to stay.
    std::function<eng::Subscription()> join;
    std::function<int()> count;
    bool cleared;
};

// The events differ in their argument types, so the row hides each one behind plain functions.
// They capture the event by reference, which holds because the hub's events are static.
template <class... A>
EventRow Row(std::string name, eng::Event<A...>& event, bool cleared) {
    return {std::move(name), [&event] { return event.Add([](A...) {}); },
            [&event] { return event.Count(); }, cleared};
}

std::vector<EventRow> HubEvents() {
    using C = CoreGameController;
    // An event added to the hub needs a row here, with the flag set to whether ClearEvents empties
    // it; otherwise no test notices its listeners being dropped or left behind.
    return {
        Row("OnPostLevelLoaded", C::OnPostLevelLoaded, true),
        Row("OnLevelReady", C::OnLevelReady, true),
        Row("OnPlayerControlChanged", C::OnPlayerControlChanged, true),
        Row("OnLevelRestart", C::OnLevelRestart, true),
        Row("OnBallDestroyed", C::OnBallDestroyed, true),
        Row("OnLevelFailed", C::OnLevelFailed, true),
        Row("OnLevelComplete", C::OnLevelComplete, true),
        Row("OnLevelQuit", C::OnLevelQuit, true),
        Row("OnBallEnteredHole", C::OnBallEnteredHole, true),
        Row("OnBallHitObstacle", C::OnBallHitObstacle, true),
        Row("OnBoosterUsed", C::OnBoosterUsed, true),
        Row("OnPostDataLoad", C::OnPostDataLoad, true),
        Row("OnCoinCollected", C::OnCoinCollected, true),
        Row("OnGamePaused", C::OnGamePaused, false),
        Row("OnGameResumed", C::OnGameResumed, false),
        Row("OnBallLandedOnPlatform", C::OnBallLandedOnPlatform, false),
        Row("OnBallLeftPlatform", C::OnBallLeftPlatform, false),
        Row("OnGameModeChanged", C::OnGameModeChanged, false),
    };
}

class HubEvents : public CoreGameControllerTest {
protected:
    void JoinAll() {
        // Counts rounds, not listeners: each round adds one listener to each event, so an
        // uncleared event holds exactly joins_ of them.
        ++joins_;
        for (const EventRow& row : rows_)
            kept_.push_back(row.join());
    }
    // Cleared events are empty; kept ones hold every listener joined so far.
    void ExpectCleared(const char* when) {
        SCOPED_TRACE(when);
        for (const EventRow& row : rows_)
            EXPECT_EQ(row.count(), row.cleared ? 0 : joins_) << row.name;
    }

    // The leading :: is needed, since inside the class the plain name means the class and not the
    // function.
    std::vector<EventRow> rows_ = ::HubEvents();
    std::vector<eng::Subscription> kept_;
    int joins_ = 0;
};

TEST_F(HubEvents, ClearEventsEmptiesThirteenAndKeepsFive) {
    JoinAll();
    CoreGameController::ClearEvents();
    ExpectCleared("ClearEvents");
}

// Four rounds of joining, each followed by one step that must clear. At the end the cleared events
// hold 0 listeners and the kept ones 4.
TEST_F(HubEvents, HubWakeAndDestroyClearAlsoInADuplicate) {
    JoinAll();
    CoreGameController& hub = AddHub();
    ExpectCleared("hub wakes");

    // Joining again matters: the events are still empty from the first wake, and without new
    // listeners the duplicate's wake would prove nothing.
    JoinAll();
    eng::CreateObject("Duplicate").AddComponent<CoreGameController>();
    ExpectCleared("duplicate wakes");
    EXPECT_EQ(CoreGameController::Instance(), &hub);

    JoinAll();
    // The duplicate removes itself in this frame. Its destroy hook clears the events too, but must
    // leave the first hub registered.
    Engine().Frame(1.0f / 60);
    ExpectCleared("duplicate destroyed");
    EXPECT_EQ(CoreGameController::Instance(), &hub);

    JoinAll();
    // Destroy only marks the hub; the hook that clears the events runs in the frame below.
    eng::Destroy(hub);
    Engine().Frame(1.0f / 60);
    ExpectCleared("hub destroyed");
}

TEST_F(CoreGameControllerTest, GetGameDataComesFromTheRegisteredHub) {
    EXPECT_EQ(CoreGameController::GetGameData(), nullptr);

    auto data = std::make_shared<GlobalGameData>();
    data->maxPlatformAngle = 25;
    CoreGameController& hub = AddHub(data);
    // Compares the pointers, so the hub must hand out the very object it was given and not an
    // equal one.
    EXPECT_EQ(CoreGameController::GetGameData(), data);

    // A destroyed hub is no hub, even before its destroy hook ran.
    eng::Destroy(hub);
    EXPECT_EQ(CoreGameController::GetGameData(), nullptr);
}

TEST_F(CoreGameControllerTest, EarlyLookUpRegistersTheHubWhichThenKeepsItself) {
    auto data = std::make_shared<GlobalGameData>();
    std::shared_ptr<const GlobalGameData> seen;
    CoreGameController* built = nullptr;
    // The builder runs inside LoadScene, and what it creates wakes only after it returns. That gap
    // is where the early look-up happens.
    eng::SceneManager::RegisterScene("Game", [&](eng::Scene&) {
        built = &eng::CreateObject("Hub").AddComponent<CoreGameController>();
        built->SetGameData(data);
        // A caller that breaks the rule and asks before the scene has woken.
        seen = CoreGameController::GetGameData();
    });
    eng::SceneManager::LoadScene("Game", eng::LoadSceneMode::Single);

    // The look-up found the hub although it had not woken yet.
    EXPECT_EQ(seen, data);
    ASSERT_NE(built, nullptr);
    // Registered by the look-up, the hub is not its own duplicate when it wakes.
    EXPECT_TRUE(eng::Ref<eng::SceneObject>(&built->GetSceneObject()));
    EXPECT_EQ(CoreGameController::Instance(), built);
    EXPECT_EQ(CoreGameController::GetGameData(), data);
}

}  // namespace

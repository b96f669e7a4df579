// Scenes: building, the order of hooks on load, unloading at teardown, the loaded event.

#include "engine/scene/scene_manager.hpp"

#include <stdexcept>

#include <gmock/gmock.h>

#include "engine/routine/routine.hpp"
#include "engine/routine/waits.hpp"
#include "tests/engine/scene/scene_fixture.hpp"

using namespace eng;
using eng::test::Recorder;
using eng::test::SceneTest;
using ::testing::ElementsAre;

namespace {

// Tests loading, adding and unloading scenes by the order in which Recorder components write their
// hooks to the fixture's shared journal. A registered builder makes a parent and a child object;
// the tests load it by name and compare the journal, the error log and the scene queries.
// Building, Awake and OnEnable happen inside the load call, while Start and the hooks of
// destruction wait for Frame(), so the tests that check those clear the journal first.
class SceneManagerTest : public SceneTest {
protected:
    // Each scene holds two objects (the second a child of the first) with a Recorder each.
    void RegisterTwoObjectScene(const std::string& name) {
        // The name is copied into the builder because the builder runs at load time, when the
        // string behind the reference parameter may be gone.
        SceneManager::RegisterScene(name, [this, name](Scene&) {
            SceneObject& first = CreateObject(name + "-first");
            Record(first, name + "1");
            Record(CreateObject(name + "-second", &first.GetTransform()), name + "2");
            // Written last, so an Awake that ran during building would show up ahead of this line.
            journal.Add("built " + name);
        });
    }
};

TEST_F(SceneManagerTest, EveryAwakeOfANewSceneRunsAfterItIsBuiltAndBeforeAnyStart) {
    RegisterTwoObjectScene("Game");
    // The handler writes to the same journal as the hooks, so its position there shows that the
    // event follows every Awake and OnEnable.
    Subscription loaded = SceneManager::sceneLoaded.Add([&](Scene& s, LoadSceneMode mode) {
        journal.Add("loaded " + s.Name() + (mode == LoadSceneMode::Additive ? " additive" : ""));
    });
    Scene* scene = SceneManager::LoadScene("Game", LoadSceneMode::Additive);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->RootCount(), 1u);
    // Awake and OnEnable run as a pair for each object, parent first: Game1 is enabled before
    // Game2 wakes.
    EXPECT_THAT(journal.lines,
                ElementsAre("built Game", "Game1.Awake", "Game1.OnEnable", "Game2.Awake",
                            "Game2.OnEnable", "loaded Game additive"));
    journal.Clear();
    Frame();
    EXPECT_THAT(journal.Starting("Game1.S"), ElementsAre("Game1.Start"));
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Untitled");  // additive keeps the active one
}

TEST_F(SceneManagerTest, BuildIndicesFollowRegistration) {
    RegisterTwoObjectScene("Splash");
    RegisterTwoObjectScene("Game");
    RegisterTwoObjectScene("Splash");  // again: keeps its index
    // Indices count from 0 in the order of first registration; a scene made by CreateScene has no
    // registration and reports -1.
    EXPECT_EQ(SceneManager::LoadScene("Splash")->BuildIndex(), 0);
    EXPECT_EQ(SceneManager::LoadScene("Game", LoadSceneMode::Additive)->BuildIndex(), 1);
    EXPECT_EQ(SceneManager::CreateScene("Made").BuildIndex(), -1);
    EXPECT_THROW(SceneManager::CreateScene("Made"), std::invalid_argument);
}

TEST_F(SceneManagerTest, UnloadCompletesAtTeardownAndKeepsOtherScenesRoutines) {
    RegisterTwoObjectScene("Splash");
    RegisterTwoObjectScene("Game");
    Scene* splash = SceneManager::LoadScene("Splash");
    // Splash needs a second scene beside it, since the last loaded scene cannot be unloaded.
    SceneManager::LoadScene("Game", LoadSceneMode::Additive);

    // A routine on the game scene outlives the splash scene.
    Recorder* keeper = nullptr;
    std::vector<Recorder*> all;
    FindObjectsOfType(all);
    for (Recorder* r : all)
        if (r->Label() == "Game1")
            keeper = r;
    ASSERT_NE(keeper, nullptr);
    int ticks = 0;
    // The counter is a parameter, not a capture: parameters are kept in the coroutine's frame,
    // while captures would live in the lambda object. The reference still needs ticks to outlive
    // the routine.
    auto ticker = [](int& n) -> Routine {
        for (;;) {
            // Waiting comes before counting, so the single Frame() below gives exactly 1.
            co_await NextFrame{};
            ++n;
        }
    };
    RoutineHandle routine = keeper->StartRoutine(ticker(ticks));

    journal.Clear();
    AsyncOperation op = SceneManager::UnloadSceneAsync("Splash");
    ASSERT_TRUE(op);
    EXPECT_FALSE(op.IsDone());
    // Between request and teardown the scene still counts as loaded, although the active scene has
    // already moved on to Game.
    EXPECT_TRUE(splash->IsLoaded());
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Game");
    EXPECT_FALSE(SceneManager::UnloadSceneAsync("Splash").IsDone());  // same pending unload
    Frame();
    EXPECT_TRUE(op.IsDone());
    EXPECT_FALSE(splash->IsLoaded());
    EXPECT_EQ(SceneManager::GetSceneByName("Splash"), nullptr);
    // Teardown runs child before parent, the reverse of loading, with each OnDisable directly
    // before its OnDestroy.
    EXPECT_THAT(journal.Starting("Splash"), ElementsAre("Splash2.OnDisable", "Splash2.OnDestroy",
                                                        "Splash1.OnDisable", "Splash1.OnDestroy"));
    EXPECT_TRUE(routine.IsRunning());
    EXPECT_EQ(ticks, 1);
}

TEST_F(SceneManagerTest, SingleLoadReplacesTheLoadedScenes) {
    RegisterTwoObjectScene("Splash");
    RegisterTwoObjectScene("Game");
    SceneManager::LoadScene("Splash");
    Subscription loaded = SceneManager::sceneLoaded.Add([&](Scene& s, LoadSceneMode mode) {
        EXPECT_EQ(s.Name(), "Game");
        EXPECT_EQ(mode, LoadSceneMode::Single);
        // The old scene's objects already read as gone.
        std::vector<Recorder*> live;
        FindObjectsOfType(live);
        // Two Recorders belong to Game; a count of 4 would mean Splash's were still being found.
        EXPECT_EQ(live.size(), 2u);
    });
    SceneManager::LoadScene("Game");
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Game");
    Frame();
    EXPECT_EQ(SceneManager::SceneCount(), 1);
    EXPECT_EQ(CreateObject("Later").GetScene().Name(), "Game");
}

TEST_F(SceneManagerTest, RefusedRequests) {
    EXPECT_EQ(SceneManager::LoadScene("Nowhere"), nullptr);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "no scene named 'Nowhere'"), 1);

    AsyncOperation missing = SceneManager::UnloadSceneAsync("Nowhere");
    AsyncOperation last = SceneManager::UnloadSceneAsync("Untitled");
    // A refused request gives an operation that tests false yet reads as done, so callers that
    // must tell refusal from completion check the operation itself.
    EXPECT_FALSE(missing);
    EXPECT_FALSE(last);
    EXPECT_TRUE(missing.IsDone());  // nobody waits forever on a refused request
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "last loaded scene"), 1);
    EXPECT_TRUE(SceneManager::GetActiveScene().IsLoaded());
}

TEST_F(SceneManagerTest, AFailingBuilderIsLoggedAndWhatItBuiltStillLoads) {
    SceneManager::RegisterScene("Broken", [this](Scene&) {
        Record(CreateObject("Made"), "Made");
        throw std::runtime_error("missing asset");
    });
    Scene* s = SceneManager::LoadScene("Broken", LoadSceneMode::Additive);
    // The builder's exception is caught and logged inside LoadScene, and the caller still gets the
    // scene.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "missing asset"), 1);
    EXPECT_THAT(journal.lines, ElementsAre("Made.Awake", "Made.OnEnable"));
}

}  // namespace
